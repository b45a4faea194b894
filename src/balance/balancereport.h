#pragma once

#include "routines/routinecontext.h"

namespace quenzo::balance {

class RunState;

// The balance report of the year or the quarter over the store's lines as
// written, or a message when there are none; then the end of the run.
void balanceReport(RunState& s, RoutineContext& ctx);

}  // namespace quenzo::balance
