#pragma once

#include "data/connection.h"
#include "data/value.h"

#include <QList>
#include <QString>

#include <optional>

namespace quenzo::routines {

// The reads of one routine, all in one read-committed transaction: each
// query sees what is committed when it runs, as in a transaction of its
// own, without a commit (a round trip) each.
class Reader {
public:
    explicit Reader(data::Connection& connection) : connection_(connection) {}

    data::Connection& connection() { return connection_; }
    data::Transaction& transaction();

    data::ResultRows read(data::Statement& statement, const QList<data::Value>& params = {});
    // A query run once.
    data::ResultRows read(const QString& sql, const QList<data::Value>& params = {});

private:
    data::Connection& connection_;
    std::optional<data::Transaction> transaction_;
};

}  // namespace quenzo::routines
