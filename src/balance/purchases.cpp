#include "balance/invoices.h"
#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "data/datamodules.h"

namespace quenzo::balance {

namespace {

void purchaseLine(RunState& s, const Invoice& invoice, const PurchaseLine& line) {
    const QString descricao = line.componente.left(40);
    // Found by code: the line may name the component otherwise than the register.
    const std::optional<Componente> reg = s.lookups.byCode(line.codigo);
    if (!reg) {
        s.Descricoes_Nao_Encontradas.record(descricao);
        return;
    }
    if (!reg->controlled()) return;
    const QString fornecedor = line.fornecedor.left(30);
    const QString notaFiscal = line.notaFiscal.left(10);
    const QString lote = line.lote.left(30);
    const QString unidade = line.unidade.left(4);
    const double quantidade = line.quantidade.toDouble();
    const double q = Arredondar_Qde(u"0.0000", s.lookups.converter(quantidade, reg->unid, unidade));
    s.appendLedgerRow(QStringLiteral("Compra"),
                      {{u"CODIGO", reg->codigo},
                       {u"COMPONENTE", descricao},
                       {u"UNIDADE", reg->unid},
                       {u"GRUPO", reg->grupo},
                       {u"DATA", invoice.dataRecebim},
                       {u"HISTORICO", QStringLiteral("NF: %1 Lote: %2 (%3)").arg(notaFiscal, lote, fornecedor)},
                       {u"ENTRADASAIDA", QStringLiteral("Entrada")},
                       {u"QDE", q},
                       {u"QDEENTRADA", q},
                       {u"FORNECEDOR", fornecedor},
                       {u"LOTE", lote}});
}

}  // namespace

void entriesFromPurchases(RunState& s) {
    s.view.setProgressText(QStringLiteral("Pesquisando compras"));
    for (const Invoice& invoice : invoicesReceived(s.lookups, s.dm.sqlcon1, s.periodStart, s.periodEnd)) {
        s.stepGauge();
        for (const PurchaseLine& line : invoice.lines) {
            purchaseLine(s, invoice, line);
            s.view.processPendingEvents();
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
