/*
 * Writes one store's balance results inside a single transaction held from construction to commit.
 * The ledger goes through a BatchInsert built once from the server's description of the ledger
 * columns, with LOJA put ahead of them. A savepoint taken at the first writeLedger lets undoLedger
 * take the ledger rows back, so undoLedger needs a writeLedger before it. The balance lines'
 * columns are read once and kept.
 */
#include "balance/writing.h"

#include "balance/phases.h"
#include "data/tables.h"

namespace quenzo::balance {

namespace {

// Every row carries the store's code first.
QList<data::StoredColumn> withStore(const QList<data::StoredColumn>& columns, QStringView table) {
    // LOJA comes first, matching the rows that writeLedger and lineRows build with the store code
    // at the start.
    return data::storedColumns(data::table(table), {QStringLiteral("LOJA")}) + columns;
}

void run(data::Connection& connection, data::Transaction& t, const QString& sql, const QList<data::Value>& params = {}) {
    data::Statement(connection, sql).execute(t, params);
}

}  // namespace

StoreRows::StoreRows(data::Connection& connection, const QString& loja) : connection_(connection), loja_(loja), transaction_(connection) {}

QList<data::StoredColumn> StoreRows::ledgerColumns() {
    const QList<data::StoredColumn> columns =
        data::storedColumns(connection_, transaction_, data::table(u"ESTDET"), LedgerColumns::names());
    ledger_.emplace(connection_, QStringLiteral("ESTDET"), withStore(columns, u"ESTDET"));
    return columns;
}

void StoreRows::clear() {
    run(connection_, transaction_, QStringLiteral("Delete from ESTDET where LOJA = ?"), {loja_});
    run(connection_, transaction_, QStringLiteral("Delete from SALDODET where LOJA = ?"), {loja_});
}

QList<data::BatchInsert::Refusal> StoreRows::writeLedger(const std::vector<LedgerRow>& rows,
                                                         const std::function<void(qsizetype)>& written) {
    // The savepoint is set only on the first call, so undoLedger returns to before the first
    // ledger rows even after several writes.
    if (!ledgerStart_) ledgerStart_.emplace(transaction_);
    std::vector<data::Row> values;
    values.reserve(rows.size());
    for (const LedgerRow& r : rows) {
        data::Row row{loja_};
        row.insert(row.end(), r.values.begin(), r.values.end());
        values.push_back(std::move(row));
    }
    if (!ledger_) ledgerColumns();
    return ledger_->insert(transaction_, values, written);
}

void StoreRows::undoLedger() { ledgerStart_->rollBack(); }

// Texts cut to what the server keeps, as every write of the module.
QList<data::StoredColumn> StoreRows::lineColumns() {
    if (lineColumns_.isEmpty())
        lineColumns_ = withStore(data::storedColumns(connection_, transaction_, data::table(u"BSPOES"), BalanceLine::columnNames()), u"BSPOES");
    return lineColumns_;
}

std::vector<data::Row> StoreRows::lineRows(const std::vector<BalanceLine>& lines) {
    const QList<data::StoredColumn> columns = lineColumns();
    std::vector<data::Row> rows;
    rows.reserve(lines.size());
    for (const BalanceLine& line : lines) {
        data::Row row{loja_};
        // columns[0] is LOJA, hence i + 1: each value is converted to its own column's stored
        // form.
        for (int i = 0; i < line.values.size(); ++i) row.push_back(data::storedValue(columns[i + 1], line.values[i]));
        rows.push_back(std::move(row));
    }
    return rows;
}

QList<data::BatchInsert::Refusal> StoreRows::writeLines(const std::vector<data::Row>& rows) {
    // The old lines are deleted in the same transaction as the insert, so others see them until
    // commit.
    run(connection_, transaction_, QStringLiteral("DELETE FROM BSPOES WHERE LOJA = ?"), {loja_});
    return data::BatchInsert(connection_, QStringLiteral("BSPOES"), lineColumns()).insert(transaction_, rows);
}

}  // namespace quenzo::balance
