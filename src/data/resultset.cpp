/*
 * Keeps a query's rows in memory as a cursor with cached updates. open runs the select, adding the
 * database's row identity for plain selects over a described table, maps result columns to Field
 * entries and copies each row into a shared CachedRow; navigation only moves an index over that
 * cache. Editing changes cached values. post queues an Insert or Update pointing at the row and
 * remove queues a Delete, so later edits reach a change already queued. applyUpdates writes the
 * queue in one transaction and keeps only the rejected changes, and refresh will not reread while
 * any remain.
 */
#include "data/resultset.h"

#include "data/sqlshape.h"

#include <algorithm>

namespace quenzo::data {

namespace {

DbError notOpen(const QString& name) { return DbError(QStringLiteral("%1: a tabela não está aberta.").arg(name)); }

}  // namespace

// One cached row, shared between rows_ and any queued Change, so a change always writes the row's
// latest values.
struct ResultSet::CachedRow {
    QList<Value> values;
    QList<Value> original;  // as read, to find the row when it is written back
    Value rowId;            // the database's identity of the row, when read
    bool stored = true;     // false until an appended row has been written
    // One flag per field, set by setValue. An Update writes only the flagged fields, and flags are
    // cleared once the row is written.
    std::vector<bool> changed;
    bool hasUpdate = false;  // an Update of this row is pending
};

// Nothing is read here. table may be null for queries, and such a set then takes its fields from
// the result columns.
ResultSet::ResultSet(QString name, Connection& connection, const TableDef* table, QString commandText, Kind kind)
    : name_(std::move(name)), connection_(&connection), table_(table), commandText_(std::move(commandText)), kind_(kind) {}

ResultSet::~ResultSet() = default;

// With a source set, the source's text and parameters are used, not this set's own.
const QString& ResultSet::commandText() const { return source_ ? source_->commandText() : commandText_; }

const QList<Value>& ResultSet::params() const { return source_ ? source_->params() : params_; }

QStringList ResultSet::fieldNames() const {
    QStringList names;
    for (const Field& f : fields_) names << f.name;
    return names;
}

// Case-insensitive linear scan: the first field with the name wins, and -1 means none.
int ResultSet::fieldIndex(QStringView field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ResultSet::requireField(QStringView field) const {
    const int i = fieldIndex(field);
    if (i < 0) throw DbError(QStringLiteral("%1: campo '%2' não encontrado.").arg(name_, field.toString()));
    return i;
}

void ResultSet::requireOpen() const {
    if (state_ == State::Inactive) throw notOpen(name_);
}

// ---------------------------------------------------------------------------
// Opening, reading and closing

void ResultSet::open() {
    // An open set is not reread even if its command text changed; close it first.
    if (isOpen()) return;
    const QString text = commandText();
    const SqlShape shape = SqlShape::of(text);
    // The table parsed from the SQL is where changes are written; when it is empty, applyUpdates
    // refuses.
    writeTable_ = shape.table;
    // Rows of a table are read with the database's row identity: a table
    // without key columns finds them again by it, so that two identical rows
    // can each be changed on their own, and every table orders ties by it.
    rowIds_ = kind_ == Kind::Cached && table_ && shape.isPlainSelect();
    keyless_ = rowIds_ && !table_->hasKey();
    // Example: a key column that allows null makes this false, so, unless the table is keyless,
    // writes are treated as possibly matching several rows and get a savepoint.
    bool allKeysRequired = table_ && table_->hasKey();
    if (table_)
        for (const ColumnDef& c : table_->columns)
            if (c.isKey() && !c.isRequired()) allKeysRequired = false;
    uniqueIdentity_ = keyless_ || allKeysRequired;
    // The identity is added as the last result column, which is why visible drops one column and
    // takeRows reads r.back().
    const QString sql = rowIds_ ? shape.withRowIdentity() : text;

    // The prepared select is reused while the SQL text is unchanged.
    if (!select_ || select_->sql() != sql) select_ = std::make_unique<Statement>(*connection_, sql);
    ResultRows result = select_->query(params());
    ++reads_;
    const QList<ColumnInfo>& columns = result.columns;

    fields_.clear();
    const int visible = columns.size() - (rowIds_ ? 1 : 0);
    // With a described table, fields follow the table's column order, not the query's, and each
    // described column must appear in the result or open throws.
    if (table_ && kind_ == Kind::Cached) {
        // The table's description gives the digits of its numbers; the
        // server, the widths of its texts in this database.
        for (const StoredColumn& stored : storedColumns(*table_, table_->columnNames())) {
            Field f{stored};
            for (int c = 0; c < visible; ++c)
                if (columns[c].alias.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.column = c;
                    f.fixedWidth = columns[c].fixedWidth;
                    // Only non-blob text takes its width from the server; other types keep the
                    // table's description.
                    if (columns[c].type == Value::Type::Text && !columns[c].blob) f.width = columns[c].width;
                }
            if (f.column < 0)
                throw DbError(QStringLiteral("%1: campo '%2' não encontrado na consulta.").arg(name_, f.name));
            fields_.append(f);
        }
    } else {
        // Without a table the digits of a number are not known, and not checked.
        for (int c = 0; c < visible; ++c)
            fields_.append({{columns[c].alias, columnType(columns[c]), columns[c].width, columns[c].scale, 0, columns[c].fixedWidth}, c});
    }
    // Any queued change from an earlier opening is dropped without being written.
    pending_.clear();
    state_ = State::Browse;
    modified_ = false;
    takeRows(result, 0);
}

void ResultSet::notify() {
    for (const auto& listener : listeners_) listener();
}

// Reads the query again into the cache and keeps the current position.
void ResultSet::readRows(int position) {
    // Reuses the select built by open, so open must have run first.
    ResultRows result = select_->query(params());
    ++reads_;
    takeRows(result, position);
}

void ResultSet::takeRows(ResultRows& result, int position) {
    rows_.clear();
    rows_.reserve(result.rows.size());
    for (Row& r : result.rows) {
        auto row = std::make_shared<CachedRow>();
        row->values.reserve(fields_.size());
        for (const Field& f : fields_) row->values.append(std::move(r[size_t(f.column)]));
        // The values as read are kept apart, since Update and Delete find the row by them even
        // after edits.
        row->original = row->values;
        if (rowIds_) row->rowId = r.back();
        row->changed.assign(size_t(fields_.size()), false);
        rows_.push_back(std::move(row));
    }
    setPosition(position);
    notify();
}

// Example: with 3 rows, position 5 gives current 2 with bof and eof false. eof is raised only for
// an empty set, and bof for position 0 or below.
void ResultSet::setPosition(int position) {
    const int count = int(rows_.size());
    current_ = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    bof_ = count == 0 || position <= 0;
    eof_ = count == 0;
}

// Queued changes are discarded here, not written.
void ResultSet::close() {
    if (!isOpen()) return;
    state_ = State::Inactive;
    rows_.clear();
    pending_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    notify();
}

// ---------------------------------------------------------------------------
// Navigation

void ResultSet::checkBrowseMode() {
    // Every move goes through this: a row changed since edit or insert is posted, running
    // afterPost, and an untouched one is cancelled.
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void ResultSet::first() {
    requireOpen();
    checkBrowseMode();
    if (kind_ == Kind::Plain) {
        // A plain query is read again from the database, so first sees rows written since it
        // opened.
        readRows(0);
    } else {
        current_ = rows_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.empty();
    }
}

void ResultSet::last() {
    requireOpen();
    checkBrowseMode();
    // Unlike first, eof is raised even on a non-empty set; bof only when it is empty.
    current_ = int(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
}

void ResultSet::next() { moveBy(1); }
void ResultSet::prior() { moveBy(-1); }

void ResultSet::moveBy(int rows) {
    requireOpen();
    checkBrowseMode();
    const int count = int(rows_.size());
    if (count == 0) return;
    // Example: 3 rows at index 2, next gives target 3, so eof is raised and current stays 2.
    const int target = current_ + rows;
    // Moving past either end stays on the end row and raises its flag.
    bof_ = target < 0;
    eof_ = target >= count;
    current_ = std::clamp(target, 0, count - 1);
}

bool ResultSet::locate(const QStringList& fields, const QList<Value>& values) {
    requireOpen();
    checkBrowseMode();
    std::vector<int> indexes;
    for (const QString& f : fields) indexes.push_back(requireField(f));
    for (int r = 0; r < int(rows_.size()); ++r) {
        bool match = true;
        for (size_t k = 0; k < indexes.size() && match; ++k) {
            const Value& v = rows_[size_t(r)]->values[indexes[k]];
            // A missing value (fewer values than fields) is null, and each wanted value is coerced
            // to the field's type, so the comparison is by text form.
            const Value wanted = coerce(fields_[indexes[k]], values.value(int(k)));
            // Null matches only null. With no match, the position is left where it was.
            match = v.isNull() ? wanted.isNull() : (!wanted.isNull() && v.toString() == wanted.toString());
        }
        if (match) {
            current_ = r;
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

bool ResultSet::eof() {
    requireOpen();
    return eof_;
}

bool ResultSet::bof() {
    requireOpen();
    return bof_;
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
    // With no current row, the answer is a null Value, not an error.
    if (current_ < 0) return {};
    return rows_[size_t(current_)]->values[i];
}

Value ResultSet::valueAt(int row, QStringView field) {
    requireOpen();
    const int i = requireField(field);
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)]->values[i];
}

// The value as the database will keep it; one the column cannot hold is
// refused here, naming the result set.
Value ResultSet::coerce(const Field& f, const Value& v) const {
    try {
        return storedValue(f, v);
    } catch (const ConversionError& e) {
        // Rethrown with the set's name in front of the conversion message.
        throw ConversionError(name_ + QStringLiteral(": ") + e.message());
    }
}

void ResultSet::setValue(QStringView field, const Value& value) {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("%1: a tabela não está em modo de edição ou inclusão.").arg(name_));
    const int i = requireField(field);
    // Edit and Insert always have a current row, since edit on an empty set appends.
    CachedRow& row = *rows_[size_t(current_)];
    row.values[i] = coerce(fields_[i], value);
    row.changed[size_t(i)] = true;
    modified_ = true;
}

// ---------------------------------------------------------------------------
// Editing

void ResultSet::startRow(int position) {
    if (kind_ == Kind::Plain) throw DbError(QStringLiteral("%1: consulta somente de leitura.").arg(name_));
    requireOpen();
    checkBrowseMode();
    auto row = std::make_shared<CachedRow>();
    row->values.resize(fields_.size());
    row->original = row->values;
    row->stored = false;
    row->changed.assign(size_t(fields_.size()), false);
    // Remembered so that cancel returns to the row that was current before.
    insertReturn_ = current_;
    // Example: with 3 rows, any position above 3 puts the row at the end.
    position = std::clamp(position, 0, int(rows_.size()));
    rows_.insert(rows_.begin() + position, row);
    current_ = position;
    bof_ = eof_ = false;
    state_ = State::Insert;
    // The rule runs with the state already Insert, so it may set values.
    if (onNewRecord) onNewRecord(*this);
    // What the rule filled in is no change of the user's: moving away from
    // the row untouched cancels it.
    modified_ = false;
    notify();
}

void ResultSet::append() { startRow(int(rows_.size())); }

// Inserts before the current row, or at the top when there is none.
void ResultSet::insert() { startRow(std::max(current_, 0)); }

void ResultSet::edit() {
    if (kind_ == Kind::Plain) throw DbError(QStringLiteral("%1: consulta somente de leitura.").arg(name_));
    requireOpen();
    // A row already being edited or inserted is kept as it is.
    if (state_ == State::Edit || state_ == State::Insert) return;
    if (current_ < 0) {
        append();
        return;
    }
    // Values before editing, which cancel puts back.
    editBackup_ = rows_[size_t(current_)]->values;
    state_ = State::Edit;
    modified_ = false;
}

void ResultSet::post() {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert) return;
    const RowPtr row = rows_[size_t(current_)];
    if (state_ == State::Insert) {
        // An explicit post queues the new row even when untouched, unlike checkBrowseMode, which
        // cancels it.
        pending_.push_back({Change::Kind::Insert, row, {}});
    } else if (modified_ && row->stored && !row->hasUpdate) {
        row->hasUpdate = true;
        pending_.push_back({Change::Kind::Update, row, {}});
    }
    // An appended row not yet written, or a row with a pending update, takes
    // the new values into the change it already has.
    state_ = State::Browse;
    modified_ = false;
    notify();
    // Runs after the state is back to Browse, so the rule may write and reread.
    if (afterPost) afterPost(*this);
}

void ResultSet::cancel() {
    if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + current_);
        // Example: rows 0 to 2 with row 1 current, insert and cancel remove the new row and return
        // to row 1.
        current_ = rows_.empty() ? -1 : std::clamp(insertReturn_, 0, int(rows_.size()) - 1);
        eof_ = bof_ = rows_.empty();
    } else if (state_ == State::Edit) {
        CachedRow& row = *rows_[size_t(current_)];
        for (int i = 0; i < fields_.size(); ++i)
            if (row.values[i] != editBackup_[i]) row.values[i] = editBackup_[i];
        // When an Update is already queued, the flags from that earlier post must still be
        // written, so they stay.
        if (!row.hasUpdate) row.changed.assign(size_t(fields_.size()), false);
    }
    // Cancelling a closed set leaves it Inactive.
    if (state_ != State::Inactive) state_ = State::Browse;
    modified_ = false;
    notify();
}

void ResultSet::remove() {
    if (kind_ == Kind::Plain) throw DbError(QStringLiteral("%1: consulta somente de leitura.").arg(name_));
    requireOpen();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // The edit is undone first; the Delete finds the row by its values as read anyway.
    if (state_ == State::Edit) cancel();
    if (current_ < 0) throw DbError(QStringLiteral("%1: não há registro para excluir.").arg(name_));
    const RowPtr row = rows_[size_t(current_)];
    if (!row->stored) {
        // A row never written only drops its queued Insert: there is nothing to delete in the
        // database.
        std::erase_if(pending_, [&](const Change& c) { return c.row == row; });
    } else {
        // A queued Update is dropped, since the Delete finds the row by its original values.
        std::erase_if(pending_, [&](const Change& c) { return c.row == row && c.kind == Change::Kind::Update; });
        pending_.push_back({Change::Kind::Delete, row, {}});
    }
    rows_.erase(rows_.begin() + current_);
    // Removing the last row moves current to the new last one, or to -1 when none remain.
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    notify();
    if (afterDelete) afterDelete(*this);
}

// ---------------------------------------------------------------------------
// Writing back

Statement& ResultSet::writer(const QString& sql) {
    // One prepared statement per distinct SQL text, kept for later writes.
    auto& slot = writers_[sql];
    if (!slot) slot = std::make_unique<Statement>(*connection_, sql);
    return *slot;
}

// One change as one statement. Returns whether the database took it; a
// statement that fails, or that touches no row or more than one, is rejected
// and leaves the database as it was. A new row learns its identity.
bool ResultSet::applyOne(Transaction& t, Change& change) {
    CachedRow& row = *change.row;
    QStringList columns, marks, sets;
    QList<Value> params;

    // Builds the WHERE from the row's values as read, with IS NOT DISTINCT FROM so that a null
    // matches a null. A table with a key uses only its key columns. Otherwise, every non-blob
    // column is used, plus RDB$DB_KEY when the row has one. Example: a key CODIGO gives "CODIGO IS
    // NOT DISTINCT FROM ?" bound to the code as read.
    auto identity = [&](QList<Value>& ps) {
        QStringList conditions;
        if (keyless_ && !row.rowId.isNull()) {
            conditions << QStringLiteral("RDB$DB_KEY = ?");
            ps << row.rowId;
        }
        for (int i = 0; i < fields_.size(); ++i) {
            const bool key = table_ && table_->columns[i].isKey();
            if ((table_ && table_->hasKey() && !key) || fields_[i].type == ColumnDef::Type::Blob) continue;
            conditions << fields_[i].name + QStringLiteral(" IS NOT DISTINCT FROM ?");
            ps << row.original[i];
        }
        return conditions.join(QStringLiteral(" AND "));
    };

    QString sql;
    switch (change.kind) {
    case Change::Kind::Insert:
        // Every field is inserted, including nulls the user never set.
        for (int i = 0; i < fields_.size(); ++i) {
            columns << fields_[i].name;
            marks << QStringLiteral("?");
            params << row.values[i];
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(writeTable_, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        try {
            if (!rowIds_) {
                writer(sql).run(t, params);
                return true;
            }
            // The new row's identity is kept, so a later update or delete of it finds it by
            // RDB$DB_KEY.
            row.rowId = writer(sql + QStringLiteral(" RETURNING RDB$DB_KEY")).query(t, params).rows.at(0).at(0);
        } catch (const DbError& e) {
            if (e.connectionLost()) throw;  // not this row's fault: nothing more can be written
            change.rejection = e.message();
            return false;
        }
        return true;
    case Change::Kind::Update:
        for (int i = 0; i < fields_.size(); ++i) {
            if (!row.changed[size_t(i)]) continue;
            sets << fields_[i].name + QStringLiteral(" = ?");
            params << row.values[i];
        }
        // An update with no flagged field needs no statement and counts as accepted.
        if (sets.isEmpty()) return true;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(writeTable_, sets.join(QStringLiteral(", "))) + identity(params);
        break;
    case Change::Kind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(writeTable_) + identity(params);
        break;
    }

    // Without a unique identity a statement may match several rows; a
    // savepoint lets such a change be undone instead of written.
    const bool guard = !uniqueIdentity_;
    if (guard) writer(QStringLiteral("SAVEPOINT QUENZO_APPLY")).run(t);
    qint64 affected = 0;
    try {
        affected = writer(sql).execute(t, params);
    } catch (const DbError& e) {
        if (e.connectionLost()) throw;
        change.rejection = e.message();
        return false;
    }
    // Example: 0 rows means the row was changed or deleted since it was read; 2 means duplicates
    // matched. Either is undone only when a savepoint was taken.
    if (affected != 1) {
        change.rejection = affected == 0
                               ? QStringLiteral("o registro não foi encontrado como foi lido: outro usuário o alterou ou excluiu")
                               : QStringLiteral("mais de um registro corresponde ao registro lido");
        if (guard) writer(QStringLiteral("ROLLBACK TO SAVEPOINT QUENZO_APPLY")).run(t);
        return false;
    }
    if (guard) writer(QStringLiteral("RELEASE SAVEPOINT QUENZO_APPLY ONLY")).run(t);
    return true;
}

int ResultSet::applyUpdates() {
    requireOpen();
    checkBrowseMode();
    if (pending_.empty()) return 0;
    if (writeTable_.isEmpty())
        throw DbError(QStringLiteral("%1: a consulta não indica a tabela onde gravar.").arg(name_));
    // All changes share one transaction, and a rejected change does not stop the later ones.
    Transaction t(*connection_);
    std::vector<bool> accepted(pending_.size(), false);
    for (size_t i = 0; i < pending_.size(); ++i) {
        pending_[i].rejection.clear();
        accepted[i] = applyOne(t, pending_[i]);
    }
    // Committed even when some changes were rejected, so the accepted ones are kept.
    t.commit();

    std::vector<Change> rejected;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Change& c = pending_[i];
        if (!accepted[i]) {
            rejected.push_back(std::move(c));
            continue;
        }
        CachedRow& row = *c.row;
        row.stored = true;
        row.hasUpdate = false;
        // The written values become the originals, so the next write finds the row by them.
        row.original = row.values;
        row.changed.assign(size_t(fields_.size()), false);
    }
    // Example: 3 queued and 1 rejected returns 1. The rejected change stays queued, its reason
    // readable through rejections, and the next applyUpdates tries it again.
    pending_ = std::move(rejected);
    return int(pending_.size());
}

QStringList ResultSet::rejections() const {
    QStringList out;
    for (const Change& c : pending_)
        if (!c.rejection.isEmpty()) out << c.rejection;
    return out;
}

void ResultSet::refuseRefresh() const {
    const QString why = rejections().join(QStringLiteral("; "));
    throw DbError(QStringLiteral("%1: há alterações pendentes que não foram gravadas em %2%3; a tabela não foi relida.")
                      .arg(name_, writeTable_, why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')'));
}

void ResultSet::refresh() {
    requireOpen();
    checkBrowseMode();
    // Rereading would replace the cached rows the queued changes point to, so it is refused while
    // any remain.
    if (!pending_.empty()) refuseRefresh();
    readRows(current_);
}

// When a change is rejected, applyUpdates returns normally and the refresh then throws with the
// reasons.
void ResultSet::applyAndRefresh() {
    applyUpdates();
    refresh();
}

}  // namespace quenzo::data
