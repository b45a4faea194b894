#pragma once

#include "reports/datasource.h"

#include <memory>
#include <vector>

namespace quenzo::data {
class SuiteData;
class WorkAreaData;
}  // namespace quenzo::data

namespace quenzo::routines {

// The data connections the layout files name ("rvdsDadosGer", "rvdsBSPOES",
// ...), each over the result set of the data modules a routine leaves open
// for its forms. The engine pages over them as they stand at each run.
class LayoutConnections {
public:
    LayoutConnections(data::SuiteData& dm, data::WorkAreaData& dm2);
    LayoutConnections(const LayoutConnections&) = delete;
    LayoutConnections& operator=(const LayoutConnections&) = delete;
    ~LayoutConnections();

    const reports::DataConnections& connections() const { return connections_; }

private:
    std::vector<std::unique_ptr<reports::ResultSetSource>> sources_;
    reports::DataConnections connections_;
};

}  // namespace quenzo::routines
