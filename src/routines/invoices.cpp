/*
 * Reads the invoices received between two dates, with their purchase lines, in one left-joined
 * query. It then groups the flat rows into one Invoice per NFISCAL row, in order of receipt date.
 */
#include "routines/invoices.h"

#include "routines/reader.h"

namespace quenzo::routines {

namespace {

// An invoice without lines comes once, with empty line columns; rows of
// equal order come as the tables store them.
const QString kInvoiceLines = QStringLiteral(
    "Select N.RDB$DB_KEY, N.DATARECEBIM, N.NOTAFISCAL, N.CODIGOFORNECEDOR, C.RDB$DB_KEY, C.COMPONENTE, C.CODIGO, "
    "C.FORNECEDOR, C.NOTAFISCAL, C.LOTE, C.QUANTIDADE, C.UNIDADE, C.DATA from NFISCAL N "
    "left join COMPRAS C on C.NOTAFISCAL = N.NOTAFISCAL and C.CODIGOFORNECEDOR = N.CODIGOFORNECEDOR "
    "where N.DATARECEBIM between ? and ? order by N.DATARECEBIM, N.RDB$DB_KEY, C.RDB$DB_KEY");
// Indices of the columns in the select's order; they must change whenever the select changes.
enum {
    kInvoice,
    kDataRecebim,
    kInvoiceNumber,
    kSupplierCode,
    kLine,
    kComponente,
    kCodigo,
    kFornecedor,
    kNotaFiscal,
    kLote,
    kQuantidade,
    kUnidade,
    kData
};

}  // namespace

std::vector<Invoice> invoicesReceived(Reader& reader, const QDate& from, const QDate& to) {
    std::vector<Invoice> invoices;
    data::Value invoice;
    for (const data::Row& r : reader.read(kInvoiceLines, {from, to}).rows) {
        // A new invoice starts whenever the invoice's db key changes; ordering by date and then by
        // key keeps each invoice's rows together.
        if (invoices.empty() || r[kInvoice] != invoice) {
            invoice = r[kInvoice];
            invoices.push_back({r[kDataRecebim].toDate(), r[kInvoiceNumber].toString(), r[kSupplierCode].toString(), {}});
        }
        // A null line key marks the left join's row for an invoice without lines.
        if (r[kLine].isNull()) continue;
        invoices.back().lines.push_back({r[kComponente].toString(), r[kCodigo].toString(), r[kFornecedor].toString(),
                                         r[kNotaFiscal].toString(), r[kLote].toString(), r[kUnidade].toString(),
                                         r[kQuantidade], r[kData].toDate()});
    }
    return invoices;
}

}  // namespace quenzo::routines
