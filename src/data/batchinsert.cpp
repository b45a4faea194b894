/*
 * Builds and caches prepared statements that write several rows per request: a plain INSERT (or
 * UPDATE OR INSERT ... MATCHING) for one row, or an EXECUTE BLOCK with one parameter per column
 * per row. The constructor fixes rowsPerRequest_ so that a full block fits the text limit.
 * insert() then cuts the rows into chunks of that size, binds their values row by row and, when a
 * chunk is refused, replays its rows one at a time. Statements are kept in blocks_ by row count,
 * so each size is prepared once and reused across insert calls.
 */
#include "data/batchinsert.h"

#include <QStringList>

#include <algorithm>

namespace quenzo::data {

namespace {

// The server's limits on one statement: its text, and the tables one
// statement may name (each INSERT names its table once more).
constexpr qsizetype kMaxText = 60000;
constexpr int kMaxInserts = 250;

QString declaredType(const StoredColumn& c) {
    using T = ColumnDef::Type;
    switch (c.type) {
    case T::Text:
    // The width is at least 1, so a zero or negative width still declares a VARCHAR.
    case T::Char: return QStringLiteral("VARCHAR(%1)").arg(std::max(c.width, 1));
    case T::Integer: return QStringLiteral("BIGINT");
    // A precision outside 1..18 falls back to 18; the scale is passed as given.
    case T::Decimal: return QStringLiteral("NUMERIC(%1,%2)").arg(c.digits > 0 && c.digits <= 18 ? c.digits : 18).arg(c.scale);
    case T::Double: return QStringLiteral("DOUBLE PRECISION");
    case T::Date: return QStringLiteral("DATE");
    case T::Time: return QStringLiteral("TIME");
    case T::Timestamp: return QStringLiteral("TIMESTAMP");
    case T::Blob: return QStringLiteral("BLOB SUB_TYPE TEXT");
    }
    // Reached only for a type value outside the cases listed.
    return QStringLiteral("VARCHAR(1)");
}

}  // namespace

BatchInsert::BatchInsert(Connection& connection, const QString& table, QList<StoredColumn> columns, int rowsPerRequest)
    : BatchInsert(connection, table, std::move(columns), QStringList(), rowsPerRequest) {}

BatchInsert::BatchInsert(Connection& connection, const QString& table, QList<StoredColumn> columns, QStringList matching,
                         int rowsPerRequest)
    : connection_(connection), table_(table), columns_(std::move(columns)), matching_(std::move(matching)),
      rowsPerRequest_(std::clamp(rowsPerRequest, 1, kMaxInserts)) {
    while (rowsPerRequest_ > 1 && blockText(rowsPerRequest_).size() > kMaxText) --rowsPerRequest_;
}

BatchInsert::~BatchInsert() = default;

// INSERT INTO T (A, ...) VALUES (v, ...), or UPDATE OR INSERT ... MATCHING (K, ...)
QString BatchInsert::rowText(const QStringList& values) const {
    QStringList names;
    for (const StoredColumn& c : columns_) names << c.name;
    QString text = (matching_.isEmpty() ? QStringLiteral("INSERT INTO ") : QStringLiteral("UPDATE OR INSERT INTO ")) + table_ +
                   QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + values.join(u',') + u')';
    if (!matching_.isEmpty()) text += QStringLiteral(" MATCHING (") + matching_.join(u',') + u')';
    return text;
}

// EXECUTE BLOCK (p0 VARCHAR(14) = ?, ...) AS BEGIN INSERT INTO T (A, ...) VALUES (:p0, ...); ... END
QString BatchInsert::blockText(int rows) const {
    QStringList params;
    QString body;
    int p = 0;
    for (int r = 0; r < rows; ++r) {
        QStringList marks;
        for (const StoredColumn& c : columns_) {
            // Parameters are numbered across the whole block, so with 3 columns the second column
            // of row 1 is p4.
            params << QStringLiteral("p%1 %2=?").arg(p).arg(declaredType(c));
            marks << QStringLiteral(":p%1").arg(p++);
        }
        body += rowText(marks) + QStringLiteral(";\n");
    }
    return QStringLiteral("EXECUTE BLOCK (") + params.join(u',') + QStringLiteral(") AS BEGIN\n") + body + QStringLiteral("END");
}

Statement& BatchInsert::block(int rows) {
    // operator[] creates an empty slot the first time a row count is asked for.
    std::unique_ptr<Statement>& slot = blocks_[rows];
    // One row needs no block.
    if (!slot) slot = std::make_unique<Statement>(connection_, rows == 1 ? rowText(QStringList(columns_.size(), QStringLiteral("?"))) : blockText(rows));
    return *slot;
}

QList<BatchInsert::Refusal> BatchInsert::insert(Transaction& transaction, const std::vector<Row>& rows,
                                                const std::function<void(qsizetype)>& written) {
    QList<Refusal> refused;
    const qsizetype count = qsizetype(rows.size());
    for (qsizetype first = 0; first < count; first += rowsPerRequest_) {
        // The last chunk carries the remainder: 150 rows at 64 per request go as 64, 64 and 22.
        const int n = int(std::min<qsizetype>(rowsPerRequest_, count - first));
        QList<Value> params;
        params.reserve(n * columns_.size());
        for (qsizetype r = first; r < first + n; ++r)
            for (const Value& v : rows[size_t(r)]) params << v;
        try {
            block(n).run(transaction, params);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const DbError& e) {
            if (n == 1) {
                // The refusal records the row's index within all the rows given, not within the
                // chunk.
                refused.append({first, e});
            } else {
                // A refused statement leaves nothing behind: each row again on its own.
                Statement& single = block(1);
                for (qsizetype r = first; r < first + n; ++r) {
                    try {
                        single.run(transaction, QList<Value>(rows[size_t(r)].begin(), rows[size_t(r)].end()));
                    } catch (const ConnectionLost&) {
                        throw;
                    } catch (const DbError& each) {
                        refused.append({r, each});
                    }
                }
            }
        }
        // After every chunk, written is told the number of rows handled so far, refused rows
        // included.
        if (written) written(first + n);
    }
    return refused;
}

}  // namespace quenzo::data
