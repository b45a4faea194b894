#pragma once

#include "data/value.h"

#include <QDate>
#include <QString>

#include <vector>

namespace quenzo::routines {

class Reader;

// A purchase line as the balances read it, texts as stored.
struct PurchaseLine {
    QString substance;  // COMPONENTE, the description the purchase gives
    QString code;       // CODIGO, the register code
    QString supplier;
    QString invoiceNumber;
    QString batch;
    QString unit;
    data::Value quantity;  // QUANTIDADE as stored, exact
    QDate date;            // DATA, the invoice's date on the line
};

// An invoice and its purchase lines: those of the same invoice number and
// supplier code, as the invoice's own reload finds them.
struct Invoice {
    QDate receivedOn;
    QString invoiceNumber;
    QString supplierCode;
    std::vector<PurchaseLine> lines;
};

// Every invoice received from `from` to `to`, in receipt-date order. No
// store, laboratory or operation is tested: the substance balance and the
// acquisitions balance both list what this gives, so the entries of the one
// are the purchases of the other. One query.
std::vector<Invoice> invoicesReceived(Reader& reader, const QDate& from, const QDate& to);

}  // namespace quenzo::routines
