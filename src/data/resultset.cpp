#include "data/resultset.h"

#include "platform/win1252.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace quenzo::data {

namespace {

DbError notOpen(const QString& name) { return DbError(QStringLiteral("%1: a tabela não está aberta.").arg(name)); }

// Texts compare as the server compares them under a binary collation: by
// their Windows-1252 bytes, trailing blanks ignored.
int compareTexts(const QString& a, const QString& b) {
    QByteArray x = platform::toWin1252(a), y = platform::toWin1252(b);
    while (x.endsWith(' ')) x.chop(1);
    while (y.endsWith(' ')) y.chop(1);
    const int common = int(std::min(x.size(), y.size()));
    if (const int c = std::memcmp(x.constData(), y.constData(), size_t(common))) return c;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

qint64 power10(int n) {
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// Two values of one column, ascending; NULL is compared by the caller.
int compareValues(const Value& a, const Value& b) {
    using T = Value::Type;
    switch (a.type()) {
    case T::Text: return compareTexts(a.toString(), b.toString());
    case T::Bytes: {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        const int common = int(std::min(x.size(), y.size()));
        if (const int c = std::memcmp(x.constData(), y.constData(), size_t(common))) return c;
        return threeWay(x.size(), y.size());
    }
    case T::Integer:
    case T::Decimal:
        if (b.type() == T::Integer || b.type() == T::Decimal) {
            const int scale = std::max(a.type() == T::Decimal ? a.decimal().scale : 0, b.type() == T::Decimal ? b.decimal().scale : 0);
            return threeWay(a.toDecimal(scale).units, b.toDecimal(scale).units);
        }
        return threeWay(a.toDouble(), b.toDouble());
    case T::Double: return threeWay(a.toDouble(), b.toDouble());
    case T::Date: return threeWay(a.toDate(), b.toDate());
    case T::Time: return threeWay(a.toTime(), b.toTime());
    case T::Timestamp: return threeWay(a.toDateTime(), b.toDateTime());
    case T::Null: return 0;
    }
    return 0;
}

}  // namespace

struct ResultSet::CachedRow {
    QList<Value> values;
    QList<Value> original;  // as read, to find the row when it is written back
    Value rowId;            // the database's identity of the row, when read
    bool stored = true;     // false until an appended row has been written
    std::vector<bool> changed;
    bool hasUpdate = false;  // an Update of this row is pending
    bool member = true;      // a new row meets the query's condition
};

ResultSet::ResultSet(QString name, Connection& connection, const TableDef* table, QString commandText, Kind kind)
    : name_(std::move(name)), connection_(&connection), table_(table), commandText_(std::move(commandText)), kind_(kind) {}

ResultSet::~ResultSet() = default;

const QString& ResultSet::commandText() const { return source_ ? source_->commandText() : commandText_; }

const QList<Value>& ResultSet::params() const { return source_ ? source_->params() : params_; }

QStringList ResultSet::fieldNames() const {
    QStringList names;
    for (const Field& f : fields_) names << f.name;
    return names;
}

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
    if (isOpen()) return;
    const QString text = commandText();
    const SqlShape shape = SqlShape::of(text);
    writeTable_ = shape.table;
    condition_ = shape.condition();
    limited_ = shape.limited;
    // Rows of a table are read with the database's row identity: a table
    // without key columns finds them again by it, so that two identical rows
    // can each be changed on their own, and every table orders ties by it.
    rowIds_ = kind_ == Kind::Cached && table_ && shape.isPlainSelect();
    keyless_ = rowIds_ && !table_->hasKey();
    bool allKeysRequired = table_ && table_->hasKey();
    if (table_)
        for (const ColumnDef& c : table_->columns)
            if (c.isKey() && !c.isRequired()) allKeysRequired = false;
    uniqueIdentity_ = keyless_ || allKeysRequired;
    const QString sql = rowIds_ ? shape.withRowIdentity(true, tieOrder(*table_, shape.orderBy)) : text;

    if (!select_ || select_->sql() != sql) select_ = std::make_unique<Statement>(*connection_, sql);
    syncedSerial_ = connection_->writeSerial();
    ResultRows result = select_->query(params());
    ++reads_;
    const QList<ColumnInfo>& columns = result.columns;

    fields_.clear();
    const int visible = columns.size() - (rowIds_ ? 1 : 0);
    if (table_ && kind_ == Kind::Cached) {
        for (int i = 0; i < table_->cachedColumns; ++i) {
            const ColumnDef& def = table_->columns[i];
            Field f{def.columnName(), def.type, def.width, def.scale, -1};
            for (int c = 0; c < visible; ++c)
                if (columns[c].alias.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.column = c;
                    f.fixedWidth = columns[c].fixedWidth;
                    if (columns[c].type == Value::Type::Text && !columns[c].blob) f.width = columns[c].width;
                }
            if (f.column < 0)
                throw DbError(QStringLiteral("%1: campo '%2' não encontrado na consulta.").arg(name_, f.name));
            fields_.append(f);
        }
    } else {
        for (int c = 0; c < visible; ++c)
            fields_.append({columns[c].alias, columnType(columns[c]), columns[c].width, columns[c].scale, c,
                            columns[c].fixedWidth});
    }
    learnOrder(shape);
    pending_.clear();
    state_ = State::Browse;
    modified_ = false;
    takeRows(result, 0);
    if (!rows_.empty()) scrolled();
}

// What decides a row's place and membership, so that a change can be told
// to keep the cache as a re-read would give it.
void ResultSet::learnOrder(const SqlShape& shape) {
    order_.clear();
    involved_.assign(size_t(fields_.size()), false);
    placeable_ = false;
    if (!rowIds_) return;
    for (const QString& name : shape.namesInConditionAndOrder()) {
        const int i = fieldIndex(name);
        if (i >= 0) involved_[size_t(i)] = true;
    }
    // The server checks a new row against the condition with the query's
    // values, which must then all belong to the condition.
    placeable_ = !limited_ && !shape.text.left(shape.conditionBegin < 0 ? shape.text.size() : shape.conditionBegin).contains(u'?') &&
                 !(shape.orderBy && shape.text.mid(shape.orderBegin).contains(u'?'));
    bool textInOrder = false;
    static const QRegularExpression term(
        QStringLiteral(R"(^(?:(\w+)\.)?(\w+)(?:\s+(ASC|ASCENDING|DESC|DESCENDING))?(?:\s+NULLS\s+(FIRST|LAST))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& written : shape.orderTerms()) {
        const QRegularExpressionMatch m = term.match(written);
        const int field = m.hasMatch() && (m.captured(1).isEmpty() || m.captured(1).compare(writeTable_, Qt::CaseInsensitive) == 0)
                              ? fieldIndex(m.captured(2))
                              : -1;
        if (field < 0) {  // an expression or a column the cache does not keep: only a re-read knows
            placeable_ = false;
            break;
        }
        OrderKey key{OrderKey::Kind::Field, field};
        key.descending = m.captured(3).startsWith(u'D', Qt::CaseInsensitive);
        // The server's default: NULLs first going up, last going down.
        key.nullsFirst = m.captured(4).isEmpty() ? !key.descending : m.captured(4).compare(u"FIRST", Qt::CaseInsensitive) == 0;
        const ColumnDef::Type type = fields_[field].type;
        textInOrder = textInOrder || type == ColumnDef::Type::Text || type == ColumnDef::Type::Char;
        order_.push_back(key);
    }
    if (table_->name == u"ESTDET" && shape.orderBy) {
        const int kind = fieldIndex(u"ENTRADASAIDA");
        if (kind < 0) {
            placeable_ = false;
        } else {
            involved_[size_t(kind)] = true;
            order_.push_back({OrderKey::Kind::LedgerRank, kind});
            order_.push_back({OrderKey::Kind::Field, kind});
            textInOrder = true;  // the server tells the kinds apart by comparing texts
            for (const auto* name : {u"HISTORICO", u"QDE"}) {
                const int field = fieldIndex(name);
                if (field < 0) {
                    placeable_ = false;
                    break;
                }
                order_.push_back({OrderKey::Kind::MovementField, field});
                order_.back().kindField = kind;
            }
        }
    }
    order_.push_back({OrderKey::Kind::RowId});
    if (placeable_ && textInOrder) placeable_ = connection_->binaryTextOrder(writeTable_);
}

void ResultSet::notify() {
    for (const auto& listener : listeners_) listener();
}

// Reads the query again into the cache and keeps the current position.
void ResultSet::readRows(int position) {
    syncedSerial_ = connection_->writeSerial();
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
        row->original = row->values;
        if (rowIds_) row->rowId = r.back();
        row->changed.assign(size_t(fields_.size()), false);
        rows_.push_back(std::move(row));
    }
    setPosition(position);
    notify();
}

void ResultSet::setPosition(int position) {
    const int count = int(rows_.size());
    current_ = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    bof_ = count == 0 || position <= 0;
    eof_ = count == 0;
}

void ResultSet::close() {
    if (!isOpen()) return;
    if (beforeClose) beforeClose(*this);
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

void ResultSet::scrolled() {
    if (afterScroll && !rows_.empty()) afterScroll(*this);
}

void ResultSet::checkBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_) post();
        else cancel();
    }
}

void ResultSet::first() {
    requireOpen();
    checkBrowseMode();
    if (kind_ == Kind::Plain) {
        readRows(0);
    } else {
        current_ = rows_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.empty();
    }
    scrolled();
}

void ResultSet::last() {
    requireOpen();
    checkBrowseMode();
    current_ = int(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
    scrolled();
}

void ResultSet::next() { moveBy(1); }
void ResultSet::prior() { moveBy(-1); }

void ResultSet::moveBy(int rows) {
    requireOpen();
    checkBrowseMode();
    const int count = int(rows_.size());
    if (count == 0) return;
    const int target = current_ + rows;
    // Moving past either end stays on the end row and raises its flag.
    bof_ = target < 0;
    eof_ = target >= count;
    current_ = std::clamp(target, 0, count - 1);
    scrolled();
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
            const Value wanted = coerce(fields_[indexes[k]], values.value(int(k)));
            match = v.isNull() ? wanted.isNull() : (!wanted.isNull() && v.toString() == wanted.toString());
        }
        if (match) {
            current_ = r;
            bof_ = eof_ = false;
            scrolled();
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
    if (current_ < 0) return {};
    return rows_[size_t(current_)]->values[i];
}

Value ResultSet::valueAt(int row, QStringView field) {
    requireOpen();
    const int i = requireField(field);
    if (row < 0 || row >= int(rows_.size())) return {};
    return rows_[size_t(row)]->values[i];
}

Value ResultSet::coerce(const Field& f, const Value& v) const {
    using T = ColumnDef::Type;
    if (v.isNull()) return {};
    switch (f.type) {
    case T::Text:
    case T::Char: {
        // As the database will keep it: in its character set, cut to the
        // column and, for a CHAR, padded with blanks.
        QString text = platform::fromWin1252(platform::toWin1252(v.toString()));
        if (f.width > 0) text.truncate(f.width);
        if (f.fixedWidth && f.width > 0) text = text.leftJustified(f.width, u' ');
        return text;
    }
    case T::Blob: return v.type() == Value::Type::Bytes ? v : Value(v.toString());
    case T::Integer: return v.toInt();
    case T::Decimal: {
        // A number the column cannot hold is refused here: written, it
        // would fail, or worse, come back as another number.
        const Decimal d = v.toDecimal(f.scale);
        const bool digitsKnown = table_ && kind_ == Kind::Cached;  // the table's description gives them
        if (digitsKnown && f.width > 0 && f.width <= 18 && std::llabs(d.units) >= power10(f.width))
            throw ConversionError(QStringLiteral("%1: o valor %2 não cabe no campo %3 (até %4 dígitos antes da vírgula).")
                                      .arg(name_, d.toString(), f.name)
                                      .arg(f.width - f.scale));
        return d;
    }
    case T::Double: return v.toDouble();
    case T::Date: return v.toDate();
    case T::Time: return v.toTime();
    case T::Timestamp: return v.toDateTime();
    }
    return v;
}

void ResultSet::setValue(QStringView field, const Value& value) {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("%1: a tabela não está em modo de edição ou inclusão.").arg(name_));
    const int i = requireField(field);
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
    insertReturn_ = current_;
    position = std::clamp(position, 0, int(rows_.size()));
    rows_.insert(rows_.begin() + position, row);
    current_ = position;
    bof_ = eof_ = false;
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
    if (kind_ == Kind::Plain) throw DbError(QStringLiteral("%1: consulta somente de leitura.").arg(name_));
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

void ResultSet::post() {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert) return;
    const RowPtr row = rows_[size_t(current_)];
    if (state_ == State::Insert) {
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
    if (afterPost) afterPost(*this);
}

void ResultSet::cancel() {
    if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + current_);
        current_ = rows_.empty() ? -1 : std::clamp(insertReturn_, 0, int(rows_.size()) - 1);
        eof_ = bof_ = rows_.empty();
    } else if (state_ == State::Edit) {
        CachedRow& row = *rows_[size_t(current_)];
        for (int i = 0; i < fields_.size(); ++i)
            if (row.values[i] != editBackup_[i]) row.values[i] = editBackup_[i];
        if (!row.hasUpdate) row.changed.assign(size_t(fields_.size()), false);
    }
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
    if (state_ == State::Edit) cancel();
    if (current_ < 0) throw DbError(QStringLiteral("%1: não há registro para excluir.").arg(name_));
    const RowPtr row = rows_[size_t(current_)];
    if (!row->stored) {
        std::erase_if(pending_, [&](const Change& c) { return c.row == row; });
    } else {
        std::erase_if(pending_, [&](const Change& c) { return c.row == row && c.kind == Change::Kind::Update; });
        pending_.push_back({Change::Kind::Delete, row, {}});
    }
    rows_.erase(rows_.begin() + current_);
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    notify();
    if (afterDelete) afterDelete(*this);
}

// ---------------------------------------------------------------------------
// Writing back

Statement& ResultSet::writer(const QString& sql) {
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
            row.rowId = writer(sql + QStringLiteral(" RETURNING RDB$DB_KEY")).query(t, params).rows.at(0).at(0);
        } catch (const DbError& e) {
            if (e.connectionLost()) throw;  // not this row's fault: nothing more can be written
            change.rejection = e.message();
            return false;
        }
        // Whether the new row belongs to the query is the server's to say. The
        // row is written whatever the answer; without one, the query is read again.
        row.member = true;
        if (!condition_.isEmpty() && placeable_) {
            try {
                row.member = !writer(QStringLiteral("SELECT 1 FROM %1 WHERE RDB$DB_KEY = ? AND (%2)").arg(writeTable_, condition_))
                                  .query(t, QList<Value>{row.rowId} + this->params())
                                  .rows.empty();
            } catch (const DbError& e) {
                if (e.connectionLost()) throw;
                placeUnknown_ = true;
            }
        }
        return true;
    case Change::Kind::Update:
        for (int i = 0; i < fields_.size(); ++i) {
            if (!row.changed[size_t(i)]) continue;
            sets << fields_[i].name + QStringLiteral(" = ?");
            params << row.values[i];
        }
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
    Transaction t(*connection_);
    std::vector<bool> accepted(pending_.size(), false);
    for (size_t i = 0; i < pending_.size(); ++i) {
        pending_[i].rejection.clear();
        accepted[i] = applyOne(t, pending_[i]);
    }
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
        row.original = row.values;
        row.changed.assign(size_t(fields_.size()), false);
    }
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
    if (!pending_.empty()) refuseRefresh();
    readRows(current_);
}

// Whether the pending changes leave every other row where it is, so that
// the cache can be patched instead of read again.
bool ResultSet::changesKeepTheirPlaces() const {
    if (alwaysReread_ || !rowIds_ || connection_->writeSerial() != syncedSerial_) return false;
    for (const Change& c : pending_) {
        switch (c.kind) {
        case Change::Kind::Insert:
            if (!placeable_) return false;
            break;
        case Change::Kind::Update:
            for (size_t i = 0; i < involved_.size(); ++i)
                if (involved_[i] && c.row->changed[i]) return false;
            // A column that orders some rows only moves this one if its term changed.
            for (const OrderKey& key : order_)
                if (key.kind == OrderKey::Kind::MovementField && !sameOrderValue(*c.row, key)) return false;
            break;
        case Change::Kind::Delete:
            if (limited_) return false;  // the row past the limit would come in
            break;
        }
    }
    return true;
}

void ResultSet::applyAndRefresh() {
    requireOpen();
    checkBrowseMode();
    const bool patch = changesKeepTheirPlaces();
    std::vector<RowPtr> inserted;
    for (const Change& c : pending_)
        if (c.kind == Change::Kind::Insert) inserted.push_back(c.row);
    placeUnknown_ = false;
    applyUpdates();
    if (!pending_.empty()) refuseRefresh();
    if (!patch || placeUnknown_) {
        readRows(current_);
        return;
    }
    placeNewRows(inserted);
    syncedSerial_ = connection_->writeSerial();
}

// Moves each new row to where the query's order puts it, or out of the
// cache when it does not meet the query's condition; the current position
// stays, as after a re-read.
void ResultSet::placeNewRows(const std::vector<RowPtr>& rows) {
    for (const RowPtr& row : rows) {
        rows_.erase(std::find(rows_.begin(), rows_.end(), row));
        if (!row->member) continue;
        const auto place = std::upper_bound(rows_.begin(), rows_.end(), row,
                                            [this](const RowPtr& a, const RowPtr& b) { return sortsBefore(*a, *b); });
        rows_.insert(place, row);
    }
    setPosition(current_);
    notify();
}

Value ResultSet::orderValue(const QList<Value>& values, const Value& rowId, const OrderKey& key) const {
    switch (key.kind) {
    case OrderKey::Kind::Field: return values[key.field];
    case OrderKey::Kind::LedgerRank: return ledgerKindRank(values[key.field].toString());
    case OrderKey::Kind::MovementField:
        return ledgerKindRank(values[key.kindField].toString()) == 2 ? Value() : values[key.field];
    case OrderKey::Kind::RowId: return rowId;
    }
    return {};
}

bool ResultSet::sameOrderValue(const CachedRow& row, const OrderKey& key) const {
    const Value now = orderValue(row.values, row.rowId, key), before = orderValue(row.original, row.rowId, key);
    if (now.isNull() || before.isNull()) return now.isNull() && before.isNull();
    return compareValues(now, before) == 0;
}

bool ResultSet::sortsBefore(const CachedRow& a, const CachedRow& b) const {
    for (const OrderKey& key : order_) {
        const Value x = orderValue(a.values, a.rowId, key), y = orderValue(b.values, b.rowId, key);
        int c;
        if (x.isNull() || y.isNull()) {
            if (x.isNull() && y.isNull()) continue;
            c = x.isNull() == key.nullsFirst ? -1 : 1;
        } else {
            c = compareValues(x, y);
            if (key.descending) c = -c;
        }
        if (c != 0) return c < 0;
    }
    return false;
}

}  // namespace quenzo::data
