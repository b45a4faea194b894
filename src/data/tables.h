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
    QString name;
    Type type;
    int width = 0;  // characters of a text, digits of a decimal
    int scale = 0;  // decimals of a decimal
    int flags = 0;

    const QString& columnName() const { return name; }
    bool isKey() const { return flags & kKey; }
    bool isRequired() const { return flags & kRequired; }
};

// A table as the schema script builds it: its columns in the script's order,
// the order every query selects them in.
struct TableDef {
    QString name;
    Database database;
    QList<ColumnDef> columns;

    // "COL1, COL2, ..." of every column.
    QString columnList() const;
    // "Select {column list} from {TABLE}": every column of the table.
    QString selectAll() const;
    QStringList columnNames() const;
    int indexOf(QStringView column) const;  // -1 when the table has no such column
    bool hasKey() const;
};

// The kind of column the server describes.
ColumnDef::Type columnType(const ColumnInfo& column);

// Every table the module reads or writes: the tables the scripts sql/suite.sql
// and sql/workarea.sql (built into the library) create, read from their
// CREATE TABLE statements once.
const QList<TableDef>& allTables();
// The table of that name (any letter case); throws Error when there is none.
const TableDef& table(QStringView name);

// The statements of the script that builds `database`'s tables, comments left out.
QStringList schemaStatements(Database database);
// The tables a schema script creates: columns in order; VARCHAR(n) a text and
// CHAR(n) a fixed-width text of n characters, INTEGER, SMALLINT and BIGINT
// integers, DECIMAL and NUMERIC(p,s) decimals of p digits, s of them
// decimals, DOUBLE PRECISION and FLOAT doubles, DATE, TIME, TIMESTAMP, BLOB;
// NOT NULL columns required and the PRIMARY KEY constraint's columns the key.
// Besides CREATE TABLE the script may only create indexes: any other
// statement, and any part of a table it does not read, throws Error naming
// the statement, so that no column is ever left out unnoticed.
QList<TableDef> tablesOf(const QString& script, Database database);

}  // namespace quenzo::data
