#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "platform/text.h"

namespace quenzo::balance {

namespace {

// "01.123"
QString nameOf(const Order& order) { return order.station.left(2) + u'.' + QString::number(order.orderNumber); }

void walkFormulas(RunState& s, const Order& order) {
    const bool before = takenBeforeCutOver(s.run, order.date, order.time);
    for (const Formula& f : order.formulas) {
        const QString memo =
            f.codlivro != 0 ? QStringLiteral("Fórmula %1 do Livro %2").arg(QString::number(f.codlivro), f.livro)
                            : QStringLiteral("Fórmula: %1 do Pedido: %2").arg(QString::number(f.nformula), nameOf(order));
        for (const ComponentLine& line : f.lines) {
            if (!line.substance.isEmpty()) {
                if (const std::optional<Component> reg = s.lookups.byDescription(line.substance); !reg) {
                    s.missing.record(line.substance);
                } else {
                    if (reg->controlled()) {
                        const double fc = correctionFactor(line.correctionFactor, reg->correctionFactor);
                        const double qty = s.lookups.convert(line.quantity, line.unit, reg->unit);
                        // Packaging is counted per label, not per capsule.
                        const double caps = double(f.capsulas), labels = double(f.rotulos);
                        const bool packaging = line.group == u"EMB";
                        const double total = before ? (packaging ? qty * fc * labels : qty * fc * caps * labels)
                                                    : (packaging ? qty * labels : qty * caps * labels);
                        const double rounded = roundQuantity(u"0.0000", total);
                        s.addMovement(QStringLiteral("Fórmula"), {{Col::Codigo, reg->code},
                                                                  {Col::Componente, line.substance},
                                                                  {Col::Unidade, reg->unit},
                                                                  {Col::Grupo, reg->group},
                                                                  {Col::FormaFarma, QString()},
                                                                  {Col::Data, order.date},
                                                                  {Col::Historico, memo},
                                                                  {Col::EntradaSaida, QStringLiteral("Saida")},
                                                                  {Col::Qde, -rounded},
                                                                  {Col::QdeSaida, rounded}});
                    }
                }
            }
            s.view.processPendingEvents();
        }
        s.view.processPendingEvents();
    }
}

// Items of an order without formulas: the item's own CONTROLADA decides,
// and the conversion runs from the register unit to the item's unit.
void walkItems(RunState& s, const Order& order) {
    for (const Item& item : order.items) {
        if (item.description.isEmpty()) continue;
        const std::optional<Component> reg = s.lookups.byDescription(item.description);
        if (!reg) {
            s.missing.record(item.description);
            continue;
        }
        if (upperAZ(item.controlledFlag.left(1)) != u"S") continue;
        const double qty = s.lookups.convert(item.quantity, reg->unit, item.unit);
        const double rounded = roundQuantity(u"0.000", qty);
        // A converted quantity is in the register's unit, and is labelled so:
        // the product's rows are summed under one unit.
        const QString unit = s.lookups.converts(reg->unit, item.unit) ? reg->unit : item.unit;
        s.addMovement(QStringLiteral("Item de pedido"), {{Col::Codigo, reg->code},
                                                         {Col::Componente, item.description},
                                                         {Col::Unidade, unit},
                                                         {Col::Grupo, reg->group},
                                                         {Col::Data, order.date},
                                                         {Col::Historico, QStringLiteral("Pedido: ") + nameOf(order)},
                                                         {Col::EntradaSaida, QStringLiteral("Saida")},
                                                         {Col::Qde, -rounded},
                                                         {Col::QdeSaida, rounded}});
    }
}

}  // namespace

void exitsFromOrder(RunState& s, const Order& order) {
    // An order with formulas is walked through them only.
    if (!order.formulas.isEmpty()) walkFormulas(s, order);
    else walkItems(s, order);
}

void exitsFromOrders(RunState& s, OrdersOfPeriod& orders) {
    for (qsizetype i = 0; i < orders.count(); ++i) {
        s.stepGauge();
        const Order& order = orders.at(i);
        if (orders.walked(order)) {
            s.view.setProgressText(QStringLiteral("Pedido ") + nameOf(order));
            exitsFromOrder(s, order);
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
