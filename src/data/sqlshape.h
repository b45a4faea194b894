#pragma once

#include "data/tables.h"

#include <QString>

namespace quenzo::data {

// The parts of a "Select ... from TABLE ..." text that a result set needs:
// the table it reads, and where the select list and the ORDER BY end, so
// that it can ask for each row's identity and make ties come back in one order.
struct SqlShape {
    QString text;
    QString table;             // first table after the top-level FROM
    qsizetype selectEnd = -1;  // just after SELECT (and FIRST n)
    qsizetype fromPos = -1;    // the top-level FROM keyword
    bool orderBy = false;
    bool simple = false;       // one table, no grouping, joins or unions

    static SqlShape of(const QString& sql);
    bool isPlainSelect() const { return simple; }

    // The text with the row identity added as the last selected column (when
    // asked) and `tieOrder` appended to an existing ORDER BY.
    QString withRowIdentity(bool addIdentity, const QString& tieOrder) const;
};

// Extra ORDER BY terms that give rows equal in the query's own order a fixed
// order: a result set re-read after a post keeps its current row by position,
// which only means the same row when ties come back in the same order.
QString tieOrder(const TableDef& table);

}  // namespace quenzo::data
