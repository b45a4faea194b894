#pragma once

#include "data/value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace quenzo::reports {

// Rows a report reads, by position.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() = 0;
    // The fields layout items may name (any letter case).
    virtual QStringList fieldNames() = 0;
    // NULL for a row out of range.
    virtual data::Value value(int row, const QString& field) = 0;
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
    DataSource* find(const QString& name) const;

private:
    QList<std::pair<QString, DataSource*>> sources_;
};

}  // namespace quenzo::reports
