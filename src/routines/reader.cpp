#include "routines/reader.h"

namespace quenzo::routines {

data::Transaction& Reader::transaction() {
    if (!transaction_) transaction_.emplace(connection_);
    return *transaction_;
}

data::ResultRows Reader::read(data::Statement& statement, const QList<data::Value>& params) {
    return statement.query(transaction(), params);
}

data::ResultRows Reader::read(const QString& sql, const QList<data::Value>& params) {
    data::Statement statement(connection_, sql);
    return read(statement, params);
}


}  // namespace quenzo::routines
