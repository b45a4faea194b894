#pragma once

#include "data/storedvalue.h"
#include "data/value.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace quenzo::balance {

// The ESTDET columns the balance run fills, in the order it writes them.
enum class Col {
    Codigo,
    Componente,
    Unidade,
    Grupo,
    FormaFarma,
    Data,
    Historico,
    EntradaSaida,
    Qde,
    SaldoAnterior,
    SaldoFinal,
    QdeEntrada,
    QdeSaida,
    QdePerda,
    Fornecedor,
    Lote,
};
inline constexpr int kLedgerColumns = 16;

// One row of the store's ledger (ESTDET but for LOJA), its values as the
// table keeps them: NULL where the run sets nothing, texts cut to their
// columns, numbers with the columns' six decimals. Every figure a walk
// reads back is the one the table would give back.
struct LedgerRow {
    std::array<data::Value, kLedgerColumns> values;
    QString origin;    // the kind of movement, in words, for the consistency panel
    int sequence = 0;  // made the n-th in the run: the row's place among rows equal in the ledger's order

    const data::Value& operator[](Col c) const { return values[size_t(c)]; }
    QString text(Col c) const { return (*this)[c].toString(); }
    double number(Col c) const { return (*this)[c].toDouble(); }  // an empty value reads as 0
    QDate date() const { return (*this)[Col::Data].toDate(); }
    // "MORFINA em 02/02/2024 (NF: NF2 Lote: L1 (FORN))": the row as a message names it.
    QString named() const;
};

// What ESTDET holds: its columns' widths as the server describes them, and
// the digits of its quantities.
class LedgerColumns {
public:
    // As the module describes the table.
    LedgerColumns();
    // `columns`: those of names(), in their order.
    explicit LedgerColumns(QList<data::StoredColumn> columns) : columns_(std::move(columns)) {}

    // The column names, in the order of Col.
    static QStringList names();
    const QList<data::StoredColumn>& columns() const { return columns_; }

    // Sets a column as ESTDET keeps it. A number the column cannot hold
    // throws ConversionError and leaves the row as it was.
    void set(LedgerRow& row, Col column, const data::Value& value) const;

private:
    QList<data::StoredColumn> columns_;
};

// Whether two ledger names are one product's: the server, which orders the
// ledger, takes names that differ only by trailing blanks as equal, so "X"
// and "X " come interleaved by date.
bool sameProduct(QStringView a, QStringView b);
// A product's name as a key: without its trailing blanks.
QString productKey(QString name);

// The order in which the ledger is walked and read: by name and date; a
// day's opening balance before its movements and a stock-count adjustment
// after them, a count taken on a day being the stock at the end of the day
// before; the day's movements by kind, history and quantity, so that every
// run gives the same running balances whatever order its inputs came in.
// Names and texts compare as the server compares them; rows equal in all of
// that keep the order they were made in, which is the order they are
// written in and so the order the server keeps them in.
std::vector<size_t> ledgerOrder(const std::vector<LedgerRow>& rows);

// The same order for reading the ledger back: the terms after "order by"
// of a query on ESTDET (the row identity last).
QString ledgerOrderBy();

}  // namespace quenzo::balance
