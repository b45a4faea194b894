#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

namespace quenzo::balance {

namespace {

void loss(RunState& s, const Loss& l) {
    // An empty description is looked up like any other.
    const QString description = l.substance.left(40);
    const std::optional<Component> reg = s.lookups.byDescription(description);
    if (!reg) {
        s.missing.record(description);
        return;
    }
    if (!reg->controlled()) return;
    const double q = roundQuantity(u"0.0000", s.lookups.convert(l.quantity.toDouble(), reg->unit, l.unit.left(4)));
    s.addMovement(QStringLiteral("Perda"), {{Col::Codigo, reg->code},
                                            {Col::Componente, description},
                                            {Col::Unidade, reg->unit},
                                            {Col::Grupo, reg->group},
                                            {Col::Data, l.date},
                                            {Col::Historico, l.reason.left(60)},
                                            {Col::EntradaSaida, QStringLiteral("Saida")},
                                            {Col::Qde, -q},
                                            {Col::QdePerda, q}});
}

}  // namespace

void losses(RunState& s, const std::vector<Loss>& lossesOfPeriod) {
    s.view.setProgressText(QStringLiteral("Pesquisando perdas"));
    for (const Loss& l : lossesOfPeriod) {
        s.stepGauge();
        loss(s, l);
        s.view.processPendingEvents();
    }
    // The first half of the run ends here.
    s.view.hideProgress();
}

}  // namespace quenzo::balance
