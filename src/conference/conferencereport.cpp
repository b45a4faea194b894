/*
 * Builds the conference form's data sets from a ConferenceInput and its Findings and hands them to
 * runForm. Each helper flattens one finding kind into rows of Values whose positions match the
 * column names given for that data set in printConference, so a column added in one place must be
 * added in the other. The last data set charts the running balance of each substance the findings
 * name.
 */
#include "conference/conferencereport.h"

#include "platform/text.h"
#include "routines/forms.h"

namespace quenzo::conference {

namespace {

using data::Value;
using Rows = QList<QList<Value>>;

// One row per ledger entry kept around the first negative balance, each repeating the product's
// summary fields, so a product gives two or three rows.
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
    // A null Value fills the DCB column, since the line has no DCB.
    for (const WithoutDcb& w : f.withoutDcb) rows.append({Value(), w.substance, w.unit, QStringLiteral("sem DCB")});
    // Every line of a DCB shared across units gets its own row under the same DCB.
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
        // substances() returns names copied from ledger rows, so this exact-match search finds a
        // row and the dereference stays inside the ledger.
        const QString unit = std::find_if(input.ledger.begin(), input.ledger.end(), [&](const LedgerEntry& e) {
                                 return e.substance == name;
                             })->unit;
        // Points arrive in day order: the opening balance on input.start, one per ledger row, then
        // input.end when the last row falls earlier.
        for (const BalancePoint& p : runningBalance(input, name))
            rows.append({name, unit, p.day, p.balance, p.counted ? Value(QStringLiteral("C")) : Value()});
    }
    return rows;
}

}  // namespace

void printConference(RoutineContext& ctx, const std::optional<routines::EstablishmentRecord>& record, const ConferenceInput& input,
                     const Findings& findings) {
    routines::FormRows rows;
    // A single-column, single-row data set: the period's start and end as dd/mm/yyyy joined by " a
    // ".
    rows.add(QStringLiteral("rvdsConferencia"), {QStringLiteral("PERIODO")},
             {{formatDateTime(u"dd/mm/yyyy", input.start) + QStringLiteral(" a ") + formatDateTime(u"dd/mm/yyyy", input.end)}});
    rows.add(QStringLiteral("rvdsSaldosNegativos"),
             {"COMPONENTE", "UNIDADE", "PRIMEIRODIA", "MENORSALDO", "DIAMENOR", "DATA", "HISTORICO", "ENTRADASAIDA", "QDE", "SALDOANTERIOR",
              "SALDOFINAL"},
             negativeRows(findings));
    rows.add(QStringLiteral("rvdsDiferencas"), {"COMPONENTE", "UNIDADE", "DATA", "HISTORICO", "DIFERENCA"}, differenceRows(findings));
    rows.add(QStringLiteral("rvdsSemContagem"), {"COMPONENTE", "CODIGO", "UNIDADE", "PRIMEIROMOVIMENTO", "MOVIMENTOS"}, uncountedRows(findings));
    rows.add(QStringLiteral("rvdsDCB"), {"DCB", "COMPONENTE", "UNIDADE", "PENDENCIA"}, dcbRows(findings));
    rows.add(QStringLiteral("rvdsSemCNPJ"), {"NOTAFISCAL", "DATANF", "FORNECEDOR", "COMPONENTE", "QDECOMPRADA", "UNIDADE"}, supplierRows(findings));
    rows.add(QStringLiteral("rvdsSaldos"), {"COMPONENTE", "UNIDADE", "DATA", "SALDO", "CONTAGEM"}, balanceRows(input, findings));
    routines::runForm(ctx, routines::kConferenceForm, record, rows);
}

}  // namespace quenzo::conference
