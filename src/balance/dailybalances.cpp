#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "platform/text.h"

namespace quenzo::balance {

void dailyBalances(RunState& s, std::vector<LedgerRow>& ledger) {
    s.showPhase(int(ledger.size()), QStringLiteral("Calculando Saldos Diários"));

    // Each product's rows in the ledger's order carry the running balance
    // from the opening count in the first row's SALDOANTERIOR; a row whose
    // SALDOFINAL already holds a count restarts it from the count and keeps
    // the difference in its QDE.
    QString name;
    double balance = 0;  // SALDOFINAL of the row before, as stored
    bool first = true;
    for (size_t i : ledgerOrder(ledger)) {
        LedgerRow& row = ledger[i];
        if (!first) s.stepGauge();
        const QString substance = row.text(Col::Componente);
        const QString measuredOn = formatDateTime(u"dd/mm/yyyy", row.date());
        const bool counted = row.number(Col::SaldoFinal) > 0;
        const bool continues = !first && sameProduct(substance, name);
        if (!continues) name = substance;
        // A product counted at the period start starts from that count even
        // when a later count comes first: it is an adjustment from the opening.
        const auto opening = continues || !counted ? s.openingCounts.cend() : s.openingCounts.constFind(productKey(substance));
        if (opening != s.openingCounts.cend()) balance = *opening;
        if (continues || opening != s.openingCounts.cend()) {
            s.setBalance(row, Col::SaldoAnterior, roundQuantity(u"0.000", balance));
            if (counted) {
                s.setBalance(row, Col::Qde, roundQuantity(u"0.000", row.number(Col::SaldoFinal) - balance));
                s.setBalance(row, Col::Historico, (row.number(Col::Qde) < 0 ? QStringLiteral("Perda medida em ")
                                                                            : QStringLiteral("Ajuste. Medido em ")) +
                                                      measuredOn);
            }
        } else {
            if (counted) {
                // The very first row of the walk keeps 3 decimals, every later
                // product 4.
                s.setBalance(row, Col::Qde, roundQuantity(first ? u"0.000" : u"0.0000", row.number(Col::SaldoFinal)));
                s.setBalance(row, Col::Historico, QStringLiteral("Qde medida em ") + measuredOn);
            }
        }
        if (!counted)
            s.setBalance(row, Col::SaldoFinal, roundQuantity(u"0.0000", row.number(Col::SaldoAnterior) + row.number(Col::Qde)));
        balance = row.number(Col::SaldoFinal);
        if (!first) s.view.processPendingEvents();
        first = false;
    }
    s.view.hideProgress();
}

}  // namespace quenzo::balance
