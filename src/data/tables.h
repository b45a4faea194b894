#pragma once

#include "data/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quenzo::data {

enum class Database { Suite, WorkArea };

enum ColumnFlag { kKey = 1, kRequired = 2 };

struct ColumnDef {
    enum class Type { Text, Char, Integer, Decimal, Double, Date, Time, Timestamp, Blob };
    const char* name;
    Type type;
    int width = 0;  // characters of a text, digits of a decimal
    int scale = 0;  // decimals of a decimal
    int flags = 0;

    QString columnName() const { return QString::fromLatin1(name); }
    bool isKey() const { return flags & kKey; }
    bool isRequired() const { return flags & kRequired; }
};

// A table as the module sees it: its columns in the order every query selects
// them. `cachedColumns` of them are kept by the table's result set (fewer than
// all for COMPRAS and ITENS).
struct TableDef {
    QString name;
    Database database;
    QList<ColumnDef> columns;
    int cachedColumns = 0;

    // "COL1, COL2, ..." of every listed column, for "Select {list} from {table}".
    QString columnList() const;
    QStringList columnNames() const;
    int indexOf(QStringView column) const;  // -1 when the table has no such column
    bool hasKey() const;
};

// The kind of column the server describes.
ColumnDef::Type columnType(const ColumnInfo& column);

// Every table the module reads or writes, in one place.
const QList<TableDef>& allTables();
// The table of that name (any letter case); throws Error when there is none.
const TableDef& table(QStringView name);

}  // namespace quenzo::data
