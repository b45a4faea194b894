/*
 * Checks the data layer against a live server. Connection, Statement and Transaction must carry
 * values of the module's column types both ways, keep accents, decimals and nulls exact, and
 * describe result columns. They must also reuse prepared statements, commit or roll back, fail at
 * once on held locks in no-wait mode, and report server errors with their codes. Each test takes a
 * TestDatabase, either the suite database or the work area, and builds its own Connection from its
 * params. A Connection opens itself at its first statement, so most tests never call open.
 */
#include "data/connection.h"
#include "data/tables.h"
#include "platform/win1252.h"
#include "support/testdb.h"

#include <QTest>

#include <algorithm>

using namespace quenzo::data;
using quenzo::test::TestDatabase;

namespace {

// Runs sql with its bound params and returns the first column of the only row. Any other row count
// throws, which fails the calling test instead of reading a row that is not there.
Value one(Connection& c, const QString& sql, const QList<Value>& params = {}) {
    const ResultRows r = c.query(sql, params);
    if (r.rows.size() != 1) throw std::runtime_error("expected one row");
    return r.rows[0][0];
}

// Every column of the database's own tables, as the catalogue describes it.
const QString kCatalogue = QStringLiteral(
    "select trim(rf.RDB$RELATION_NAME) || '.' || trim(rf.RDB$FIELD_NAME) || ' ' || "
    "       iif(f.RDB$FIELD_SCALE < 0, f.RDB$FIELD_PRECISION, 0) || ' ' || "
    "       iif(exists(select 1 from RDB$RELATION_CONSTRAINTS k join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = k.RDB$INDEX_NAME "
    "                  where k.RDB$RELATION_NAME = rf.RDB$RELATION_NAME and k.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "                  and s.RDB$FIELD_NAME = rf.RDB$FIELD_NAME), 1, 0) "
    "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION");

}  // namespace

class TstConnection : public QObject {
    Q_OBJECT

private slots:
    // The server describes the tables the scripts build exactly as the module
    // reads them from the scripts: the same tables, their columns in order,
    // types, widths, digits and decimals, nullability and primary keys.
    void serverBuildsTheTablesAsRead() {
        // Both databases are built up front. The loop runs once per database and picks the
        // matching connection.
        const TestDatabase suite = TestDatabase::suite();
        const TestDatabase work = TestDatabase::workArea();
        Connection suiteConnection(suite.params()), workConnection(work.params());
        for (const Database database : {Database::Suite, Database::WorkArea}) {
            Connection& c = database == Database::Suite ? suiteConnection : workConnection;
            // "TABLE.COLUMN digits key" of every column, tables by name: the
            // digits of a decimal (0 for other types) and whether the column
            // is in the primary key, which only the catalogue tells.
            QStringList built, read;
            // Catalogue lines come ordered by table name and then column position, the order that
            // read must follow for the final comparison.
            for (const Row& r : c.query(kCatalogue).rows) built << r[0].toString();
            QList<const TableDef*> tables;
            for (const TableDef& t : allTables())
                if (t.database == database) tables << &t;
            // Sorting the module's tables by name, with columns kept in their declared order,
            // makes read follow the catalogue's order. The filter above leaves out the other
            // database's tables.
            std::sort(tables.begin(), tables.end(), [](const TableDef* a, const TableDef* b) { return a->name < b->name; });
            for (const TableDef* t : tables) {
                // The module's own select of all columns is prepared, and the server describes its
                // result columns. The count must match the definition before columns are paired by
                // index.
                const QList<ColumnInfo> cols = Statement(c, t->selectAll()).columns();
                QCOMPARE(cols.size(), t->columns.size());
                for (int i = 0; i < cols.size(); ++i) {
                    const ColumnDef& def = t->columns[i];
                    const QByteArray where = (t->name + u'.' + def.columnName()).toLatin1();
                    // For a decimal, the definition's width holds its digits, so a NUMERIC(15,6)
                    // column X of table T in the key reads as T.X 15 1. Every other type gives 0
                    // for digits, as the catalogue query does.
                    read << QStringLiteral("%1.%2 %3 %4")
                                .arg(t->name, def.columnName())
                                .arg(def.type == ColumnDef::Type::Decimal ? def.width : 0)
                                .arg(def.isKey() ? 1 : 0);
                    QVERIFY2(columnType(cols[i]) == def.type, where);
                    // Width is compared only for the text types, since for decimals it holds
                    // digits, which the catalogue line checks. Scale and nullability are checked
                    // on every column, and a required column must never be nullable.
                    if (def.type == ColumnDef::Type::Text || def.type == ColumnDef::Type::Char)
                        QVERIFY2(cols[i].width == def.width, where);
                    QVERIFY2(cols[i].scale == def.scale, where);
                    QVERIFY2(cols[i].nullable == !def.isRequired(), where);
                }
            }
            QCOMPARE(read, built);
        }
    }

    // Text keeps its accents through both connections: a bound value is
    // stored as its Windows-1252 bytes, one per character, and reads back equal.
    void accentedTextRoundTrips_data() {
        // Each text runs twice, once per connection kind, and the row name says which.
        QTest::addColumn<bool>("workArea");
        QTest::addColumn<QString>("text");
        for (const bool work : {false, true}) {
            const char* conn = work ? "work area, win1252" : "main, no charset";
            QTest::addRow("%s: Ação", conn) << work << QStringLiteral("Ação");
            QTest::addRow("%s: Órgão", conn) << work << QStringLiteral("Órgão");
            QTest::addRow("%s: D'ÁGUA", conn) << work << QStringLiteral("D'ÁGUA");
            QTest::addRow("%s: specials", conn) << work << QStringLiteral("çÇãõâêô €");
        }
    }
    void accentedTextRoundTrips() {
        QFETCH(bool, workArea);
        QFETCH(QString, text);
        const TestDatabase db = workArea ? TestDatabase::workArea() : TestDatabase::suite();
        // The suite side stores into ESTACOES.TIPO and the work area into PERIODO.CHAVE, with both
        // rows marked 'P'.
        const QString table = workArea ? QStringLiteral("PERIODO") : QStringLiteral("ESTACOES");
        const QString column = workArea ? QStringLiteral("CHAVE") : QStringLiteral("TIPO");
        const QString key = workArea ? QStringLiteral("ESTACAO") : QStringLiteral("ESTACAO");
        const QString value = workArea ? text.left(1) : text;  // CHAVE holds one character
        Connection c(db.params());
        // The text goes in as a bound parameter, not inside the SQL, so turning it into bytes is
        // the connection's job.
        c.execute(QStringLiteral("insert into %1 (%2, %3) values ('P', ?)").arg(table, key, column), {value});

        const ResultRows r = c.query(QStringLiteral("select %1, octet_length(%1) from %2 where %3 = 'P'").arg(column, table, key));
        QCOMPARE(r.rows.at(0).at(0), Value(value));
        // An octet_length equal to the character count shows one byte per character. Órgão is 5
        // characters and must be 5 bytes, where UTF-8 would take 7.
        QCOMPARE(r.rows.at(0).at(1), Value(qint64(value.size())));
        // The server's own reading of each stored byte, against the encoding's.
        const QByteArray expected = quenzo::platform::toWin1252(value);
        // ascii_val over a one-character substring gives each stored byte as the server sees it.
        // substring counts from 1, hence k + 1. The expected byte goes through uchar because
        // QByteArray's char is signed, so bytes from 128 up would otherwise compare as negative.
        for (qsizetype k = 0; k < expected.size(); ++k)
            QCOMPARE(one(c, QStringLiteral("select ascii_val(substring(%1 from cast(? as integer) for 1)) from %2 where %3 = 'P'").arg(column, table, key),
                         {qint64(k + 1)}),
                     Value(qint64(uchar(expected[k]))));
    }

    // A database of the older kind, without a character set, holding the
    // suite's Windows-1252 bytes, reads back unchanged on the main connection.
    void legacyDatabaseWithoutCharset() {
        // An empty database with character set NONE, so the server keeps whatever bytes it is
        // given.
        TestDatabase db = TestDatabase::empty(QStringLiteral("NONE"));
        Connection c(db.params());
        c.execute(QStringLiteral("create table T (A varchar(20))"));
        // Written as raw bytes, as the suite's programs leave them.
        c.execute(QStringLiteral("insert into T values (?)"), {quenzo::platform::toWin1252(QStringLiteral("Órgão"))});
        const ResultRows r = c.query(QStringLiteral("select A, octet_length(A) from T"));
        QCOMPARE(r.rows.at(0).at(0), Value(QStringLiteral("Órgão")));
        // Five bytes for five characters confirm that nothing was re-encoded on the way in.
        QCOMPARE(r.rows.at(0).at(1), Value(5));
    }

    // The values cover both signs, zero, the smallest unit at six decimals and a value with
    // fifteen digits in all, as the cast to numeric(15, 6) below allows.
    void decimalsRoundTripExactly_data() {
        QTest::addColumn<QString>("text");
        for (const char* t : {"1.005", "-0.285", "0", "0.000001", "-0.000001", "123456789.123456", "-999999999.999999"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void decimalsRoundTripExactly() {
        QFETCH(QString, text);
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        // withScale(6) fixes the units at six decimals, so 1.005 becomes units 1005000 and -0.285
        // becomes -285000.
        const Decimal expected = Decimal::parse(text)->withScale(6);
        c.execute(QStringLiteral("insert into ESTDET (CODIGO, QDE) values ('P', ?)"), {expected});
        // The double path must land on the same units. 1.005 has no exact double, and its nearest
        // one lies just below it, so truncating instead of rounding would give 1004999.
        c.execute(QStringLiteral("insert into ESTDET (CODIGO, QDE) values ('D', ?)"), {expected.toDouble()});
        // The server's own reading of the text.
        c.execute(QStringLiteral("insert into ESTDET (CODIGO, QDE) values ('T', cast(cast(? as varchar(40)) as numeric(15, 6)))"), {text});
        const ResultRows r = c.query(QStringLiteral("select CODIGO, QDE from ESTDET order by CODIGO"));
        // One row per path: 'P' bound as Decimal, 'D' bound as double, 'T' parsed by the server.
        // Each must be a Decimal at scale 6 with the exact units and text of the expected value.
        QCOMPARE(r.rows.size(), size_t(3));
        for (const Row& row : r.rows) {
            QCOMPARE(row[1].type(), Value::Type::Decimal);
            QCOMPARE(row[1].decimal().units, expected.units);
            QCOMPARE(row[1].decimal().scale, 6);
            QCOMPARE(row[1].decimal().toString(), expected.toString());
        }
    }

    void nullStaysDistinct() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        // The first row stores an empty text and a zero. The second binds a default Value() for
        // both, which goes in as SQL null.
        c.execute(QStringLiteral("insert into ESTDET (CODIGO, COMPONENTE, QDE) values ('vazio', '', 0)"));
        c.execute(QStringLiteral("insert into ESTDET (CODIGO, COMPONENTE, QDE) values ('nulo', ?, ?)"), {Value(), Value()});
        // 'vazio' sorts after 'nulo', so in descending order the empty-text row comes first.
        const ResultRows r = c.query(QStringLiteral("select COMPONENTE, QDE, DATA from ESTDET order by CODIGO desc"));
        const Row& empty = r.rows.at(0);
        const Row& null = r.rows.at(1);
        QVERIFY(!empty[0].isNull());
        QCOMPARE(empty[0].toString(), QString());
        QVERIFY(!empty[1].isNull());
        QVERIFY(null[0].isNull());
        QVERIFY(null[1].isNull());
        // Neither insert sets DATA, and the bound-null row must read it as null.
        QVERIFY(null[2].isNull());
        QCOMPARE(null[1].toDouble(), 0.0);  // an empty numeric reads as 0
        // Only the bound-null row counts, so the empty text was stored as text, not as null.
        QCOMPARE(one(c, QStringLiteral("select count(*) from ESTDET where COMPONENTE is null")), Value(1));
    }

    void everyColumnTypeIsRead() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        // One row of literals, one per column type read, each cast so that it arrives with that
        // exact type.
        const ResultRows r = c.query(QStringLiteral(
            "select cast('ab' as char(5)), cast(-7 as smallint), cast(2147483647 as integer), cast(9007199254740993 as bigint), "
            "cast(12.34 as numeric(9,2)), cast(-0.5 as double precision), date '2026-12-12', time '14:30:05.250', "
            "timestamp '2009-03-15 14:30:00' from rdb$database"));
        const Row& row = r.rows.at(0);
        QCOMPARE(row[0], Value(QStringLiteral("ab   ")));  // CHAR keeps its blanks
        QCOMPARE(row[1], Value(-7));
        QCOMPARE(row[2], Value(2147483647));
        // 9007199254740993 is 2^53 + 1, which no double can hold. An equal value shows BIGINT is
        // read as a 64-bit integer.
        QCOMPARE(row[3], Value(qint64(9007199254740993LL)));
        // Decimal{1234, 2} is units and scale: 12.34 at two decimals.
        QCOMPARE(row[4], Value(Decimal{1234, 2}));
        QCOMPARE(row[5], Value(-0.5));
        QCOMPARE(row[6], Value(QDate(2026, 12, 12)));
        QCOMPARE(row[7], Value(QTime(14, 30, 5, 250)));
        // Timestamps come back as UTC date-times.
        QCOMPARE(row[8], Value(QDateTime(QDate(2009, 3, 15), QTime(14, 30), Qt::UTC)));
        // The column reports width 5 and a fixed width, matching the padded value above.
        QCOMPARE(r.columns[0].width, 5);
        QVERIFY(r.columns[0].fixedWidth);
    }

    void dateTimeAndBlobParameters() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        // The label is over 40000 characters long and has accents and an en dash, so it must come
        // back whole and unchanged.
        const QString label = QStringLiteral("Uso externo – agite antes de usar. Ação ") + QString(40000, u'x');
        // Texts, integers, the long label, a date on the leap day 2024-02-29 and a one-letter flag
        // are bound in one call.
        c.execute(QStringLiteral("insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, ROTULO, VALIDADE, PRONTO) values (?, ?, ?, ?, ?, ?)"),
                  {"01", 7, 1, label, QDate(2024, 2, 29), "S"});
        // A timestamp bound as a UTC date-time must read back equal to the second.
        c.execute(QStringLiteral("insert into PERDAS (ESTACAO, CODIGO, DATA) values ('01', 1, ?)"),
                  {QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59), Qt::UTC)});
        c.execute(QStringLiteral("insert into PEDIDOS (ESTACAO, NPEDIDO, HORAPEDIDO) values ('01', 7, ?)"), {QTime(8, 5, 9)});
        QCOMPARE(one(c, QStringLiteral("select ROTULO from PEDIFORM")), Value(label));
        QCOMPARE(one(c, QStringLiteral("select VALIDADE from PEDIFORM")), Value(QDate(2024, 2, 29)));
        QCOMPARE(one(c, QStringLiteral("select PRONTO from PEDIFORM")), Value("S"));
        QCOMPARE(one(c, QStringLiteral("select DATA from PERDAS")), Value(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59), Qt::UTC)));
        QCOMPARE(one(c, QStringLiteral("select HORAPEDIDO from PEDIDOS")), Value(QTime(8, 5, 9)));
        // The module's date literals: month/day/two-digit year.
        QCOMPARE(one(c, QStringLiteral("select count(*) from PEDIFORM where VALIDADE = '02/29/24'")), Value(1));
    }

    void columnsAreDescribed() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        // The columns are read from the prepared statement without running it.
        Statement s(c, QStringLiteral("Select LOJA, QDE, DATA, Count(*) as QDEREG from ESTDET group by LOJA, QDE, DATA"));
        const QList<ColumnInfo>& cols = s.columns();
        QCOMPARE(cols.size(), 4);
        // A column taken straight from a table names its table. The count(*) column is known only
        // by its alias and is typed Integer.
        QCOMPARE(cols[0].name, QStringLiteral("LOJA"));
        QCOMPARE(cols[0].relation, QStringLiteral("ESTDET"));
        QCOMPARE(cols[0].type, Value::Type::Text);
        QCOMPARE(cols[0].width, 14);
        QCOMPARE(cols[1].type, Value::Type::Decimal);
        QCOMPARE(cols[1].scale, 6);
        QCOMPARE(cols[2].type, Value::Type::Date);
        QCOMPARE(cols[3].alias, QStringLiteral("QDEREG"));
        QCOMPARE(cols[3].type, Value::Type::Integer);
    }

    // One prepared statement serves many runs, and prepares itself again after
    // the connection was closed and opened.
    void preparedStatementsAreReused() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        Statement insert(c, QStringLiteral("insert into TABLAB (LABORATORIO, LOJA) values (?, ?)"));
        Statement find(c, QStringLiteral("select LABORATORIO from TABLAB where LOJA = ?"));
        // Each run of the one insert statement reports one row changed.
        for (int i = 0; i < 50; ++i) QCOMPARE(insert.execute({QStringLiteral("LAB%1").arg(i), QString::number(i)}), qint64(1));
        QCOMPARE(find.query({"17"}).rows.at(0).at(0), Value("LAB17"));
        // Each Statement object is prepared once however often it runs, so the 50 inserts and the
        // one query cost two prepares in all.
        QCOMPARE(c.prepareCount(), 2);
        // A text run again through the connection is not prepared again.
        for (int i = 0; i < 3; ++i) QCOMPARE(one(c, QStringLiteral("select count(*) from TABLAB")), Value(50));
        // Three runs of the same text through the connection add just one prepare, so the
        // connection reuses what it prepared for that text.
        QCOMPARE(c.prepareCount(), 3);
        c.close();
        // After close, using a statement reopens the connection and prepares that statement again,
        // which makes the fourth prepare.
        QCOMPARE(find.query({"42"}).rows.at(0).at(0), Value("LAB42"));
        QVERIFY(c.isOpen());
        QCOMPARE(c.prepareCount(), 4);
    }

    // Numbers typed with the module's decimal comma are read as numbers; a
    // text that is no number is an error, never a silent zero.
    void textNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("units6");  // toDecimal(6)
        // units6 is the text at six decimals: 1,5 is 1.5, or 1500000 units.
        QTest::newRow("comma") << "1,5" << true << 1.5 << qint64(1500000);
        QTest::newRow("point") << "-0.25" << true << -0.25 << qint64(-250000);
        QTest::newRow("blanks") << " 2 " << true << 2.0 << qint64(2000000);
        // Empty text counts as zero, not as an error.
        QTest::newRow("empty") << "" << true << 0.0 << qint64(0);
        QTest::newRow("word") << "abc" << false << 0.0 << qint64(0);
        // A point and a comma together are rejected, so no grouping separator is accepted.
        QTest::newRow("two separators") << "1.234,5" << false << 0.0 << qint64(0);
    }
    void textNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const Value v(text);
        if (!ok) {
            // Each numeric reading of a bad text throws ConversionError instead of giving 0.
            QVERIFY_THROWS_EXCEPTION(ConversionError, v.toDouble());
            QVERIFY_THROWS_EXCEPTION(ConversionError, v.toDecimal(6));
            QVERIFY_THROWS_EXCEPTION(ConversionError, v.toInt());
            return;
        }
        QFETCH(double, number);
        QFETCH(qint64, units6);
        QCOMPARE(v.toDouble(), number);
        QCOMPARE(v.toDecimal(6).units, units6);
    }

    void transactionsCommitOrRollBack() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        Statement insert(c, QStringLiteral("insert into TABLAB (LOJA) values (?)"));
        {
            // The transaction ends at the close of the block without a commit, and its two rows do
            // not survive it.
            Transaction t(c);
            insert.execute(t, {"a"});
            insert.execute(t, {"b"});
        }  // not committed
        // The query runs outside that transaction, so 0 shows the rows were rolled back.
        QCOMPARE(one(c, QStringLiteral("select count(*) from TABLAB")), Value(0));
        {
            Transaction t(c);
            insert.execute(t, {"a"});
            insert.execute(t, {"b"});
            // Another connection does not see the rows before the commit.
            Connection other(db.params());
            // A second connection to the same database sees nothing until the commit, and both
            // rows after it.
            QCOMPARE(one(other, QStringLiteral("select count(*) from TABLAB")), Value(0));
            t.commit();
            QCOMPARE(one(other, QStringLiteral("select count(*) from TABLAB")), Value(2));
        }
        // The update reaches exactly the two committed rows and returns that count.
        QCOMPARE(c.execute(QStringLiteral("update TABLAB set LABORATORIO = 'X'")), qint64(2));
    }

    // A transaction told not to wait fails at once on a row or a key that
    // another transaction holds, with an error that says it met a conflict;
    // it goes through where nothing is held, and other errors are no conflict.
    void noWaitFailsOnWhatAnotherHolds_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("outcome");  // 0 done, 1 conflict, 2 another error
        QTest::newRow("row changed by another") << "update SALDODET set COMPONENTE = 'Y' where LOJA = 'A'" << 1;
        QTest::newRow("row deleted by another") << "delete from SALDODET where LOJA = 'D'" << 1;
        QTest::newRow("key another is inserting") << "insert into SALDODET (LOJA, CODIGO) values ('B', '2')" << 1;
        QTest::newRow("key of a committed row") << "insert into SALDODET (LOJA, CODIGO) values ('C', '3')" << 1;
        QTest::newRow("rows nobody holds") << "update SALDODET set COMPONENTE = 'Y' where LOJA = 'C'" << 0;
        QTest::newRow("a key nobody holds") << "insert into SALDODET (LOJA, CODIGO) values ('B', '9')" << 0;
        // Rows another transaction is still inserting are not visible here, so the delete finds
        // nothing and succeeds.
        QTest::newRow("rows another is inserting are not seen") << "delete from SALDODET where LOJA = 'B'" << 0;
        QTest::newRow("no such column") << "update SALDODET set NOCOLUMN = 1" << 2;
    }
    void noWaitFailsOnWhatAnotherHolds() {
        QFETCH(QString, sql);
        QFETCH(int, outcome);
        const TestDatabase db = TestDatabase::suite(
            {{"SALDODET", {"LOJA", "CODIGO"}, {{"A", "1"}, {"C", "3"}, {"D", "4"}}}});
        Connection holder(db.params());
        // held stays open and uncommitted to the end of the test. Its changed row A, deleted row D
        // and new key B/2 stay held while the other connection runs.
        Transaction held(holder);
        Statement(holder, QStringLiteral("update SALDODET set COMPONENTE = 'X' where LOJA = 'A'")).execute(held);
        Statement(holder, QStringLiteral("delete from SALDODET where LOJA = 'D'")).execute(held);
        Statement(holder, QStringLiteral("insert into SALDODET (LOJA, CODIGO) values ('B', '2')")).execute(held);

        Connection c(db.params());
        // LockWait::NoWait makes this transaction fail at once instead of waiting for held to
        // finish.
        Transaction t(c, LockWait::NoWait);
        int got = 0;
        try {
            Statement(c, sql).execute(t);
        } catch (const DbError& e) {
            // conflict() tells lock and key conflicts from other server errors. When nothing is
            // thrown, got stays 0.
            got = e.conflict() ? 1 : 2;
        }
        QCOMPARE(got, outcome);
    }

    void connectionUsesDialect3AndTheRole() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        QVERIFY(!c.isOpen());  // opened by the first statement
        QCOMPARE(one(c, QStringLiteral("select 1/2 from rdb$database")), Value(0));  // integer division in dialect 3
        // In dialect 3, double quotes name identifiers, so the quoted LOJA and TABLAB resolve.
        // TABLAB is empty, so the one row is the literal.
        QCOMPARE(one(c, QStringLiteral("select \"LOJA\" from \"TABLAB\" union all select 'x' from rdb$database")), Value("x"));
        QVERIFY(c.isOpen());
    }

    // The module opens the suite's databases by their Windows names; the
    // server resolves them through its aliases.
    void databasesOpenByTheSuiteNames() {
        const TestDatabase suite = TestDatabase::suite({{"TABLAB", {"LOJA"}, {{"suite"}}}});
        const TestDatabase work = TestDatabase::workArea({{"PERIODO", {"CHAVE"}, {{"w"}}}});
        // publishAs makes each database reachable under the Windows path the suite uses for it.
        suite.publishAs(QStringLiteral("C:\\velmora\\dados\\velmora.bd"));
        work.publishAs(QStringLiteral("C:\\velmora\\interfac07\\velmora.bd"));
        ConnectionParams p;
        // Only the database is set for the main connection, with no charset; the work area below
        // also asks for win1252.
        p.database = quenzo::test::TestServer::host() + QStringLiteral(":C:\\velmora\\dados\\velmora.bd");
        Connection main(p);
        QCOMPARE(one(main, QStringLiteral("select LOJA from TABLAB")), Value("suite"));
        p.database = quenzo::test::TestServer::host() + QStringLiteral(":C:\\velmora\\interfac07\\velmora.bd");
        p.charset = QStringLiteral("win1252");
        Connection area(p);
        QCOMPARE(one(area, QStringLiteral("select CHAVE from PERIODO")), Value("w"));
    }

    void errorsCarryTheServerMessageAndCodes() {
        const TestDatabase db = TestDatabase::suite();
        Connection c(db.params());
        try {
            // A misspelled keyword. The server's message, SQLCODE and GDS code must reach the
            // error, and the error must be classed as EDatabaseError.
            c.execute(QStringLiteral("selec 1 from rdb$database"));
            QFAIL("a syntax error passed");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Token unknown")), qPrintable(e.message()));
            QCOMPARE(e.sqlCode(), -104);
            QCOMPARE(e.gdsCode(), 335544569L);
            QCOMPARE(e.className(), QStringLiteral("EDatabaseError"));
            QVERIFY(!dynamic_cast<const ConnectionLost*>(&e));
        }
        c.execute(QStringLiteral("insert into USUARIOS (USUARIO) values ('BKBCAK')"));
        try {
            c.execute(QStringLiteral("insert into USUARIOS (USUARIO) values ('BKBCAK')"));
            QFAIL("a duplicate key passed");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("PK_USUARIOS")), qPrintable(e.message()));
            // SQLSTATE 23000 is the integrity-constraint class that the primary key breach
            // reports.
            QCOMPARE(e.sqlState(), QStringLiteral("23000"));
            QVERIFY(!dynamic_cast<const ConnectionLost*>(&e));  // the row's fault: the link is fine
        }
        // After both statement errors the connection is still open.
        QVERIFY(c.isOpen());
        ConnectionParams missing = db.params();
        // A database name the server does not have fails at open with a DbError that is not
        // ConnectionLost.
        missing.database += QStringLiteral(".nao-existe");
        Connection nowhere(missing);
        try {
            nowhere.open();
            QFAIL("a missing database opened");
        } catch (const DbError& e) {
            QVERIFY2(!dynamic_cast<const ConnectionLost*>(&e), qPrintable(e.message()));
        }
        ConnectionParams wrong = db.params();
        // A wrong password is refused at open with a DbError.
        wrong.password = QStringLiteral("errada");
        Connection refused(wrong);
        QVERIFY_THROWS_EXCEPTION(DbError, refused.open());
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
