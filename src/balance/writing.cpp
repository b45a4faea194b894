#include "balance/writing.h"

#include "balance/phases.h"
#include "data/tables.h"

namespace quenzo::balance {

namespace {

// Every row carries the store's code first.
QList<data::StoredColumn> withStore(const QList<data::StoredColumn>& columns, QStringView table) {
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
    run(connection_, transaction_, QStringLiteral("SAVEPOINT QUENZO_LEDGER"));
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

void StoreRows::undoLedger() { run(connection_, transaction_, QStringLiteral("ROLLBACK TO SAVEPOINT QUENZO_LEDGER")); }

QList<data::BatchInsert::Refusal> StoreRows::writeLines(const std::vector<BalanceLine>& lines) {
    run(connection_, transaction_, QStringLiteral("DELETE FROM BSPOES WHERE LOJA = ?"), {loja_});
    // Texts cut to what the server keeps, as every write of the module.
    const data::TableDef& balanceLines = data::table(u"BSPOES");
    const QList<data::StoredColumn> columns =
        withStore(data::storedColumns(connection_, transaction_, balanceLines, BalanceLine::columnNames()), u"BSPOES");
    std::vector<data::Row> values;
    values.reserve(lines.size());
    for (const BalanceLine& line : lines) {
        data::Row row{loja_};
        for (int i = 0; i < line.values.size(); ++i) row.push_back(data::storedValue(columns[i + 1], line.values[i]));
        values.push_back(std::move(row));
    }
    return data::BatchInsert(connection_, QStringLiteral("BSPOES"), columns).insert(transaction_, values);
}

}  // namespace quenzo::balance
