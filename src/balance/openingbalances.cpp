#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"
#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "platform/messages.h"
#include "platform/text.h"

#include <QHash>

namespace quenzo::balance {

namespace {

// One product's count on one date (BALANCOS), in its own unit.
struct StockCount {
    QString codigo;
    data::Value qde;
    QString unid;
};

// The store's counts of a date, by code so that every run lists them alike.
QList<StockCount> countsOn(RunState& s, const QDate& date) {
    data::Statement counts(s.dm.sqlcon1, QStringLiteral("Select CODIGO, QDE, UNID from BALANCOS "
                                                        "where LOJA = ? and DATABALANCO = ? order by CODIGO"));
    QList<StockCount> out;
    for (const data::Row& r : s.lookups.read(counts, {s.loja, date}).rows)
        out.append({r[0].toString(), r[1], r[2].toString().left(4)});
    return out;
}

// The counted quantity in the register's unit: divided by the divisor of
// (register unit, counted unit) when the units differ and the divisor is not 0.
double inRegisterUnit(RunState& s, const StockCount& count, const Componente& reg) {
    return s.lookups.converter(count.qde.toDouble(), reg.unid, count.unid);
}

// The product behind a count, from the register by its code; a code the
// register lacks is a miss under the code, which is all a count holds.
std::optional<Componente> productOf(RunState& s, const QString& codigo) {
    std::optional<Componente> reg = s.lookups.byCode(codigo);
    if (!reg) s.Descricoes_Nao_Encontradas.record(QStringLiteral("Código ") + codigo);
    return reg;
}

// The names each product code carries in the ledger as it stands, in the
// ledger's order.
QHash<QString, QStringList> namesByCode(data::ResultSet& ledger) {
    QHash<QString, QStringList> names;
    for (int i = 0, n = ledger.recordCount(); i < n; ++i) {
        QStringList& list = names[ledger.valueAt(i, u"CODIGO").toString()];
        const QString name = ledger.valueAt(i, u"COMPONENTE").toString();
        if (!list.contains(name)) list.append(name);
    }
    return names;
}

void showLedgerProgress(RunState& s, int maximum, const QString& text) {
    s.resetGauge(maximum);
    s.view.showProgress();
    s.view.setProgressText(text);
}

// The opening pass: every row of a product counted at the period start gets
// the count in SALDOANTERIOR, rows of products not counted get 0.
void openingPass(RunState& s, const QList<StockCount>& counts) {
    // A product has one count a day; it counts for rows of exactly its code.
    QHash<QString, const StockCount*> byCode;
    for (const StockCount& c : counts) byCode.insert(c.codigo, &c);

    data::ResultSet& ledger = s.dm.EstDet;
    showLedgerProgress(s, ledger.recordCount(), QStringLiteral("Carregando Saldos Iniciais"));
    ledger.first();
    while (!ledger.eof()) {
        s.stepGauge();
        const QString codigo = ledger.asString(u"CODIGO");
        // No count reads as a count of an empty code: a row without a code
        // is left as it is.
        const StockCount* count = byCode.value(codigo);
        const QString countCode = count ? count->codigo : QString();
        if (countCode != codigo) {
            ledger.edit();
            s.setLedgerValue(u"SALDOANTERIOR", 0);
            ledger.post();
        } else if (ledger.asFloat(u"SALDOANTERIOR") == 0 && !countCode.left(13).isEmpty()) {
            const std::optional<Componente> reg = productOf(s, countCode.left(13));
            if (reg && reg->controlled()) {
                // The count goes to every row of the same name from here on,
                // whatever their codes; the pass then goes on from the first
                // row of another name.
                const double q = Arredondar_Qde(u"0.000", inRegisterUnit(s, *count, *reg));
                const QString name = ledger.asString(u"COMPONENTE");
                while (!ledger.eof() && ledger.asString(u"COMPONENTE") == name) {
                    ledger.edit();
                    s.setLedgerValue(u"SALDOANTERIOR", q);
                    ledger.post();
                    ledger.next();
                    s.view.processPendingEvents();
                }
                continue;
            }
        }
        ledger.next();
        s.view.processPendingEvents();
    }
}

}  // namespace

void openingBalances(RunState& s) {
    s.dm.sqlcon1.execute(QStringLiteral("Delete from SALDODET where LOJA = ?"), {s.loja});
    const QList<StockCount> counts = countsOn(s, s.periodStart);
    s.countsAtStart = int(counts.size());
    if (counts.isEmpty())
        platform::showMessage(QStringLiteral("Não existe um balanço para a data ") + formatDateTime(u"dd/mm/yyyy", s.periodStart) +
                              QStringLiteral(".\rO estoque detalhado pode não estar sendo \rmontado corretamente porque todos os "
                                             "saldos \riniciais estarão iguais a zero."));

    // Opened even without counts at the period start: the counts inside the
    // period still add their rows to it.
    data::ResultSet& ledger = s.dm.EstDet;
    try {
        openStoreLedger(ledger, s.loja);
    } catch (const Error& e) {
        platform::showMessage(QStringLiteral("Não foi possível abrir a tabela \"DM.EstDet.db\"") + errorDetails(e));
        throw;
    }
    if (!counts.isEmpty()) openingPass(s, counts);

    // A product counted at the period start without a row in the ledger
    // starts from an initial-balance row in the counted unit, under the
    // register's name, whether it is controlled or not.
    const QHash<QString, QStringList> names = namesByCode(ledger);
    for (const StockCount& c : counts) {
        if (!names.contains(c.codigo) && !c.qde.isNull()) {
            const std::optional<Componente> reg = productOf(s, c.codigo);
            const QString name = reg ? reg->componente.left(40) : QString();
            if (!name.isEmpty()) {
                ledger.append();
                s.setLedgerValue(u"CODIGO", c.codigo);
                s.setLedgerValue(u"COMPONENTE", name);
                s.setLedgerValue(u"UNIDADE", c.unid);
                s.setLedgerValue(u"DATA", s.periodStart);
                s.setLedgerValue(u"HISTORICO", QStringLiteral("Saldo Inicial"));
                s.setLedgerValue(u"SALDOANTERIOR", c.qde);
                ledger.post();
            }
        }
        s.view.processPendingEvents();
    }
}

void countAdjustments(RunState& s) {
    showLedgerProgress(s, s.countsAtStart, QStringLiteral("Carregando Saldos Parciais"));
    data::Statement datesOfPeriod(s.dm.sqlcon1, QStringLiteral("Select DATABALANCO from DATASBAL where LOJA = ? and "
                                                               "DATABALANCO between ? and ? order by DATABALANCO"));
    const std::vector<data::Row> dates = s.lookups.read(datesOfPeriod, {s.loja, s.periodStart.addDays(1), s.periodEnd}).rows;

    data::ResultSet& ledger = s.dm.EstDet;
    QHash<QString, QStringList> names = namesByCode(ledger);
    for (const data::Row& date : dates) {
        const QDate countDate = date[0].toDate();
        for (const StockCount& c : countsOn(s, countDate)) {
            const QString codigo = c.codigo.left(13);
            const std::optional<Componente> reg = productOf(s, codigo);
            if (reg && reg->controlled()) {
                const double q = inRegisterUnit(s, c, *reg);
                s.stepGauge();
                if (c.qde.toDouble() > 0) {
                    // The row must group with the product's other rows: the
                    // name they carry, the register's when they carry several
                    // and it is one of them; the register's for a product
                    // without rows.
                    QStringList& carried = names[codigo];
                    const QString registerName = reg->componente.left(40);
                    const QString name = carried.isEmpty() || carried.contains(registerName) ? registerName : carried.first();
                    if (!name.isEmpty()) {
                        ledger.append();
                        s.setLedgerValue(u"CODIGO", codigo);
                        s.setLedgerValue(u"COMPONENTE", name);
                        s.setLedgerValue(u"UNIDADE", reg->unid);
                        s.setLedgerValue(u"GRUPO", reg->grupo);
                        s.setLedgerValue(u"DATA", countDate.addDays(-1));
                        s.setLedgerValue(u"HISTORICO", QStringLiteral("Ajuste de Estoque"));
                        s.setLedgerValue(u"ENTRADASAIDA", QStringLiteral("Z"));
                        s.setLedgerValue(u"QDE", 0);
                        // In the register's unit, as the row's UNIDADE and
                        // SALDOFINAL: a product whose first row this is
                        // opens the form with it.
                        s.setLedgerValue(u"SALDOANTERIOR", Arredondar_Qde(u"0.000", q));
                        s.setLedgerValue(u"SALDOFINAL", q);
                        s.setLedgerValue(u"QDEENTRADA", 0);
                        s.setLedgerValue(u"QDESAIDA", 0);
                        ledger.post();
                        if (carried.isEmpty()) carried.append(name);
                    }
                }
            }
            s.view.processPendingEvents();
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
