#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "data/datamodules.h"

namespace quenzo::balance {

namespace {

// Every invoice received in the period, in receipt-date order, with its
// purchase lines: those of the same invoice number and supplier code, as the
// invoice's own reload finds them. An invoice without lines comes once,
// with empty line columns; rows of equal order come as the tables store them.
const QString kInvoiceLines = QStringLiteral(
    "Select N.RDB$DB_KEY, N.DATARECEBIM, C.RDB$DB_KEY, C.COMPONENTE, C.CODIGO, C.FORNECEDOR, C.NOTAFISCAL, C.LOTE, "
    "C.QUANTIDADE, C.UNIDADE from NFISCAL N "
    "left join COMPRAS C on C.NOTAFISCAL = N.NOTAFISCAL and C.CODIGOFORNECEDOR = N.CODIGOFORNECEDOR "
    "where N.DATARECEBIM between ? and ? order by N.DATARECEBIM, N.RDB$DB_KEY, C.RDB$DB_KEY");
enum { kInvoice, kDataRecebim, kLine, kComponente, kCodigo, kFornecedor, kNotaFiscal, kLote, kQuantidade, kUnidade };

void purchaseLine(RunState& s, const data::Row& r) {
    const QString descricao = r[kComponente].toString().left(40);
    const QString codigo = r[kCodigo].toString();
    // Found by code: the line may name the component otherwise than the register.
    const std::optional<Componente> reg = s.lookups.byCode(codigo);
    if (!reg) {
        s.Descricoes_Nao_Encontradas.record(descricao);
        return;
    }
    if (!reg->controlled()) return;
    const QString fornecedor = r[kFornecedor].toString().left(30);
    const QString notaFiscal = r[kNotaFiscal].toString().left(10);
    const QString lote = r[kLote].toString().left(30);
    const QString unidade = r[kUnidade].toString().left(4);
    const double quantidade = r[kQuantidade].toDouble();
    const double d = reg->unid != unidade ? s.lookups.Divisor_Conversao(reg->unid, unidade) : 1;
    const double q = Arredondar_Qde(u"0.0000", d != 0 ? quantidade / d : quantidade);
    s.appendLedgerRow(QStringLiteral("Compra"),
                      {{u"CODIGO", reg->codigo},
                       {u"COMPONENTE", descricao},
                       {u"UNIDADE", reg->unid},
                       {u"GRUPO", reg->grupo},
                       {u"DATA", r[kDataRecebim].toDate()},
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
    data::Statement invoiceLines(s.dm.sqlcon1, kInvoiceLines);
    const std::vector<data::Row> rows = s.lookups.read(invoiceLines, {s.periodStart, s.periodEnd}).rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const data::Row& r = rows[i];
        const bool firstOfInvoice = i == 0 || rows[i - 1][kInvoice] != r[kInvoice];
        if (firstOfInvoice) s.stepGauge();
        if (!r[kLine].isNull()) {
            purchaseLine(s, r);
            s.view.processPendingEvents();
        }
        const bool lastOfInvoice = i + 1 == rows.size() || rows[i + 1][kInvoice] != r[kInvoice];
        if (lastOfInvoice) s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
