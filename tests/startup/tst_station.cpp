/*
 * Tests how start-up picks a station for the account and names the databases it connects to. Each
 * test builds a Start around a suite database holding the given ESTACOES rows, runs selectStation,
 * createSuiteData or createWorkAreaData, and then checks what they left behind. That means the run
 * values, the caption and login name recorded by the window, the messages caught by the sink, and
 * the connection parameters. The data-driven test covers matching, code cutting, CNPJ formatting
 * and failure. The later tests publish the databases under their Windows names, so the names built
 * from the central server can be opened.
 */
#include "routines/suitedata.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "startup/datamodulecreation.h"
#include "startup/station.h"
#include "startup/startupwindow.h"
#include "support/testdb.h"
#include "support/testplatform.h"

#include <QTest>

using namespace quenzo;
using quenzo::data::Value;
using quenzo::test::TableRows;
using quenzo::test::TestDatabase;
using quenzo::test::TestPlatform;
using quenzo::test::TestServer;

// Lets Value, and through it the QList<QList<Value>> rows column, be stored in QTest data rows.
Q_DECLARE_METATYPE(quenzo::data::Value)

namespace {

// Keeps what start-up asks of its window. The caption starts as a marker, so a test can tell a
// caption that was never set from one that was.
struct RecordingWindow : startup::StartupWindow {
    void setCaption(const QString& c) override { caption = c; }
    void setLoginName(const QString& n) override { loginName = n; }
    void closeWindow() override { closed = true; }
    QString caption = QStringLiteral("(sem mudança)");
    QString loginName;
    bool closed = false;
};

// Builds an ESTACOES fill whose five columns are in the order each test row lists its values.
TableRows stations(const QList<QList<Value>>& rows) {
    return {"ESTACOES", {"ESTACAO", "USUARIO", "CNPJ", "DATBASNAM", "EMUSO"}, rows};
}

// The text expected when no station matches. QString::arg fills both %1 places with the same
// account.
QString failure(const QString& user) {
    return QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário \"%1\". \r\rCausas prováveis: \r\r"
                          "  1) Na tabela \"Estacoes.db\" não foi incluída uma estação para o usuário \"%1\".\r"
                          "     Obs: Criar também a área de trabalho física (pasta C:\\Velmora\\InterfacXX) para este usuário.\r"
                          "  --> Favor contactar o suporte técnico da DORVAK SISTEMAS <--")
        .arg(user);
}

// One start-up's worth of objects around a suite database.
struct Start {
    // The members are built in declaration order, so run exists before suite takes run.loja, and
    // sink exists before scope routes messages to it for the life of Start.
    explicit Start(const QList<QList<Value>>& rows, const QString& account = QStringLiteral("maria"))
        : db(TestDatabase::suite({stations(rows)})), suite(run.loja), scope(sink) {
        // The account the code under test reads. The data test then expects it copied into
        // run.windowsAccount and the window's login name.
        platform.account = account;
        // Points the suite connection straight at the test database, so the station query runs
        // without the server naming that createSuiteData would apply.
        suite.connection.setParams(db.params());
    }
    TestPlatform platform;
    TestDatabase db;
    RunValues run;
    routines::SuiteData suite;
    routines::WorkAreaData workArea;
    RecordingWindow window;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope;
};

}  // namespace

class TstStation : public QObject {
    Q_OBJECT

private slots:
    // Columns: result is the database name selectStation returns, estacao and loja are the run
    // values afterwards, and messages is every text the sink caught, in order.
    void selectsTheStationOfTheAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QList<QList<Value>>>("rows");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("estacao");
        QTest::addColumn<QString>("loja");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("messages");

        const QString cnpj = QStringLiteral("12345678000199");
        const QString unchanged = QStringLiteral("(sem mudança)");
        QTest::newRow("maria finds Maria") << "maria" << QList<QList<Value>>{{"01", "Maria", cnpj, "C:\\base", "N"}} << "C:\\base"
                                           << "01" << cnpj << "  QUENZO  -  Usuário: \"maria\"   Estação: 01  Loja: 12.345.678/0001-99"
                                           << QStringList();
        // The expectation is that the station code keeps its first two characters, so "107"
        // becomes "10" in both the run value and the caption.
        QTest::newRow("station 107 gives 10") << "maria" << QList<QList<Value>>{{"107", "MARIA", cnpj, "x", nullptr}} << "x" << "10"
                                              << cnpj << "  QUENZO  -  Usuário: \"maria\"   Estação: 10  Loja: 12.345.678/0001-99"
                                              << QStringList();
        QTest::newRow("apostrophe in the account") << "d'avila" << QList<QList<Value>>{{"03", "D'Avila", cnpj, "x", nullptr}} << "x"
                                                   << "03" << cnpj
                                                   << "  QUENZO  -  Usuário: \"d'avila\"   Estação: 03  Loja: 12.345.678/0001-99"
                                                   << QStringList();
        QTest::newRow("quotes, a backslash and a tab in the account")
            << "o'\"b\\r\tz" << QList<QList<Value>>{{"07", "O'\"B\\R\tZ", cnpj, "x", nullptr}} << "x" << "07" << cnpj
            << "  QUENZO  -  Usuário: \"o'\"b\\r\tz\"   Estação: 07  Loja: 12.345.678/0001-99" << QStringList();
        // The \x01 makes the account differ from "maria", so no row matches and the failure
        // message names the account with the control character.
        QTest::newRow("a trailing control character is another account")
            << "maria\x01" << QList<QList<Value>>{{"01", "maria", cnpj, "x", nullptr}} << "" << "" << "anterior" << unchanged
            << QStringList{failure("maria\x01")};
        // Only a to z change case: "João" is joão's row, "JOÃO" is not.
        QTest::newRow("accented account") << "joão" << QList<QList<Value>>{{"04", "JOÃO", cnpj, "y", nullptr}, {"06", "João", cnpj, "x", nullptr}}
                                          << "x" << "06" << cnpj << "  QUENZO  -  Usuário: \"joão\"   Estação: 06  Loja: 12.345.678/0001-99"
                                          << QStringList();
        // The caption groups the 14 characters as 2.3.3/4-2, so "AABBBCCCDDDDEE" appears as
        // "AA.BBB.CCC/DDDD-EE".
        QTest::newRow("store code cut to 14") << "maria" << QList<QList<Value>>{{"01", "maria", "AABBBCCCDDDDEE", "x", nullptr}} << "x"
                                              << "01" << "AABBBCCCDDDDEE"
                                              << "  QUENZO  -  Usuário: \"maria\"   Estação: 01  Loja: AA.BBB.CCC/DDDD-EE"
                                              << QStringList();
        // An empty CNPJ still selects the station, but the caption shows only the separators and a
        // configuration message is raised.
        QTest::newRow("empty CNPJ") << "maria" << QList<QList<Value>>{{"05", "maria", "", "x", nullptr}} << "x" << "05" << ""
                                    << "  QUENZO  -  Usuário: \"maria\"   Estação: 05  Loja: ../-"
                                    << QStringList{"Erro na configuração da tabela ESTACOES:\rO campo CNPJ tabela ESTACOES não foi "
                                                   "preenchido para o a estação 05"};
        // The station is found even with an empty database name, which is what selectStation
        // returns.
        QTest::newRow("empty database name") << "maria" << QList<QList<Value>>{{"01", "maria", cnpj, "", nullptr}} << "" << "01" << cnpj
                                             << "  QUENZO  -  Usuário: \"maria\"   Estação: 01  Loja: 12.345.678/0001-99"
                                             << QStringList();
        // On failure, result and station are expected empty and loja keeps its earlier value. The
        // caption stays the marker.
        QTest::newRow("no station") << "joao" << QList<QList<Value>>{{"01", "maria", cnpj, "x", nullptr}} << "" << "" << "anterior"
                                    << unchanged << QStringList{failure("joao")};
        QTest::newRow("no account name") << "" << QList<QList<Value>>{{"01", "", cnpj, "x", nullptr}} << "" << "" << "anterior"
                                         << unchanged << QStringList{failure("")};
    }
    void selectsTheStationOfTheAccount() {
        QFETCH(QString, account);
        QFETCH(QList<QList<Value>>, rows);
        Start s(rows, account);
        // Preset values, so each row shows which run values selectStation overwrites and which it
        // leaves alone: station "99" must become "" on failure, and loja must stay "anterior".
        s.run.loja = QStringLiteral("anterior");
        s.run.station = QStringLiteral("99");
        QTEST(startup::selectStation(s.suite, s.run, s.window), "result");
        QTEST(s.run.station, "estacao");
        QTEST(s.run.loja, "loja");
        QTEST(s.window.caption, "caption");
        QTEST(s.sink.texts(), "messages");
        // The account is recorded whether or not a station was found.
        QCOMPARE(s.run.windowsAccount, account);
        QCOMPARE(s.window.loginName, account);
    }

    void twoStationsForOneUserTakeTheFirstTheDatabaseReturns() {
        Start s({{"02", "maria", "22222222000122", "b", nullptr}, {"01", "maria", "11111111000111", "a", nullptr}});
        // Asks the database which of the two matching rows it returns first, rather than assuming
        // insertion order, and expects selectStation to take that same row.
        const Value first = data::Connection(s.db.params())
                                .query(QStringLiteral("Select ESTACAO from ESTACOES where upper(USUARIO) = 'MARIA'"))
                                .rows.at(0)
                                .at(0);
        startup::selectStation(s.suite, s.run, s.window);
        QCOMPARE(Value(s.run.station), first);
    }

    // The station is marked in use only in the cache; the table keeps its values.
    void stationRowIsNotWrittenBack() {
        // The row starts with EMUSO "N" and ATCAIXA null, and both must read back unchanged after
        // selection.
        Start s({{"01", "maria", "12345678000199", "x", "N"}});
        startup::selectStation(s.suite, s.run, s.window);
        const data::ResultRows r = data::Connection(s.db.params()).query(QStringLiteral("select EMUSO, ATCAIXA from ESTACOES"));
        QCOMPARE(r.rows.at(0).at(0), Value("N"));
        QVERIFY(r.rows.at(0).at(1).isNull());
    }

    void startUpPointsBothConnectionsAtTheServer() {
        Start s({{"07", "maria", "12345678000199", "x", nullptr}});
        const TestDatabase work = TestDatabase::workArea();
        // Publishing under the Windows names lets "host:C:\\..." names reach these files through
        // the test server.
        s.db.publishAs(QStringLiteral("C:\\velmora\\dados\\velmora.bd"));
        // The work area is published under interfac07 because the station selected below is 07.
        work.publishAs(QStringLiteral("C:\\velmora\\interfac07\\velmora.bd"));
        s.run.centralServer = TestServer::host();
        // createSuiteData selects the station, and createWorkAreaData then builds its name from
        // that station's code.
        startup::createSuiteData(s.suite, s.run, s.window);
        startup::createWorkAreaData(s.workArea, s.suite, s.run, s.window);
        QCOMPARE(s.suite.connection.params().database, TestServer::host() + QStringLiteral(":C:\\velmora\\dados\\velmora.bd"));
        QVERIFY(s.suite.connection.isOpen());  // the station query opened it
        QCOMPARE(s.workArea.connection.params().database, TestServer::host() + QStringLiteral(":C:\\velmora\\interfac07\\velmora.bd"));
        // Only the work-area connection sets a character set. The suite connection's stays empty,
        // and its client library defaults to gds32.dll.
        QCOMPARE(s.workArea.connection.params().charset, QStringLiteral("win1252"));
        QCOMPARE(s.suite.connection.params().charset, QString());
        QCOMPARE(s.suite.connection.params().clientLibrary, QStringLiteral("gds32.dll"));
        QVERIFY(!s.workArea.connection.isOpen());
        s.workArea.period.open();  // the work area opens on first use
        QVERIFY(s.sink.messages.isEmpty());
        QVERIFY(!s.window.closed);
    }

    // A user without a station sees the selection message twice, then the
    // module ends; the work area is named with an empty station code.
    void startUpWithoutStation() {
        // The only row belongs to another account, so the default account finds no station.
        Start s({{"07", "outro", "12345678000199", "x", nullptr}});
        s.db.publishAs(QStringLiteral("C:\\velmora\\dados\\velmora.bd"));
        s.run.centralServer = TestServer::host();
        startup::createSuiteData(s.suite, s.run, s.window);
        // The window is closed right after the suite data is created, before the work area is
        // attempted.
        QVERIFY(s.window.closed);
        startup::createWorkAreaData(s.workArea, s.suite, s.run, s.window);
        QCOMPARE(s.sink.texts(), (QStringList{failure("maria"), "O programa será fechado.", failure("maria"),
                                              "(1) Todas as áreas de trabalho para montagem de pedidos já estão em uso no momento"}));
        // With no station code, the folder name is interfac followed directly by the backslash.
        QCOMPARE(s.workArea.connection.params().database, TestServer::host() + QStringLiteral(":C:\\velmora\\interfac\\velmora.bd"));
    }

    void databaseNamesAndTheirLimits() {
        Start s({});
        // The first line of this suite file, with its CR LF dropped, becomes the folder for
        // GDS32.DLL.
        s.platform.writeSuiteFile(QStringLiteral("c:\\velmora\\CaminhoGDS.txt"), "/usr/lib/x86_64-linux-gnu\r\n");
        s.run.centralServer = QString();
        // Without a server the name starts with the colon and the client refuses it.
        QVERIFY_THROWS_EXCEPTION(data::DbError, startup::createSuiteData(s.suite, s.run, s.window));
        QCOMPARE(s.suite.connection.params().database, QStringLiteral(":C:\\velmora\\dados\\velmora.bd"));
        QCOMPARE(s.suite.connection.params().clientLibrary, QStringLiteral("/usr/lib/x86_64-linux-gnu\\GDS32.DLL"));

        // A 70-character server plus the 28-character ":C:\\velmora\\dados\\velmora.bd" would give
        // 98 characters. The name is expected to be cut to 90.
        s.run.centralServer = QString(70, u's');
        QVERIFY_THROWS_EXCEPTION(data::DbError, startup::createSuiteData(s.suite, s.run, s.window));
        QCOMPARE(s.suite.connection.params().database.size(), 90);
        s.suite.connection.setParams(s.db.params());  // the station query needs a reachable database
        startup::createWorkAreaData(s.workArea, s.suite, s.run, s.window);
        // With no station, the work-area name would be the 70-character server plus 31 characters,
        // 101 in all. It is expected at 95.
        QCOMPARE(s.workArea.connection.params().database.size(), 95);
    }
};

QTEST_GUILESS_MAIN(TstStation)
#include "tst_station.moc"
