#include "sngpc/books.h"

#include "routines/invoices.h"
#include "routines/reader.h"

namespace quenzo::sngpc {

namespace {

// The controlled lines of an invoice, found in the register by code as the
// ledger's entries are; none when the invoice has none.
std::optional<Entry> entryOf(Books& books, const routines::Invoice& invoice) {
    Entry e;
    const QString supplierCnpj = books.suppliers.cnpjOfCode(invoice.supplierCode);
    for (const routines::PurchaseLine& line : invoice.lines) {
        const std::optional<routines::Component> reg = books.lookups.byCode(line.code);
        if (!reg || !reg->controlled()) continue;
        if (e.lines.empty()) {
            e.source = {Source::Kind::Purchase, {}, 0, 0, invoice.invoiceNumber, line.supplier.trimmed(), {}, invoice.receivedOn};
            e.invoice = {invoice.invoiceNumber, InvoiceOperation::Purchase, line.date, supplierCnpj, books.cnpj};
        }
        const Quantity q = quantityIn(line.quantity.toDecimal(5), line.unit.left(4), books.conversions());
        e.lines.push_back({TherapeuticClass::SpecialControl, {reg->dcb, line.batch.trimmed(), supplierCnpj}, q, reg->substance});
    }
    if (e.lines.empty()) return std::nullopt;
    e.received = invoice.receivedOn;
    return e;
}

}  // namespace

// The invoices the ledger's entries come from, received in the range.
std::vector<Entry> readEntries(routines::Reader& reader, Books& books, const QDate& from, const QDate& to) {
    std::vector<Entry> entries;
    for (const routines::Invoice& invoice : routines::invoicesReceived(reader, from, to))
        if (std::optional<Entry> e = entryOf(books, invoice)) entries.push_back(std::move(*e));
    return entries;
}

}  // namespace quenzo::sngpc
