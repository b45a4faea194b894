#include "data/resultset.h"

#include <algorithm>

namespace quenzo::data {

struct ResultSet::CachedRow {
    QList<Value> values;
    QList<Value> original;  // as read, to find the row when it is written back
    Value rowId;            // the database's identity of the row
    bool stored = true;     // false until a started row has been written
    std::vector<bool> changed;
};

ResultSet::ResultSet(QString name, Connection& connection, const TableDef& table)
    : name_(std::move(name)), connection_(connection), table_(table) {}

ResultSet::~ResultSet() = default;

void ResultSet::setFilter(QString condition, QList<Value> params) {
    condition_ = std::move(condition);
    params_ = std::move(params);
}

int ResultSet::requireField(QStringView field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    throw DbError(QStringLiteral("%1: campo '%2' não encontrado.").arg(name_, field.toString()));
}

void ResultSet::requireOpen() const {
    if (state_ == State::Inactive) throw DbError(QStringLiteral("%1: a tabela não está aberta.").arg(name_));
}

void ResultSet::notify() {
    for (const auto& listener : listeners_) listener();
}

// ---------------------------------------------------------------------------
// Opening, reading and closing

void ResultSet::open() {
    if (isOpen()) return;
    // The row identity, read last, also orders the rows: a re-read that
    // keeps the current row by its position keeps the same row.
    const QString sql = QStringLiteral("Select ") + table_.columnList() + QStringLiteral(", RDB$DB_KEY from ") + table_.name +
                        (condition_.isEmpty() ? QString() : QStringLiteral(" where ") + condition_) + QStringLiteral(" order by RDB$DB_KEY");
    if (!select_ || select_->sql() != sql) select_ = std::make_unique<Statement>(connection_, sql);
    const QList<ColumnInfo>& columns = select_->columns();
    // The table's description gives the digits of its numbers; the server,
    // the widths of its texts in this database.
    fields_.clear();
    const QList<StoredColumn> stored = storedColumns(table_, table_.columnNames());
    for (int c = 0; c < stored.size(); ++c) {
        Field f{stored[c]};
        f.column = c;
        f.fixedWidth = columns[c].fixedWidth;
        if (columns[c].type == Value::Type::Text && !columns[c].blob) f.width = columns[c].width;
        fields_.append(f);
    }
    state_ = State::Browse;
    modified_ = false;
    readRows(0);
}

// Reads the rows again into the cache, the current row at `position`.
void ResultSet::readRows(int position) {
    ResultRows result = select_->query(params_);
    rows_.clear();
    rows_.reserve(result.rows.size());
    for (Row& r : result.rows) {
        auto row = std::make_shared<CachedRow>();
        row->values.reserve(fields_.size());
        for (const Field& f : fields_) row->values.append(std::move(r[size_t(f.column)]));
        row->original = row->values;
        row->rowId = r.back();
        row->changed.assign(size_t(fields_.size()), false);
        rows_.push_back(std::move(row));
    }
    setPosition(position);
    notify();
}

void ResultSet::setPosition(int position) {
    const int count = int(rows_.size());
    current_ = count == 0 ? -1 : std::clamp(position, 0, count - 1);
}

void ResultSet::close() {
    if (!isOpen()) return;
    state_ = State::Inactive;
    rows_.clear();
    current_ = -1;
    modified_ = false;
    notify();
}

// ---------------------------------------------------------------------------
// Navigation

void ResultSet::checkBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void ResultSet::first() {
    requireOpen();
    checkBrowseMode();
    setPosition(0);
}

void ResultSet::moveBy(int rows) {
    requireOpen();
    checkBrowseMode();
    if (!rows_.empty()) setPosition(current_ + rows);
}

int ResultSet::recordCount() {
    requireOpen();
    return int(rows_.size());
}

int ResultSet::recNo() {
    requireOpen();
    return current_ + 1;
}

// ---------------------------------------------------------------------------
// Values

Value ResultSet::value(QStringView field) {
    requireOpen();
    const int i = requireField(field);
    if (current_ < 0) return {};
    return rows_[size_t(current_)]->values[i];
}

Value ResultSet::valueAt(int row, QStringView field) {
    requireOpen();
    const int i = requireField(field);
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)]->values[i];
}

void ResultSet::setValue(QStringView field, const Value& value) {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("%1: a tabela não está em modo de edição ou inclusão.").arg(name_));
    const int i = requireField(field);
    CachedRow& row = *rows_[size_t(current_)];
    try {
        row.values[i] = storedValue(fields_[i], value);
    } catch (const ConversionError& e) {
        throw ConversionError(name_ + QStringLiteral(": ") + e.message());
    }
    row.changed[size_t(i)] = true;
    modified_ = true;
}

// ---------------------------------------------------------------------------
// Editing

void ResultSet::startRow(int position) {
    requireOpen();
    checkBrowseMode();
    auto row = std::make_shared<CachedRow>();
    row->values.resize(fields_.size());
    row->original = row->values;
    row->stored = false;
    row->changed.assign(size_t(fields_.size()), false);
    insertReturn_ = current_;
    position = std::clamp(position, 0, int(rows_.size()));
    rows_.insert(rows_.begin() + position, row);
    current_ = position;
    state_ = State::Insert;
    if (onNewRecord) onNewRecord(*this);
    // What the rule filled in is no change of the user's: moving away from
    // the row untouched cancels it.
    modified_ = false;
    notify();
}

void ResultSet::append() { startRow(int(rows_.size())); }

void ResultSet::insert() { startRow(std::max(current_, 0)); }

void ResultSet::edit() {
    requireOpen();
    if (state_ == State::Edit || state_ == State::Insert) return;
    if (current_ < 0) {
        append();
        return;
    }
    editBackup_ = rows_[size_t(current_)]->values;
    state_ = State::Edit;
    modified_ = false;
}

// One statement in a transaction of its own. A new row learns its identity;
// a changed one is found by its identity and its values as read, so that a
// row another user changed or deleted since is refused, not overwritten.
void ResultSet::write(CachedRow& row) {
    QStringList names, marks;
    QList<Value> params;
    Transaction t(connection_);
    try {
        if (!row.stored) {
            for (int i = 0; i < fields_.size(); ++i) {
                names << fields_[i].name;
                marks << QStringLiteral("?");
                params << row.values[i];
            }
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING RDB$DB_KEY")
                                    .arg(table_.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            row.rowId = Statement(connection_, sql).query(t, params).rows.at(0).at(0);
        } else {
            for (int i = 0; i < fields_.size(); ++i) {
                if (!row.changed[size_t(i)]) continue;
                names << fields_[i].name + QStringLiteral(" = ?");
                params << row.values[i];
            }
            if (names.isEmpty()) return;
            QStringList conditions{QStringLiteral("RDB$DB_KEY = ?")};
            params << row.rowId;
            for (int i = 0; i < fields_.size(); ++i) {
                if (fields_[i].type == ColumnDef::Type::Blob) continue;
                conditions << fields_[i].name + QStringLiteral(" IS NOT DISTINCT FROM ?");
                params << row.original[i];
            }
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(table_.name, names.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
            if (Statement(connection_, sql).execute(t, params) != 1)
                throw DbError(QStringLiteral("o registro não foi encontrado como foi lido: outro usuário o alterou ou excluiu"));
        }
        t.commit();
    } catch (const ConnectionLost&) {
        throw;
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("%1: o registro não foi gravado em %2: %3").arg(name_, table_.name, e.message()));
    }
}

void ResultSet::post() {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert) return;
    CachedRow& row = *rows_[size_t(current_)];
    if (state_ == State::Insert || modified_) write(row);
    state_ = State::Browse;
    modified_ = false;
    readRows(current_);
}

void ResultSet::cancel() {
    if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + current_);
        setPosition(insertReturn_);
    } else if (state_ == State::Edit) {
        CachedRow& row = *rows_[size_t(current_)];
        row.values = editBackup_;
        row.changed.assign(size_t(fields_.size()), false);
    }
    if (state_ != State::Inactive) state_ = State::Browse;
    modified_ = false;
    notify();
}

}  // namespace quenzo::data
