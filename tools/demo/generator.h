#pragma once

#include "options.h"
#include "pharmacy.h"

#include "data/connection.h"

#include <QStringList>

namespace quenzo::demo {

struct DemoReport {
    Pharmacy pharmacy;     // what was written, for the figures
    QStringList summary;   // lines for the user, in Portuguese
    QStringList warnings;  // shared rows left as they were although they differ
    double seconds = 0;
};

// The connection the module's main connection would make to `database`.
data::ConnectionParams connectionParams(const QString& database, const QString& charset = {});

// Fills the suite database with the store's demo pharmacy in one
// transaction, replacing what an earlier run wrote for the store, and puts
// the quarter in PERIODO of the work area when one is given. Rows of other
// stores are never touched. Throws quenzo::Error with a message for the user
// when the options are wrong or the store holds data this program did not
// write; nothing is written then.
DemoReport generateDemo(const DemoOptions& options);

}  // namespace quenzo::demo
