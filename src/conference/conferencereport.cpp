#include "conference/conferencereport.h"

#include "platform/text.h"
#include "reports/datasource.h"

namespace quenzo::conference {

namespace {

using data::Value;
using Rows = QList<QList<Value>>;

Rows negativeRows(const Findings& f) {
    Rows rows;
    for (const NegativeBalance& n : f.negativeBalances)
        for (const LedgerEntry& e : n.around)
            rows.append({n.substance, n.unit, n.firstDay, n.lowest, n.lowestDay, e.date, e.memo, e.direction, e.quantity,
                         e.balanceBefore, e.balanceAfter});
    return rows;
}

Rows differenceRows(const Findings& f) {
    Rows rows;
    for (const CountDifference& d : f.countDifferences) rows.append({d.substance, d.unit, d.date, d.memo, d.difference});
    return rows;
}

Rows uncountedRows(const Findings& f) {
    Rows rows;
    for (const UncountedAtStart& u : f.uncountedAtStart) rows.append({u.substance, u.code, u.unit, u.firstMovement, u.movements});
    return rows;
}

Rows dcbRows(const Findings& f) {
    Rows rows;
    for (const WithoutDcb& w : f.withoutDcb) rows.append({Value(), w.substance, w.unit, QStringLiteral("sem DCB")});
    for (const DcbOfSeveralUnits& d : f.dcbsOfSeveralUnits)
        for (const BalanceLine& l : d.lines) rows.append({d.dcb, l.substance, l.unit, QStringLiteral("DCB em unidades diferentes")});
    return rows;
}

Rows supplierRows(const Findings& f) {
    Rows rows;
    for (const Acquisition& a : f.suppliersWithoutCnpj)
        rows.append({a.invoiceNumber, a.invoiceDate, a.supplier, a.substance, a.purchasedQuantity, a.unit});
    return rows;
}

// One row per point of each named substance's running balance; a count
// marked "C".
Rows balanceRows(const ConferenceInput& input, const Findings& f) {
    Rows rows;
    for (const QString& name : f.substances(input.ledger)) {
        const QString unit = std::find_if(input.ledger.begin(), input.ledger.end(), [&](const LedgerEntry& e) {
                                 return e.substance == name;
                             })->unit;
        for (const BalancePoint& p : runningBalance(input, name))
            rows.append({name, unit, p.day, p.balance, p.counted ? Value(QStringLiteral("C")) : Value()});
    }
    return rows;
}

}  // namespace

void runConferenceReport(reports::ReportRunner& runner, const ConferenceInput& input, const Findings& findings) {
    using reports::MemorySource;
    MemorySource conference({QStringLiteral("PERIODO")},
                            {{formatDateTime(u"dd/mm/yyyy", input.start) + QStringLiteral(" a ") + formatDateTime(u"dd/mm/yyyy", input.end)}});
    MemorySource negative({"COMPONENTE", "UNIDADE", "PRIMEIRODIA", "MENORSALDO", "DIAMENOR", "DATA", "HISTORICO", "ENTRADASAIDA", "QDE",
                           "SALDOANTERIOR", "SALDOFINAL"},
                          negativeRows(findings));
    MemorySource differences({"COMPONENTE", "UNIDADE", "DATA", "HISTORICO", "DIFERENCA"}, differenceRows(findings));
    MemorySource uncounted({"COMPONENTE", "CODIGO", "UNIDADE", "PRIMEIROMOVIMENTO", "MOVIMENTOS"}, uncountedRows(findings));
    MemorySource dcb({"DCB", "COMPONENTE", "UNIDADE", "PENDENCIA"}, dcbRows(findings));
    MemorySource suppliers({"NOTAFISCAL", "DATANF", "FORNECEDOR", "COMPONENTE", "QDECOMPRADA", "UNIDADE"}, supplierRows(findings));
    MemorySource balances({"COMPONENTE", "UNIDADE", "DATA", "SALDO", "CONTAGEM"}, balanceRows(input, findings));

    reports::DataConnections computed;
    computed.add(QStringLiteral("rvdsConferencia"), conference);
    computed.add(QStringLiteral("rvdsSaldosNegativos"), negative);
    computed.add(QStringLiteral("rvdsDiferencas"), differences);
    computed.add(QStringLiteral("rvdsSemContagem"), uncounted);
    computed.add(QStringLiteral("rvdsDCB"), dcb);
    computed.add(QStringLiteral("rvdsSemCNPJ"), suppliers);
    computed.add(QStringLiteral("rvdsSaldos"), balances);
    runner.run(rvprjctConferencia, QStringLiteral("Report1"), computed);
}

}  // namespace quenzo::conference
