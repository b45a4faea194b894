#pragma once

#include "data/tables.h"

#include <QString>
#include <QStringList>

namespace quenzo::data {

// The parts of a "Select ... from TABLE ..." text that a result set needs:
// the table it reads, where the select list, the condition and the ORDER BY
// stand, so that it can ask for each row's identity, give ties one order and
// tell whether a row it wrote still belongs to the query and where it sorts.
struct SqlShape {
    QString text;
    QString table;             // first table after the top-level FROM
    qsizetype selectEnd = -1;  // just after SELECT (and FIRST n / SKIP n)
    qsizetype fromPos = -1;    // the top-level FROM keyword
    qsizetype conditionBegin = -1, conditionEnd = -1;  // the text after WHERE
    qsizetype orderBegin = -1;  // just after ORDER BY
    bool orderBy = false;
    bool simple = false;   // one table, no grouping, joins or unions
    bool limited = false;  // FIRST, SKIP or ROWS: rows past the limit are left out

    static SqlShape of(const QString& sql);
    bool isPlainSelect() const { return simple; }

    // The condition after WHERE, empty when there is none.
    QString condition() const;
    // The ORDER BY terms as written, split at their top-level commas.
    QStringList orderTerms() const;
    // Upper-cased names used in the condition and the ORDER BY, outside
    // literals: the columns whose change may move a row or take it out.
    QStringList namesInConditionAndOrder() const;

    // The text with the row identity added as the last selected column (when
    // asked) and `tieOrder` appended to the ORDER BY, which is added when the
    // query has none.
    QString withRowIdentity(bool addIdentity, const QString& tieOrder) const;
};

// Extra ORDER BY terms that give rows equal in the query's own order a fixed
// order: the rows of a table with a defined order are placed among the
// cached rows without reading the query again, and a re-read keeps the
// current row by position, which only means the same row when ties come back
// in the same order. `ordered`: the query has an ORDER BY of its own.
QString tieOrder(const TableDef& table, bool ordered);

// The rank the ledger's tie order gives a row by its ENTRADASAIDA: opening
// balances (no kind) before the day's movements, stock-count adjustments
// ("Z") after them.
int ledgerKindRank(const QString& entradaSaida);

}  // namespace quenzo::data
