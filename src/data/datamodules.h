#pragma once

#include "data/connection.h"
#include "data/resultset.h"

namespace quenzo::data {

// The main connection to the suite database and every result set on it,
// with their rules. `loja` is the run's store code, read each time a
// new row is started.
class SuiteData {
public:
    explicit SuiteData(const QString& loja);
    SuiteData(const SuiteData&) = delete;
    SuiteData& operator=(const SuiteData&) = delete;

    Connection connection;

    ResultSet ledger, balanceLines, establishment, stations, users, acquisitionLines, observations;

    // Read-only queries, and the cache over the acquisitions that reports read.
    ResultSet acquisitionsQuery, establishmentQuery;
    ResultSet acquisitionsCache;

private:
    const QString& loja_;
};

// The work-area connection of the station and the reporting period on it.
class WorkAreaData {
public:
    WorkAreaData();
    WorkAreaData(const WorkAreaData&) = delete;
    WorkAreaData& operator=(const WorkAreaData&) = delete;

    Connection connection;
    ResultSet period;
};

// Opens `establishment` (the result set, or a plain query over DADOSGER) on the
// establishment record of the store `loja`, its one row or none. It is
// closed first: a change not yet posted is dropped.
void openEstablishmentRecord(ResultSet& establishment, const QString& loja);

}  // namespace quenzo::data
