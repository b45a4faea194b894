#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

namespace quenzo::balance {

namespace {

void loss(RunState& s, const Loss& l) {
    // An empty description is looked up like any other.
    const QString descricao = l.componente.left(40);
    const std::optional<Componente> reg = s.lookups.byDescription(descricao);
    if (!reg) {
        s.Descricoes_Nao_Encontradas.record(descricao);
        return;
    }
    if (!reg->controlled()) return;
    const double q = Arredondar_Qde(u"0.0000", s.lookups.converter(l.quantidade.toDouble(), reg->unid, l.unidade.left(4)));
    s.addMovement(QStringLiteral("Perda"), {{Col::Codigo, reg->codigo},
                                            {Col::Componente, descricao},
                                            {Col::Unidade, reg->unid},
                                            {Col::Grupo, reg->grupo},
                                            {Col::Data, l.data},
                                            {Col::Historico, l.justificativa.left(60)},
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
