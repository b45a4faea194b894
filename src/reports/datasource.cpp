#include "reports/datasource.h"

namespace quenzo::reports {

data::Value MemorySource::value(int row, const QString& field) {
    if (row < 0 || row >= rows_.size()) return {};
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
