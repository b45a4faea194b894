#pragma once

#include "routines/invoices.h"
#include "balance/ledger.h"
#include "routines/lookups.h"
#include "balance/reading.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <vector>

namespace quenzo::balance {

class RunState;
}  // namespace quenzo::balance

namespace quenzo::platform {
class RoutineView;
}

namespace quenzo::balance {

// The phases that build the store's ledger and its balance lines, in the
// order the run takes them. They work on plain data in memory; nothing of
// theirs reaches the database until the run writes it at once.

// Exit rows for the controlled components of the formulas, and the
// controlled items, of the laboratory's orders of the period; the orders'
// details are read as the walk reaches them.
void exitsFromOrders(RunState& s, OrdersOfPeriod& orders);
// The exit rows of one order of the laboratory.
void exitsFromOrder(RunState& s, const Order& order);

// Entry rows for the controlled lines of the invoices received in the period.
void entriesFromPurchases(RunState& s, const std::vector<Invoice>& invoices);

// Loss rows for the controlled losses of the store's laboratory.
void losses(RunState& s, const std::vector<Loss>& losses);

// The ledger anchored on the stock count of the period start: the
// movements with the counted quantity as the opening balance of a counted
// product's rows (0 for products not counted), and an initial-balance row
// for each counted product without movements.
std::vector<LedgerRow> openingBalances(RunState& s, const QList<StockCount>& atStart);

// A count adjustment row, dated the day before, for every positive count of
// a controlled product after the period start up to its end.
void countAdjustments(RunState& s, std::vector<LedgerRow>& ledger, const QList<StockCount>& during, int countsAtStart);

// The balance before and after every ledger row, product by product in the
// ledger's order, restarted from each count.
void dailyBalances(RunState& s, std::vector<LedgerRow>& ledger);

// The product behind a count, from the register by its code; a code the
// register lacks is a miss under the code, which is all a count holds.
std::optional<Component> productOf(RunState& s, const QString& code);
// The names each product code carries in the ledger, in the ledger's order.
QHash<QString, QStringList> namesByCode(const std::vector<LedgerRow>& ledger);

// Reads every input the ledger of the store's period needs (the look-ups,
// orders, purchases and losses) and makes its movements; returns the counts.
StockCounts movementsOfPeriod(RunState& s, Reader& reader);

// The three above: the whole ledger from the movements and the counts.
std::vector<LedgerRow> ledgerOf(RunState& s, const StockCounts& counts);

// The missing descriptions and the ledger rows that could not be written,
// on the consistency panel.
void showMissingDescriptions(RunState& s);

// The substances the form leaves out, each once in ledger order, for the
// consistency panel.
class LeftOut {
public:
    void add(const QString& name, const QString& why);
    // Shown with the panel: the pharmacist must see what the form does not hold.
    void show(platform::RoutineView& view) const;

private:
    QSet<QString> names_;
    QStringList lines_;
};

// One balance line (BSPOES but for LOJA), its values as the table keeps them.
struct BalanceLine {
    QString substance;          // the substance, as messages name it
    QList<data::Value> values;  // DCB, COMPONENTE, UNIDADE, then the seven quantities, in the order of columnNames()
    static QStringList columnNames();
};

// The store's balance lines, one per controlled substance of the ledger; a
// line that cannot be made is told to the user and left out.
std::vector<BalanceLine> balanceLines(RunState& s, const std::vector<LedgerRow>& ledger, LeftOut& leftOut);

// Descriptions the register holds under several codes, on the consistency panel.
void showAmbiguities(RunState& s);

}  // namespace quenzo::balance
