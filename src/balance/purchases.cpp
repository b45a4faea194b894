#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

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
    s.addMovement(QStringLiteral("Compra"), {{Col::Codigo, reg->codigo},
                                             {Col::Componente, descricao},
                                             {Col::Unidade, reg->unid},
                                             {Col::Grupo, reg->grupo},
                                             {Col::Data, invoice.dataRecebim},
                                             {Col::Historico, QStringLiteral("NF: %1 Lote: %2 (%3)").arg(notaFiscal, lote, fornecedor)},
                                             {Col::EntradaSaida, QStringLiteral("Entrada")},
                                             {Col::Qde, q},
                                             {Col::QdeEntrada, q},
                                             {Col::Fornecedor, fornecedor},
                                             {Col::Lote, lote}});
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
