#pragma once

#include "conference/findings.h"
#include "routines/period.h"
#include "routines/reader.h"

namespace quenzo::conference {

// What the last balance run and acquisitions balance of the store stored,
// and the counts of the period's first day, in four queries whatever the
// size of the store: the ledger in the order the balance walks it, the
// balance lines, the acquisitions lines, the counts.
ConferenceInput readConference(routines::Reader& reader, const QString& loja, const routines::StoredPeriod& period);

}  // namespace quenzo::conference
