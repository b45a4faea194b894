#pragma once

namespace quenzo::balance {

class RunState;

// The steps of the balance run, in the order the run takes them. Each
// reads and leaves what it shares with the others in the run's state.

// Takes the store's lock, reads the establishment record and the period,
// clears the store's ledger and opens it for appending, counts the orders
// and invoices for the gauge. Throws when another run of the store holds
// the lock, the ledger cannot be cleared or opened, or no period is set or
// it ends before it starts.
void prologue(RunState& s);

// Exit rows for the controlled components of the formulas, and the
// controlled items, of the laboratory's orders of the period.
void exitsFromOrders(RunState& s);

// Entry rows for the controlled lines of the invoices received in the period.
void entriesFromPurchases(RunState& s);

// Loss rows for the controlled losses of the store's laboratory; then closes
// the first half of the run.
void losses(RunState& s);

// Clears the store's SALDODET rows and anchors the ledger on the stock
// count of the period start: its rows get the counted quantity as their
// opening balance, counted products without rows an initial-balance row.
// Leaves the store's ledger open in walking order.
void openingBalances(RunState& s);

// A count adjustment row, dated the day before, for every positive count of
// a controlled product after the period start up to its end.
void countAdjustments(RunState& s);

// The balance before and after every ledger row, product by product in date
// order, restarted from each count.
void dailyBalances(RunState& s);

// The missing descriptions and the ledger rows that could not be written,
// on the consistency panel.
void showMissingDescriptions(RunState& s);

// The store's balance lines, one per controlled substance of the ledger
// (those the form leaves out, and descriptions the register holds under
// several codes, listed on the consistency panel), the balance report of
// the year or the quarter, and the end of the run.
void balanceLines(RunState& s);

}  // namespace quenzo::balance
