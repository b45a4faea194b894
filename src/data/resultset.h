#pragma once

#include "data/connection.h"
#include "data/storedvalue.h"
#include "data/tables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quenzo::data {

// A named query on one connection read into a cache with a current row and
// pending changes. Code moves through the cached rows, appends, edits, posts
// and deletes them, and writes the pending changes back (apply). The rules
// of each named result set (apply after post or delete, the store code in
// new rows) are attached through the hooks below. Result sets serve the
// editors, the views and the reports; bulk work reads and writes with plain
// statements instead.
class ResultSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // A plain query is read-only; moving back to its first row runs it again.
    enum class Kind { Cached, Plain };

    // Bound to `table`, the result set keeps that table's columns and
    // writes back to it; without a table it keeps whatever the query returns.
    ResultSet(QString name, Connection& connection, const TableDef* table, QString commandText,
              Kind kind = Kind::Cached);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    const QString& name() const { return name_; }
    const TableDef* table() const { return table_; }

    // The query text, and the values of its "?" in order; a new text takes
    // effect at the next open.
    const QString& commandText() const;
    void setCommandText(const QString& sql, QList<Value> params = {}) {
        commandText_ = sql;
        params_ = std::move(params);
    }
    const QList<Value>& params() const;
    // A cache over a plain query reads with that query's text.
    void setSource(ResultSet* plainQuery) { source_ = plainQuery; }

    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Navigation. Moving while a row is being edited posts it when it was
    // changed and cancels the edit otherwise.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int rows);
    // Moves to the first row whose fields equal the values; false (and no
    // move) when there is none.
    bool locate(const QStringList& fields, const QList<Value>& values);
    bool eof();
    bool bof();
    int recordCount();
    bool isEmpty() { return recordCount() == 0; }
    int recNo();  // 1-based position of the current row, 0 when empty

    // Fields of the current row. A field the result set does not have is an error.
    QStringList fieldNames() const;
    Value value(QStringView field);
    QString asString(QStringView field) { return value(field).toString(); }
    double asFloat(QStringView field) { return value(field).toDouble(); }  // empty reads as 0
    qint64 asInteger(QStringView field) { return value(field).toInt(); }
    QDate asDate(QStringView field) { return value(field).toDate(); }
    // Only while editing or inserting; texts are cut to the field's width.
    void setValue(QStringView field, const Value& value);
    // A cached row by its position (0-based), without moving to it; for views.
    Value valueAt(int row, QStringView field);

    // Told whenever the rows of the cache change or the result set opens or closes.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    void append();  // a new row at the end
    void insert();  // a new row at the current position
    void edit();
    void post();
    void cancel();
    void remove();  // deletes the current row

    // Writes every pending change back in one transaction; changes the
    // database rejects stay pending. Returns the number rejected.
    int applyUpdates();
    // Runs the query again and keeps the current row's position. Refused
    // while changes are pending.
    void refresh();
    // Apply, then refresh: the rule after a post or a delete.
    void applyAndRefresh();
    // Times the query was run, opening included.
    int reads() const { return reads_; }
    int pendingChanges() const { return int(pending_.size()); }
    // Why the changes still pending were rejected, one line each.
    QStringList rejections() const;

    // Rules of the named result sets.
    std::function<void(ResultSet&)> onNewRecord;  // a row was started, before the caller fills it
    std::function<void(ResultSet&)> afterPost;
    std::function<void(ResultSet&)> afterDelete;

private:
    struct Field : StoredColumn {
        int column = -1;  // position in the query's result
    };
    struct CachedRow;
    using RowPtr = std::shared_ptr<CachedRow>;
    struct Change {
        enum class Kind { Insert, Update, Delete } kind;
        RowPtr row;
        QString rejection;
    };
    int fieldIndex(QStringView field) const;
    int requireField(QStringView field) const;
    void requireOpen() const;
    void readRows(int position);
    void takeRows(ResultRows& result, int position);
    void setPosition(int position);
    void checkBrowseMode();
    void startRow(int position);
    Statement& writer(const QString& sql);
    bool applyOne(Transaction& t, Change& change);
    Value coerce(const Field& field, const Value& value) const;
    void notify();
    [[noreturn]] void refuseRefresh() const;

    QString name_;
    Connection* connection_;
    const TableDef* table_;
    QString commandText_;
    QList<Value> params_;
    Kind kind_;
    ResultSet* source_ = nullptr;

    State state_ = State::Inactive;
    QList<Field> fields_;
    QString writeTable_;    // the table after "from", where changes go
    bool rowIds_ = false;   // rows carry the database's row identity
    bool keyless_ = false;  // and are written back by it
    bool uniqueIdentity_ = false;
    std::vector<RowPtr> rows_;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    QList<Value> editBackup_;
    int insertReturn_ = -1;  // current row before an insert started
    std::vector<Change> pending_;
    int reads_ = 0;

    std::vector<std::function<void()>> listeners_;
    std::unique_ptr<Statement> select_;
    std::map<QString, std::unique_ptr<Statement>> writers_;
};

}  // namespace quenzo::data
