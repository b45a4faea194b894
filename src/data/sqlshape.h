#pragma once

#include <QString>

namespace quenzo::data {

// The parts of a "Select ... from TABLE ..." text that a result set needs:
// the table it reads and where the select list and the ORDER BY stand, so
// that it can ask for each row's identity and give ties one order.
struct SqlShape {
    QString text;
    QString table;             // first table after the top-level FROM
    qsizetype selectEnd = -1;  // just after SELECT (and FIRST n / SKIP n)
    qsizetype fromPos = -1;    // the top-level FROM keyword
    bool orderBy = false;
    bool simple = false;  // one table, no grouping, joins or unions

    static SqlShape of(const QString& sql);
    bool isPlainSelect() const { return simple; }

    // The text with the row identity added as the last selected column and
    // as the last term of the ORDER BY, which is added when the query has
    // none: rows equal in the query's own order then come back in the same
    // order on every read, so that a re-read that keeps the current row by
    // its position keeps the same row.
    QString withRowIdentity() const;
};

}  // namespace quenzo::data
