#pragma once

#include "data/connection.h"
#include "data/storedvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quenzo::data {

// Inserts many rows of a table with few requests: each request is one
// EXECUTE BLOCK carrying a number of rows as bound parameters. On a link
// where every request costs a round trip, rows written one by one cost one
// each; here a few dozen share it.
class BatchInsert {
public:
    // Rows give the values of `columns` in their order, as the table keeps
    // them (see storedValue); at most `rowsPerRequest` rows to a request.
    BatchInsert(Connection& connection, const QString& table, QList<StoredColumn> columns, int rowsPerRequest = 64);
    // The same, but a row whose `matching` columns equal those of a row the
    // table holds replaces that row (UPDATE OR INSERT ... MATCHING): writing
    // the same rows twice leaves the table as writing them once.
    BatchInsert(Connection& connection, const QString& table, QList<StoredColumn> columns, QStringList matching,
                int rowsPerRequest = 64);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // A row the server would not take, by its index in the rows given, and
    // the server's error.
    struct Refusal {
        qsizetype row = 0;
        DbError error;
    };

    // Inserts `rows` in `transaction`. A request the server refuses leaves
    // nothing of itself behind; its rows are then inserted one by one, so
    // that only the rows the server refuses are left out. Those come back
    // in the order of the rows. A lost link throws. `written` is told the
    // number of rows gone through after each request.
    QList<Refusal> insert(Transaction& transaction, const std::vector<Row>& rows,
                          const std::function<void(qsizetype written)>& written = {});

    // Rows that one request carries.
    int rowsPerRequest() const { return rowsPerRequest_; }

private:
    QString rowText(const QStringList& values) const;
    QString blockText(int rows) const;
    Statement& block(int rows);

    Connection& connection_;
    QString table_;
    QList<StoredColumn> columns_;
    QStringList matching_;
    int rowsPerRequest_;
    std::map<int, std::unique_ptr<Statement>> blocks_;  // by the rows they carry
};

}  // namespace quenzo::data
