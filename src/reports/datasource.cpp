/*
 * Gives reports rows by position: from a result set, which reads as empty while closed, or from
 * rows held in memory. Named sources are found ignoring letter case.
 */
#include "reports/datasource.h"

#include "data/resultset.h"
#include "data/tables.h"

namespace quenzo::reports {

ResultSetSource::ResultSetSource(data::ResultSet& resultSet, const data::TableDef* table)
    : resultSet_(resultSet), table_(table ? table : resultSet.table()) {}

int ResultSetSource::rowCount() { return resultSet_.isOpen() ? resultSet_.recordCount() : 0; }

QStringList ResultSetSource::fieldNames() {
    if (resultSet_.isOpen()) return resultSet_.fieldNames();
    return table_ ? table_->columnNames() : QStringList();
}

data::Value ResultSetSource::value(int row, const QString& field) {
    return resultSet_.isOpen() ? resultSet_.valueAt(row, field) : data::Value();
}

data::Value MemorySource::value(int row, const QString& field) {
    if (row < 0 || row >= rows_.size()) return {};
    // The first field that matches in any letter case decides the column; a row shorter than the
    // field list gives NULL.
    for (int c = 0; c < fields_.size(); ++c)
        if (fields_[c].compare(field, Qt::CaseInsensitive) == 0) return rows_[row].value(c);
    return {};
}

DataSource* DataConnections::find(const QString& name) const {
    for (const auto& [n, source] : sources_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return source;
    return nullptr;
}

}  // namespace quenzo::reports
