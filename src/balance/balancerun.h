#pragma once

#include "routines/routinecontext.h"

namespace quenzo::balance {

// The balance run: rebuilds the store's ledger for the period stored in
// PERIODO, writes its balance lines and runs the balance report.
void runBalance(RoutineContext& ctx);

}  // namespace quenzo::balance
