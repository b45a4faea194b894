#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "data/datamodules.h"

namespace quenzo::balance {

namespace {

// DATA is a time stamp: the whole final day belongs to the period, or a loss
// stamped after midnight on it would reach no balance at all (the next
// period starts the day after).
const QString kLosses = QStringLiteral(
    "Select COMPONENTE, JUSTIFICATIVA, QUANTIDADE, UNIDADE, DATA from PERDAS "
    "where LABORATORIO = ? and DATA >= ? and DATA < ? order by DATA, COMPONENTE, RDB$DB_KEY");
enum { kComponente, kJustificativa, kQuantidade, kUnidade, kData };

void loss(RunState& s, const data::Row& r) {
    // An empty description is looked up like any other.
    const QString descricao = r[kComponente].toString().left(40);
    const std::optional<Componente> reg = s.lookups.byDescription(descricao);
    if (!reg) {
        s.Descricoes_Nao_Encontradas.record(descricao);
        return;
    }
    if (!reg->controlled()) return;
    const QString unidade = r[kUnidade].toString().left(4);
    const double quantidade = r[kQuantidade].toDouble();
    const double q = Arredondar_Qde(u"0.0000", s.lookups.converter(quantidade, reg->unid, unidade));
    s.appendLedgerRow(QStringLiteral("Perda"),
                      {{u"CODIGO", reg->codigo},
                       {u"COMPONENTE", descricao},
                       {u"UNIDADE", reg->unid},
                       {u"GRUPO", reg->grupo},
                       {u"DATA", r[kData].toDate()},
                       {u"HISTORICO", r[kJustificativa].toString().left(60)},
                       {u"ENTRADASAIDA", QStringLiteral("Saida")},
                       {u"QDE", -q},
                       {u"QDEPERDA", q}});
}

}  // namespace

void losses(RunState& s) {
    s.view.setProgressText(QStringLiteral("Pesquisando perdas"));
    // The store's own laboratory, even when a default laboratory is set.
    const QString laboratory = s.lookups.Laboratorio_Loja(s.loja);
    const QDateTime from(s.periodStart, QTime(0, 0), Qt::UTC);
    const QDateTime until(s.periodEnd.addDays(1), QTime(0, 0), Qt::UTC);
    data::Statement lossesOfPeriod(s.dm.sqlcon1, kLosses);
    for (const data::Row& r : s.lookups.read(lossesOfPeriod, {laboratory, from, until}).rows) {
        s.stepGauge();
        loss(s, r);
        s.view.processPendingEvents();
    }

    // The first half of the run ends here.
    s.view.hideProgress();
    for (data::ResultSet* r : {&s.dm.EstDet, &s.dm.Perdas, &s.dm.cdsPedidos, &s.dm.Compras, &s.dm.NFiscal, &s.dm.Componen, &s.dm.SaldoDet})
        r->close();
}

}  // namespace quenzo::balance
