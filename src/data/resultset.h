#pragma once

#include "data/connection.h"
#include "data/storedvalue.h"
#include "data/tables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quenzo::data {

// The rows of one table a person edits in the window (the establishment
// records, the reporting period), read into a cache with a current row.
// A post writes the row's change at once and reads the rows again, keeping
// the current row by its position; a row is found again by the database's
// row identity and its values as read, so that a row another user changed
// meanwhile is not overwritten. Everything else reads and writes with plain
// statements.
class ResultSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    ResultSet(QString name, Connection& connection, const TableDef& table);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    const QString& name() const { return name_; }
    const TableDef& table() const { return table_; }

    // The rows read at the next open: those `condition` selects (every row
    // when it is empty), its "?" bound to `params` in order.
    void setFilter(QString condition, QList<Value> params = {});

    void open();
    void close();  // a change not yet posted is dropped
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Moving while a row is being edited posts it when it was changed and
    // cancels the edit otherwise. Moving past either end stays on the end row.
    void first();
    void moveBy(int rows);
    int recordCount();
    bool isEmpty() { return recordCount() == 0; }
    int recNo();  // 1-based position of the current row, 0 when empty

    // Fields of the current row: the table's columns. A field the table does
    // not have is an error.
    Value value(QStringView field);
    QString asString(QStringView field) { return value(field).toString(); }
    QDate asDate(QStringView field) { return value(field).toDate(); }
    // Only while editing or inserting; texts are cut to the field's width,
    // a number the column cannot hold is refused.
    void setValue(QStringView field, const Value& value);
    // A cached row by its position (0-based), without moving to it; for grids.
    Value valueAt(int row, QStringView field);

    // Told whenever the rows of the cache change or the result set opens or closes.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

    void append();  // a new row at the end
    void insert();  // a new row at the current position
    void edit();
    // Writes the row being edited or inserted and reads the rows again. A
    // write the database refuses throws, and the row stays as it was being
    // edited, unwritten.
    void post();
    void cancel();

    // Told when a row is started, before the caller fills it.
    std::function<void(ResultSet&)> onNewRecord;

private:
    struct Field : StoredColumn {
        int column = -1;  // position in the query's result
    };
    struct CachedRow;
    using RowPtr = std::shared_ptr<CachedRow>;
    int requireField(QStringView field) const;
    void requireOpen() const;
    void readRows(int position);
    void setPosition(int position);
    void checkBrowseMode();
    void startRow(int position);
    void write(CachedRow& row);
    void notify();

    QString name_;
    Connection& connection_;
    const TableDef& table_;
    QString condition_;
    QList<Value> params_;

    State state_ = State::Inactive;
    QList<Field> fields_;
    std::vector<RowPtr> rows_;
    int current_ = -1;
    bool modified_ = false;
    QList<Value> editBackup_;
    int insertReturn_ = -1;  // current row before an insert started

    std::vector<std::function<void()>> listeners_;
    std::unique_ptr<Statement> select_;
};

}  // namespace quenzo::data
