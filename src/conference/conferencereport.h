#pragma once

#include "conference/findings.h"
#include "routines/establishmentrecord.h"
#include "routines/routinecontext.h"

#include <optional>

namespace quenzo::conference {

// The conference's form: the findings kind by kind and a chart of the
// running balance of every substance they name, under the store's
// establishment record.
void printConference(RoutineContext& ctx, const std::optional<routines::EstablishmentRecord>& record, const ConferenceInput& input,
                     const Findings& findings);

}  // namespace quenzo::conference
