// The command line's run of a routine, with routines of the test's own:
// what it prints, and how it ends once logged in.

#include "app/cliprogram.h"
#include "routines/suitedata.h"
#include "platform/messages.h"
#include "startup/credential.h"
#include "support/captured.h"
#include "support/testdb.h"
#include "support/testplatform.h"
#include "reports/reportsupport.h"
#include "routines/establishmentrecord.h"
#include "routines/forms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quenzo;
using test::TestDatabase;
using test::TestServer;

namespace {

const QString kLoja = QStringLiteral("12345678000199");

using test::settingsLine;

void messagesAndAReport(RoutineContext& ctx) {
    ctx.view.showProgress();
    ctx.view.setProgressText(QStringLiteral("Pesquisando pedidos"));
    ctx.view.processPendingEvents();
    ctx.view.showMessage(QStringLiteral("Não há movimentação no ano."), QStringLiteral("Atenção!"));
    ctx.view.clearConsistency();
    ctx.view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES NÃO ENCONTRADAS"));
    ctx.view.addConsistencyLine(QStringLiteral("ÁCIDO BÓRICO"));
    ctx.view.showConsistency();
    routines::FormRows rows;
    rows.addTable(routines::kBalanceLinesConnection, u"BSPOES", {});
    rows.addTable(routines::kObservationsConnection, u"OBSBSPO", {});
    routines::runForm(ctx, routines::kQuarterlyBalanceForm, std::nullopt, rows);
    ctx.view.hideProgress();
}

void fails(RoutineContext&) { throw Error(QStringLiteral("Erro na tabela ESTDET.")); }

void asksForTheEditor(RoutineContext& ctx) {
    ctx.view.showMessage(QStringLiteral("Favor informar os dados corretos para a geração do relatório"), QStringLiteral("Atenção"));
    throw EstablishmentIncomplete(QStringLiteral("EXERCICIO"));
}

// Reads the store's establishment record, which the login opened.
void readsTheRecord(RoutineContext& ctx) { ctx.view.showMessage(ctx.suite.establishment.asString(u"FARMACIA")); }

const QList<app::CommandRoutine> kRoutines = {
    {QStringLiteral("mensagens"), QStringLiteral("Mensagens, painel e relatório."), {}, app::withoutArguments(messagesAndAReport)},
    {QStringLiteral("falha"), QStringLiteral("Para com erro."), {}, app::withoutArguments(fails)},
    {QStringLiteral("cadastro"), QStringLiteral("Pede o cadastro."), {}, app::withoutArguments(asksForTheEditor)},
    {QStringLiteral("estabelecimento"), QStringLiteral("Lê o estabelecimento."), {}, app::withoutArguments(readsTheRecord)},
};

}  // namespace

class TstCliSession : public QObject {
    Q_OBJECT

private slots:
    void routineEnds_data() {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // To its end, with something on the consistency panel: 4.
        QTest::newRow("to its end, with a description not found") << "mensagens" << 4 << "   DESCRIÇÕES NÃO ENCONTRADAS\nÁCIDO BÓRICO\n"
                                    << "Atenção!: Não há movimentação no ano.\n"
                                       "Relatório \"Report1\" de rvprjctBSPOESt gravado em %1/bspoESt-Report1.pdf\n";
        QTest::newRow("with an error") << "falha" << 1 << "" << "Erro na tabela ESTDET.\n";
        // The report was not made: the record must be completed in the window first.
        QTest::newRow("at the establishment editor") << "cadastro" << 1 << ""
                                                     << "Atenção: Favor informar os dados corretos para a geração do relatório\n"
                                                        "quenzo-cli: a rotina precisa que o cadastro do estabelecimento seja "
                                                        "completado (campo EXERCICIO); complete-o em \"Configurar\", no QUENZO, e "
                                                        "execute-a de novo.\n";
        QTest::newRow("with the store's record open") << "estabelecimento" << 0 << "" << "Farmácia São José\n";
    }
    void routineEnds() {
        QFETCH(QString, routine);
        test::TestPlatform platform;
        platform.writeProgramFile(QStringLiteral("VELMORA.INI"),
                                  settingsLine("IP DO SERVIDOR CENTRAL", TestServer::host().toUtf8()) +
                                      settingsLine("FOI USADA UMA VERSAO ANTERIOR A 12.10 (fc) ATE.", "01/01/10 00:00:00"));
        const TestDatabase db = TestDatabase::suite({
            {"ESTACOES", {"ESTACAO", "USUARIO", "CNPJ", "DATBASNAM"}, {{"01", platform.account, kLoja, "C:\\velmora\\interfac01\\velmora.bd"}}},
            {"USUARIOS",
             {"USUARIO", "SENHA", "ACESSO"},
             {{startup::encodeCredential("DEMO"), startup::encodeCredential("DEMO"), "SSSSSSSM"}}},
            {"DADOSGER", {"CGC", "FARMACIA"}, {{kLoja, "Farmácia São José"}}},
        });
        const TestDatabase work = TestDatabase::workArea();
        db.publishAs(QStringLiteral("C:\\velmora\\dados\\velmora.bd"));
        work.publishAs(QStringLiteral("C:\\velmora\\interfac01\\velmora.bd"));

        test::installLayouts(platform);
        const QTemporaryDir pdf;

        test::Captured c;
        const int status =
            app::runCommandLine({"quenzo-cli", routine, "--usuario", "demo", "--senha", "demo", "--pdf", pdf.path()}, kRoutines);
        const QString printedOut = c.out(), printedErr = c.err();
        QFETCH(QString, err);
        QCOMPARE(printedErr, err.contains(QStringLiteral("%1")) ? err.arg(pdf.path()) : err);
        QTEST(printedOut, "out");
        QTEST(status, "status");
    }
};

QTEST_MAIN(TstCliSession)
#include "tst_clisession.moc"
