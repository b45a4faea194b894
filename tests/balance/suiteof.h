#pragma once

#include "support/testdb.h"

namespace quenzo::test {

// A suite database whose default character set is `charset`: "WIN1252" as
// sql/suite.sql is meant to run, "NONE" as the suite's old databases are.
TestDatabase suiteOf(const QString& charset, const Fill& fill = {});

}  // namespace quenzo::test
