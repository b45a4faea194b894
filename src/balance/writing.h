#pragma once

#include "balance/ledger.h"
#include "data/batchinsert.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quenzo::balance {

struct BalanceLine;

// Replaces the store's ledger (ESTDET), its SALDODET rows and its balance
// lines (BSPOES) in one transaction, many rows to a request. Until it
// commits, every other reader sees the store's previous rows, whole; a run
// that stops anywhere before leaves them as they were.
class StoreRows {
public:
    StoreRows(data::Connection& connection, const QString& loja);

    // Deletes the store's ledger and SALDODET rows.
    void clear();
    // The ledger's columns as the server describes them, those of
    // LedgerColumns::names() in their order.
    QList<data::StoredColumn> ledgerColumns();

    // The store's ledger replaced by `rows`, written in their order. Rows
    // the server refuses are left out and come back by index. `written` is
    // told the rows gone through after each request.
    QList<data::BatchInsert::Refusal> writeLedger(const std::vector<LedgerRow>& rows,
                                                  const std::function<void(qsizetype written)>& written);
    // Takes back what writeLedger wrote, for the ledger to be written anew.
    void undoLedger();

    // The rows of the store's balance lines as BSPOES keeps them, every
    // column in the table's order.
    std::vector<data::Row> lineRows(const std::vector<BalanceLine>& lines);
    // The store's balance lines replaced by `rows`; refused rows come back by index.
    QList<data::BatchInsert::Refusal> writeLines(const std::vector<data::Row>& rows);

    void commit() { transaction_.commit(); }

private:
    QList<data::StoredColumn> lineColumns();

    data::Connection& connection_;
    QString loja_;
    data::Transaction transaction_;
    std::optional<data::BatchInsert> ledger_;
    std::optional<data::Savepoint> ledgerStart_;  // before the ledger's rows
    QList<data::StoredColumn> lineColumns_;
};

}  // namespace quenzo::balance
