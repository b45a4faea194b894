#pragma once

#include "routines/routinecontext.h"

namespace quenzo::balance {

// The views of what the last balance run of the store stored; neither
// writes to the database.

// The store's balance lines on the annual form when its establishment
// record says exactly "Anual", on the quarterly form otherwise; without
// lines, a message instead.
void viewBalance(RoutineContext& ctx);

// The store's ledger by substance and date, behind the waiting notice
// while it is read.
void viewLedger(RoutineContext& ctx);

}  // namespace quenzo::balance
