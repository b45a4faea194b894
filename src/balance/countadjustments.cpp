#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include <algorithm>

namespace quenzo::balance {

void countAdjustments(RunState& s, std::vector<LedgerRow>& ledger, const QList<StockCount>& during, int countsAtStart) {
    s.showPhase(countsAtStart, QStringLiteral("Carregando Saldos Parciais"));
    QHash<QString, QStringList> names = namesByCode(ledger);
    for (const StockCount& c : during) {
        const QString codigo = c.codigo.left(13);
        const std::optional<Componente> reg = productOf(s, codigo);
        if (reg && reg->controlled()) {
            const double q = s.lookups.converter(c.qde.toDouble(), reg->unid, c.unid);
            s.stepGauge();
            if (c.qde.toDouble() > 0) {
                // The row must group with the product's other rows: the
                // name they carry, the register's when they carry several
                // and it is one of them; the register's for a product
                // without rows.
                QStringList& carried = names[codigo];
                const QString registerName = reg->componente.left(40);
                const bool registered = std::any_of(carried.cbegin(), carried.cend(), [&](const QString& n) { return sameProduct(n, registerName); });
                const QString name = carried.isEmpty() || registered ? registerName : carried.first();
                if (!name.isEmpty()) {
                    LedgerRow row = s.newRow(QStringLiteral("Ajuste de Estoque"));
                    s.setBalance(row, Col::Codigo, codigo);
                    s.setBalance(row, Col::Componente, name);
                    s.setBalance(row, Col::Unidade, reg->unid);
                    s.setBalance(row, Col::Grupo, reg->grupo);
                    s.setBalance(row, Col::Data, c.data.addDays(-1));
                    s.setBalance(row, Col::Historico, QStringLiteral("Ajuste de Estoque"));
                    s.setBalance(row, Col::EntradaSaida, QStringLiteral("Z"));
                    s.setBalance(row, Col::Qde, 0);
                    // In the register's unit, as the row's UNIDADE and
                    // SALDOFINAL: a product whose first row this is opens
                    // the form with it.
                    s.setBalance(row, Col::SaldoAnterior, Arredondar_Qde(u"0.000", q));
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
