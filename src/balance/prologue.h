#pragma once

#include "balance/reading.h"
#include "routines/storelock.h"
#include "routines/routinecontext.h"

#include <QString>

#include <optional>

namespace quenzo::balance {

class RunState;

// Said last when the run stops before it has changed anything.
extern const QString kRunStopped;

// Takes the store's lock, reads the establishment record and the period.
// Throws when another run of the store holds the lock, or no period is set
// or it ends before it starts.
void prologue(RunState& s, RoutineContext& ctx, std::optional<routines::StoreLock>& lock);

// Heads the consistency panel and shows the progress of the first phases,
// the orders and invoices of the period counted for its gauge.
void startGauge(RunState& s, Reader& reader);

}  // namespace quenzo::balance
