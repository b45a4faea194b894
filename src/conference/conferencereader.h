#pragma once

#include "balance/periodo.h"
#include "conference/findings.h"

namespace quenzo::balance {
class Reader;
}

namespace quenzo::conference {

// What the last balance run and acquisitions balance of the store stored,
// and the counts of the period's first day, in four queries whatever the
// size of the store: the ledger in the order the balance walks it, the
// balance lines, the acquisitions lines, the counts.
ConferenceInput readConference(balance::Reader& reader, const QString& loja, const balance::StoredPeriod& period);

}  // namespace quenzo::conference
