// The cache a result set keeps after each post must be exactly what reading
// its query again at that moment would give. Each walk below runs twice on
// identical databases, once reading the query again after every post and
// once letting the result set patch its cache, and the two must agree after
// every step: the rows, their order and the current position.

#include "data/datamodules.h"
#include "data/tables.h"
#include "support/testdb.h"

#include <QTest>

#include <functional>

using namespace quenzo::data;
using quenzo::test::Fill;
using quenzo::test::TestDatabase;

namespace {

const QString kLoja = QStringLiteral("12345678000199");
const QString kOutra = QStringLiteral("99999999000100");

QString select(const QString& tableName, const QString& rest) {
    return QStringLiteral("Select ") + table(tableName).columnList() + QStringLiteral(" from ") + tableName + u' ' + rest;
}

const QString kLedger = select(QStringLiteral("ESTDET"), QStringLiteral("where LOJA = '%1' order by COMPONENTE, DATA").arg(kLoja));

struct Suite {
    explicit Suite(const Fill& fill) : db(TestDatabase::suite(fill)), dm(loja) { dm.sqlcon1.setParams(db.params()); }
    QString loja = kLoja;
    TestDatabase db;
    TDM dm;
};

// What a user of the result set can see.
struct Snapshot {
    QList<QStringList> rows;
    int recNo = 0;
    bool eof = false;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(ResultSet& r) {
    Snapshot s;
    const QStringList fields = r.fieldNames();
    for (int row = 0; row < r.recordCount(); ++row) {
        QStringList values;
        for (const QString& f : fields) values << (r.valueAt(row, f).isNull() ? QStringLiteral("<null>") : r.valueAt(row, f).toString());
        s.rows << values;
    }
    s.recNo = r.recNo();
    s.eof = r.eof();
    return s;
}

struct Walk {
    TDM& dm;
    ResultSet& rows;
    int step = 0;
};

struct Scenario {
    Fill fill;
    QString resultSet;  // a result set of DM
    QString query;
    // One step of the walk, ending in a post or a delete; false when the walk is over.
    std::function<bool(Walk&)> step;
    // Times the patched walk must read its query, the opening included;
    // kEveryPost when every post must read it again.
    int fastReads;
    QList<Value> params = {};  // values of the query's "?"
};
constexpr int kEveryPost = -1;

ResultSet& named(TDM& dm, const QString& name) {
    for (ResultSet* r : {&dm.EstDet, &dm.BSPOES, &dm.Componen, &dm.DadosGer})
        if (r->name() == name) return *r;
    qFatal("no result set %s", qPrintable(name));
}

QList<Snapshot> walk(const Scenario& scenario, bool alwaysReread, int* reads) {
    Suite s(scenario.fill);
    ResultSet& r = named(s.dm, scenario.resultSet);
    r.setCommandText(scenario.query, scenario.params);
    r.setAlwaysReread(alwaysReread);
    r.open();
    Walk w{s.dm, r};
    QList<Snapshot> out{snapshot(r)};
    while (scenario.step(w)) {
        out << snapshot(r);
        ++w.step;
    }
    *reads = r.reads();
    return out;
}

QList<QList<Value>> ledgerRows() {
    const QDate d(2024, 2, 10);
    return {{kLoja, "B", d, "Saida", "Pedido: 01.1", -1.0},     {kLoja, "A", d.addDays(1), "Entrada", "NF: 7", 2.0},
            {kLoja, "B", d, "Z", "Ajuste de Estoque", 0.0},     {kLoja, "B", d, nullptr, "Saldo Inicial", nullptr},
            {kLoja, "C", d.addDays(-3), "Saida", "Pedido: 01.2", -0.5}, {kLoja, "B", d, "Saida", "Pedido: 01.1", -1.0},
            {kOutra, "A", d, "Saida", "Pedido: 02.1", -9.0},     {kLoja, "Ácido bórico", d, "Saida", "Pedido: 01.3", -2.0},
            {kLoja, "ácido", d, "Saida", "Pedido: 01.4", -2.0},   {kLoja, "B", d.addDays(2), "Saida", "Pedido: 01.5", -1.0}};
}

const Fill kLedgerFill = {{"ESTDET", {"LOJA", "COMPONENTE", "DATA", "ENTRADASAIDA", "HISTORICO", "QDE"}, ledgerRows()}};

// Edits the current row, as the balance run's walks do, and moves on.
bool editAndMove(Walk& w, const std::function<void(ResultSet&)>& change) {
    if (w.rows.eof()) return false;
    w.rows.edit();
    change(w.rows);
    w.rows.post();
    w.rows.next();
    return true;
}

// Appends a ledger row; `i` picks its values so that rows land at the start,
// the end, between and among equal rows, and outside the query.
void appendLedgerRow(ResultSet& r, int i) {
    static const QStringList names = {"B", "A", "Z", "B", "Ácido bórico", "AA", "B", "a"};
    static const QList<Value> kinds = {"Saida", "Z", nullptr, "Entrada", "Saida", "", "Z", "Saida"};
    r.append();
    if (i % 5 == 4) r.setValue(u"LOJA", kOutra);
    r.setValue(u"COMPONENTE", names[i % names.size()]);
    r.setValue(u"DATA", QDate(2024, 2, 9 + i % 3));
    r.setValue(u"ENTRADASAIDA", kinds[i % kinds.size()]);
    r.setValue(u"HISTORICO", QStringLiteral("Linha %1").arg(i % 2));  // twins among the new rows
    r.setValue(u"QDE", -0.5 * (i % 3));
    r.post();
}

}  // namespace

Q_DECLARE_METATYPE(Scenario)

class TstRefresh : public QObject {
    Q_OBJECT

private slots:
    void patchedCacheEqualsReread_data() {
        QTest::addColumn<Scenario>("scenario");

        // As the balance run walks: balances on every row, quantity and
        // history on the adjustments only, which the order leaves to their
        // identity.
        QTest::newRow("edit every row") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                return editAndMove(w, [&](ResultSet& r) {
                    r.setValue(u"SALDOANTERIOR", w.step);
                    r.setValue(u"SALDOFINAL", w.step + 0.5);
                    if (r.value(u"ENTRADASAIDA").toString() != u"Z") return;
                    r.setValue(u"QDE", 0.25);
                    r.setValue(u"HISTORICO", QStringLiteral("Qde medida em %1").arg(w.step));
                });
            },
            1};
        // A movement's history and quantity order a day's movements: every
        // post but the adjustment's reads again (the open and 8 of 9 posts).
        QTest::newRow("movements reworded") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                return editAndMove(w, [&](ResultSet& r) {
                    r.setValue(u"HISTORICO", QStringLiteral("%1 %2").arg(9 - w.step).arg(r.value(u"HISTORICO").toString()));
                    if (w.step % 3 == 0) r.setValue(u"QDE", -w.step);
                });
            },
            9};
        QTest::newRow("rows move") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                if (w.step >= 6) return false;
                return editAndMove(w, [&](ResultSet& r) {
                    if (w.step % 2) r.setValue(u"DATA", r.asDate(u"DATA").addDays(-30));
                    else r.setValue(u"COMPONENTE", QStringLiteral("Z%1").arg(w.step));
                });
            },
            kEveryPost};
        QTest::newRow("a row leaves the query") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                if (w.step >= 3) return false;
                w.rows.moveBy(2);
                return editAndMove(w, [](ResultSet& r) { r.setValue(u"LOJA", kOutra); });
            },
            kEveryPost};
        QTest::newRow("appends") << Scenario{kLedgerFill, "EstDet", kLedger,
                                             [](Walk& w) {
                                                 if (w.step >= 24) return false;
                                                 appendLedgerRow(w.rows, w.step);
                                                 return true;
                                             },
                                             1};
        QTest::newRow("appends without order") << Scenario{
            kLedgerFill, "EstDet", select(QStringLiteral("ESTDET"), QStringLiteral("where LOJA = '%1'").arg(kLoja)),
            [](Walk& w) {
                if (w.step >= 12) return false;
                appendLedgerRow(w.rows, w.step);
                return true;
            },
            1};
        QTest::newRow("appends, the store as a bound value") << Scenario{
            kLedgerFill, "EstDet", select(QStringLiteral("ESTDET"), QStringLiteral("where LOJA = ? order by COMPONENTE, DATA")),
            [](Walk& w) {
                if (w.step >= 10) return false;
                appendLedgerRow(w.rows, w.step);
                return true;
            },
            1, {kLoja}};
        QTest::newRow("inserts in the middle") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                if (w.step >= 10) return false;
                w.rows.first();
                w.rows.moveBy(w.step % 4 + 1);
                w.rows.insert();
                w.rows.setValue(u"COMPONENTE", w.step % 3 ? "B" : "AB");
                w.rows.setValue(u"DATA", QDate(2024, 2, 10));
                w.rows.setValue(u"ENTRADASAIDA", w.step % 2 ? "Saida" : "Z");
                w.rows.post();
                return true;
            },
            1};
        QTest::newRow("identical rows") << Scenario{
            {{"ESTDET", {"LOJA", "COMPONENTE", "DATA", "QDE"},
              {{kLoja, "GÊMEO", QDate(2024, 1, 1), -1.0}, {kLoja, "GÊMEO", QDate(2024, 1, 1), -1.0}, {kLoja, "GÊMEO", QDate(2024, 1, 1), -1.0}}}},
            "EstDet", kLedger,
            [](Walk& w) {
                if (w.step < 3) return editAndMove(w, [&](ResultSet& r) { r.setValue(u"SALDOFINAL", w.step); });
                if (w.step >= 6) return false;
                w.rows.append();
                w.rows.setValue(u"COMPONENTE", "GÊMEO");
                w.rows.setValue(u"DATA", QDate(2024, 1, 1));
                w.rows.setValue(u"QDE", -1.0);
                w.rows.post();
                return true;
            },
            1};
        QTest::newRow("deletes") << Scenario{
            {{"BSPOES", {"LOJA", "COMPONENTE", "DCB"},
              {{kLoja, "D", "4"}, {kLoja, "A", "1"}, {kLoja, "C", "3"}, {kOutra, "B", "9"}, {kLoja, "B", "2"}, {kLoja, "E", "5"}}}},
            "BSPOES", select(QStringLiteral("BSPOES"), QStringLiteral("where LOJA = '%1' order by Componente").arg(kLoja)),
            [](Walk& w) {
                if (w.rows.isEmpty()) return false;
                w.rows.first();
                w.rows.moveBy(w.step % 2 ? 1 : 4);
                w.rows.remove();
                return true;
            },
            1};
        QTest::newRow("keyed register, accents and case") << Scenario{
            {{"COMPONEN", {"CODIGO", "COMPONENTE"}, {{"1", "álcool"}, {"2", "Álcool"}, {"3", "ALCOOL"}, {"4", "Éter"}}}},
            "Componen", select(QStringLiteral("COMPONEN"), QStringLiteral("order by COMPONENTE desc")),
            [](Walk& w) {
                static const QStringList names = {"alcool", "Ácido", "zinco", "", "Álcool", "ÉTER", "éter", "álcool "};
                if (w.step >= names.size()) return false;
                w.rows.append();
                w.rows.setValue(u"CODIGO", QStringLiteral("N%1").arg(w.step));
                w.rows.setValue(u"COMPONENTE", w.step == 3 ? Value() : Value(names[w.step]));
                w.rows.post();
                return true;
            },
            1};
        // Something else writing on the connection means the cache cannot
        // know the table any more: the next post reads it again.
        QTest::newRow("statement on the same connection") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                if (w.step == 2)
                    w.dm.sqlcon1.execute(QStringLiteral("update ESTDET set COMPONENTE = 'AAA' where COMPONENTE = 'C'"));
                if (w.step == 4)
                    w.dm.sqlcon1.execute(QStringLiteral("insert into ESTDET (LOJA, COMPONENTE) values ('%1', 'Intruso')").arg(kLoja));
                return editAndMove(w, [&](ResultSet& r) { r.setValue(u"SALDOFINAL", w.step); });
            },
            3};
        QTest::newRow("another result set's apply") << Scenario{
            kLedgerFill, "EstDet", kLedger,
            [](Walk& w) {
                if (w.step == 3) {
                    ResultSet other(QStringLiteral("Outro"), w.dm.sqlcon1, &table(u"ESTDET"), kLedger);
                    other.afterPost = [](ResultSet& r) { r.applyAndRefresh(); };
                    other.open();
                    other.last();
                    other.edit();
                    other.setValue(u"COMPONENTE", "0");
                    other.post();
                }
                return editAndMove(w, [&](ResultSet& r) { r.setValue(u"SALDOFINAL", w.step); });
            },
            2};
    }

    void patchedCacheEqualsReread() {
        QFETCH(Scenario, scenario);
        int readsAlways = 0, readsPatched = 0;
        const QList<Snapshot> reread = walk(scenario, true, &readsAlways);
        const QList<Snapshot> patched = walk(scenario, false, &readsPatched);
        QCOMPARE(patched.size(), reread.size());
        for (qsizetype i = 0; i < reread.size(); ++i) {
            if (patched[i] == reread[i]) continue;
            QString why = QStringLiteral("step %1: recNo %2/%3, eof %4/%5\n").arg(i).arg(patched[i].recNo).arg(reread[i].recNo)
                              .arg(patched[i].eof).arg(reread[i].eof);
            for (qsizetype r = 0; r < std::max(patched[i].rows.size(), reread[i].rows.size()); ++r)
                why += patched[i].rows.value(r).join(u'|') + QStringLiteral("   vs   ") + reread[i].rows.value(r).join(u'|') + u'\n';
            QFAIL(qPrintable(why));
        }
        QCOMPARE(readsPatched, scenario.fastReads == kEveryPost ? int(reread.size()) : scenario.fastReads);
    }

    // A post's re-read shows the database as it was at the post, not as it
    // is when the cache is next used.
    void cacheIsTheDatabaseAtThePost() {
        Suite s(kLedgerFill);
        ResultSet& e = s.dm.EstDet;
        e.setCommandText(kLedger);
        e.open();
        e.edit();
        e.setValue(u"SALDOFINAL", 1);
        e.post();
        Connection(s.db.params()).execute(QStringLiteral("delete from ESTDET"));
        QCOMPARE(e.recordCount(), 9);
    }

    // A row that leaves the query with its post takes the current position
    // to where a re-read puts it, and a new row starts from there.
    void insertAfterARowLeftStartsFromTheRereadPosition() {
        Suite s({{"ESTDET", {"LOJA", "COMPONENTE"}, {{kLoja, "A"}, {kLoja, "B"}, {kLoja, "C"}, {kLoja, "D"}}}});
        ResultSet& e = s.dm.EstDet;
        e.setCommandText(kLedger);
        e.open();
        e.moveBy(2);
        e.edit();
        e.setValue(u"LOJA", kOutra);  // C leaves
        e.post();
        e.insert();
        QCOMPARE(e.recordCount(), 4);
        QCOMPARE(e.recNo(), 3);
        e.cancel();
        QCOMPARE(e.recordCount(), 3);
        QCOMPARE(e.asString(u"COMPONENTE"), QStringLiteral("D"));
        e.prior();
        QCOMPARE(e.asString(u"COMPONENTE"), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TstRefresh)
#include "tst_refresh.moc"
