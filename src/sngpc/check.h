#pragma once

#include "sngpc/document.h"

#include <QString>

#include <tuple>
#include <map>
#include <vector>

namespace quenzo::sngpc {

// Something to correct in the suite before a file can be written: where it
// is, what is wrong and what to do.
struct Finding {
    Source source;
    QString problem;
    QString fix;

    // "Pedido 01.1234 de 05/02/2026, fórmula 1: receita sem número de
    // notificação (lista B1) — informe NUMERONOTIFICACAO na fórmula"
    QString text() const;
};

// The stock the authority keeps of each lot, from the inventory and every
// file accepted after it, in the file's unit.
struct LotKey {
    QString dcb, lot, supplierCnpj;  // as the files write them
    bool operator<(const LotKey& o) const { return std::tie(dcb, lot, supplierCnpj) < std::tie(o.dcb, o.lot, o.supplierCnpj); }
};
LotKey lotKey(const LotRef& lot);
struct LotStock {
    data::Decimal amount;  // six decimals
    Unit unit = Unit::Gram;
};
using Stock = std::map<LotKey, LotStock>;

Stock stockOf(const InventoryFile& inventory);
// The stock after a window's movements: its entries added and its exits
// taken away, day by day, a day's entries before its exits.
void applyMovements(Stock& stock, const MovementFile& file);

// What keeps a window's file from being written or accepted: identifiers
// (CNPJ and CPF check digits, DCB of 5 digits, lots and their suppliers),
// the code lists (prescription and its notification number, council, UF,
// document, issuer, use, loss reason, units), the schema's ranges and
// lengths, the window itself, and every exit larger than its lot's stock
// at that moment, from the stock at the window's start. In the file's
// order: the header, entries, sales, transfers, losses, then the stock.
std::vector<Finding> checkWindow(const MovementFile& file, const Stock& atStart);
// The same for an inventory: its header, each lot, and lots given twice.
std::vector<Finding> checkInventory(const InventoryFile& inventory);

}  // namespace quenzo::sngpc
