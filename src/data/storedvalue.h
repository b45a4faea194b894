#pragma once

#include "data/connection.h"
#include "data/tables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quenzo::data {

// A column as its table keeps values: the kind, the width of a text (a CHAR
// padded to it), the decimals of a number and the digits it holds.
struct StoredColumn {
    QString name;
    ColumnDef::Type type = ColumnDef::Type::Text;
    int width = 0;   // characters of a text; 0 when not known
    int scale = 0;   // decimals of a decimal
    int digits = 0;  // digits of a decimal, its decimals included; 0 when not known
    bool fixedWidth = false;
};

// The value as the column will give it back: a text in Windows-1252, the
// character set of both of the module's connections, cut to the column's
// width and, for a CHAR, padded with blanks; a number with the column's
// decimals. A number beyond the column's digits throws ConversionError naming
// the column: written, it would fail, or worse, come back as another number.
Value storedValue(const StoredColumn& column, const Value& value);

// `columns` of `table` as the module describes them, in that order.
QList<StoredColumn> storedColumns(const TableDef& table, const QStringList& columns);

// The same with the widths of texts as the server describes them, in
// `transaction`: a suite's database may keep a text narrower or wider than
// the module's description, and the module cuts texts to what it keeps.
QList<StoredColumn> storedColumns(Connection& connection, Transaction& transaction, const TableDef& table, const QStringList& columns);

}  // namespace quenzo::data
