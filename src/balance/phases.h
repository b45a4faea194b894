#pragma once

namespace quenzo::balance {

class RunState;

// The steps of the balance run, in the order the run takes them. Each
// reads and leaves what it shares with the others in the run's state.

// Reads the establishment record and the period, clears the store's ledger
// and opens it for appending, counts the orders and invoices for the gauge.
// Throws when the ledger cannot be cleared or opened, or no period is set.
void prologue(RunState& s);

// Exit rows for the controlled components of the formulas, and the
// controlled items, of the laboratory's orders of the period.
void exitsFromOrders(RunState& s);

// Entry rows for the controlled lines of the invoices received in the period.
void entriesFromPurchases(RunState& s);

// Loss rows for the controlled losses of the store's laboratory; then closes
// the first half of the run.
void losses(RunState& s);

// The missing descriptions and the ledger rows that could not be written,
// on the consistency panel.
void showMissingDescriptions(RunState& s);

}  // namespace quenzo::balance
