#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

namespace quenzo::balance {

namespace {

void purchaseLine(RunState& s, const Invoice& invoice, const PurchaseLine& line) {
    const QString description = line.substance.left(40);
    // Found by code: the line may name the component otherwise than the register.
    const std::optional<Component> reg = s.lookups.byCode(line.code);
    if (!reg) {
        s.missing.record(description);
        return;
    }
    if (!reg->controlled()) return;
    const QString supplier = line.supplier.left(30);
    const QString invoiceNumber = line.invoiceNumber.left(10);
    const QString batch = line.batch.left(30);
    const QString unit = line.unit.left(4);
    const double quantity = line.quantity.toDouble();
    const double q = roundQuantity(u"0.0000", s.lookups.convert(quantity, reg->unit, unit));
    s.addMovement(QStringLiteral("Compra"), {{Col::Codigo, reg->code},
                                             {Col::Componente, description},
                                             {Col::Unidade, reg->unit},
                                             {Col::Grupo, reg->group},
                                             {Col::Data, invoice.receivedOn},
                                             {Col::Historico, QStringLiteral("NF: %1 Lote: %2 (%3)").arg(invoiceNumber, batch, supplier)},
                                             {Col::EntradaSaida, QStringLiteral("Entrada")},
                                             {Col::Qde, q},
                                             {Col::QdeEntrada, q},
                                             {Col::Fornecedor, supplier},
                                             {Col::Lote, batch}});
}

}  // namespace

void entriesFromPurchases(RunState& s, const std::vector<Invoice>& invoices) {
    s.view.setProgressText(QStringLiteral("Pesquisando compras"));
    for (const Invoice& invoice : invoices) {
        s.stepGauge();
        for (const PurchaseLine& line : invoice.lines) {
            purchaseLine(s, invoice, line);
            s.view.processPendingEvents();
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
