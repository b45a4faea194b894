#pragma once

#include "data/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quenzo::data {
class ResultSet;
struct TableDef;
}  // namespace quenzo::data

namespace quenzo::reports {

// Rows a report reads, by position: the pager never steps a cursor, so the
// routine that opened the data finds its current row where it left it.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() = 0;
    // The fields layout items may name (any letter case).
    virtual QStringList fieldNames() = 0;
    // NULL for a row out of range.
    virtual data::Value value(int row, const QString& field) = 0;
};

// A result set of the data modules. A closed one reads as empty; its fields
// are then those of its table, so a layout is checked the same way whether
// the routine left the data open or not.
class ResultSetSource : public DataSource {
public:
    // `table` stands for the result set's fields while it is closed; by
    // default the table it is bound to.
    explicit ResultSetSource(data::ResultSet& resultSet, const data::TableDef* table = nullptr);
    int rowCount() override;
    QStringList fieldNames() override;
    data::Value value(int row, const QString& field) override;

private:
    data::ResultSet& resultSet_;
    const data::TableDef* table_;
};

// Rows held in memory.
class MemorySource : public DataSource {
public:
    MemorySource(QStringList fields, QList<QList<data::Value>> rows) : fields_(std::move(fields)), rows_(std::move(rows)) {}
    int rowCount() override { return int(rows_.size()); }
    QStringList fieldNames() override { return fields_; }
    data::Value value(int row, const QString& field) override;

private:
    QStringList fields_;
    QList<QList<data::Value>> rows_;
};

// The named data connections layouts read, names matched ignoring case.
class DataConnections {
public:
    void add(const QString& name, DataSource& source) { sources_.append({name, &source}); }
    // Every connection of `other`, after those already here.
    void add(const DataConnections& other) { sources_.append(other.sources_); }
    DataSource* find(const QString& name) const;

private:
    QList<std::pair<QString, DataSource*>> sources_;
};

}  // namespace quenzo::reports
