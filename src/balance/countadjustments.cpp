#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include <algorithm>

namespace quenzo::balance {

void countAdjustments(RunState& s, std::vector<LedgerRow>& ledger, const QList<StockCount>& during, int countsAtStart) {
    s.showPhase(countsAtStart, QStringLiteral("Carregando Saldos Parciais"));
    QHash<QString, QStringList> names = namesByCode(ledger);
    for (const StockCount& c : during) {
        const QString code = c.code.left(13);
        const std::optional<Component> reg = productOf(s, code);
        if (reg && reg->controlled()) {
            const double q = s.lookups.convert(c.quantity.toDouble(), reg->unit, c.unit);
            s.stepGauge();
            if (c.quantity.toDouble() > 0) {
                // The row must group with the product's other rows: the
                // name they carry, the register's when they carry several
                // and it is one of them; the register's for a product
                // without rows.
                QStringList& carried = names[code];
                const QString registerName = reg->substance.left(40);
                const bool registered = std::any_of(carried.cbegin(), carried.cend(), [&](const QString& n) { return sameProduct(n, registerName); });
                const QString name = carried.isEmpty() || registered ? registerName : carried.first();
                if (!name.isEmpty()) {
                    LedgerRow row = s.newRow(QStringLiteral("Ajuste de Estoque"));
                    s.setBalance(row, Col::Codigo, code);
                    s.setBalance(row, Col::Componente, name);
                    s.setBalance(row, Col::Unidade, reg->unit);
                    s.setBalance(row, Col::Grupo, reg->group);
                    s.setBalance(row, Col::Data, c.date.addDays(-1));
                    s.setBalance(row, Col::Historico, QStringLiteral("Ajuste de Estoque"));
                    s.setBalance(row, Col::EntradaSaida, QStringLiteral("Z"));
                    s.setBalance(row, Col::Qde, 0);
                    // In the register's unit, as the row's UNIDADE and
                    // SALDOFINAL: a product whose first row this is opens
                    // the form with it.
                    s.setBalance(row, Col::SaldoAnterior, roundQuantity(u"0.000", q));
                    s.setBalance(row, Col::SaldoFinal, q);
                    s.setBalance(row, Col::QdeEntrada, 0);
                    s.setBalance(row, Col::QdeSaida, 0);
                    ledger.push_back(std::move(row));
                    if (carried.isEmpty()) carried.append(name);
                }
            }
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
