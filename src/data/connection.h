#pragma once

#include "data/dberror.h"
#include "data/value.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace quenzo::data {

using Row = std::vector<Value>;

// How the module reaches a database: fixed for both of its connections but
// for the database name, the character set and the client library.
struct ConnectionParams {
    QString database;                                     // "server:name"
    QString user = QStringLiteral("sysdba");
    QString password = QStringLiteral("gravelpit");
    QString role = QStringLiteral("RoleName");
    QString charset;                                      // empty: none, the server's default
    int dialect = 3;
    QString clientLibrary = QStringLiteral("gds32.dll");  // or "{folder}\\GDS32.DLL"
};

// A column of a result or a parameter, as the server describes it.
struct ColumnInfo {
    QString name;      // the column's own name
    QString alias;     // the name in the result ("QDEREG" of "count(*) as QDEREG")
    QString relation;  // table, empty for expressions
    Value::Type type = Value::Type::Null;
    int sqlType = 0;   // SQL_VARYING, SQL_TEXT, ... without the nullable bit
    int subType = 0;
    int width = 0;     // characters of a text column, bytes of others
    int scale = 0;     // decimals of a NUMERIC/DECIMAL
    int charset = 0;
    bool nullable = true;
    bool fixedWidth = false;  // CHAR: trailing blanks are part of the value
    bool blob = false;
};

struct ResultRows {
    QList<ColumnInfo> columns;
    std::vector<Row> rows;
    int indexOf(QStringView column) const;  // by result name, -1 when absent
};

class Connection;
class Transaction;

// A prepared statement, prepared once on first use and run any number of
// times. Parameters ("?") are bound in order; NULL binds as NULL.
class Statement {
public:
    Statement(Connection& connection, QString sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return sql_; }
    // The columns of its result as the server describes them, without
    // running it; prepared in a transaction of its own, or in `transaction`.
    const QList<ColumnInfo>& columns();
    const QList<ColumnInfo>& columns(Transaction& transaction);

    // In a read-committed transaction of its own, committed at the end.
    ResultRows query(const QList<Value>& params = {});
    qint64 execute(const QList<Value>& params = {});  // rows affected

    // Inside a transaction the caller commits.
    ResultRows query(Transaction& transaction, const QList<Value>& params = {});
    qint64 execute(Transaction& transaction, const QList<Value>& params = {});
    // Runs a write without asking the server how many rows it touched (a
    // round trip of its own), for statements that touch exactly one row.
    void run(Transaction& transaction, const QList<Value>& params = {});

    struct Impl;  // client handles, internal to the data layer

private:
    friend class Connection;
    enum class Count { Rows, Skip };
    qint64 run(Transaction& transaction, const QList<Value>& params, ResultRows* result, Count count);
    qint64 runPrepared(Transaction& transaction, const QList<Value>& params, ResultRows* result, Count count);
    Connection* connection_;
    QString sql_;
    std::unique_ptr<Impl> d_;
};

// Whether a statement that finds a row locked by another transaction waits
// for that transaction to end, or fails at once.
enum class LockWait { Wait, NoWait };

// A read-committed transaction, rolled back unless committed. It waits on
// locks unless told not to.
class Transaction {
public:
    explicit Transaction(Connection& connection, LockWait wait = LockWait::Wait);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const;
    // Throws why the transaction can no longer be used: the lost link that
    // ended it, or that it was ended.
    [[noreturn]] void throwEnded() const;

    struct Impl;  // client handles, internal to the data layer

private:
    friend class Connection;
    friend class Savepoint;
    friend class Statement;
    Connection* connection_;
    std::unique_ptr<Impl> d_;
};

// A savepoint in a transaction: what is done after it can be undone alone.
// It is rolled back to when the object goes without being released (an
// error under way, say), unless the transaction has ended by then.
class Savepoint {
public:
    explicit Savepoint(Transaction& transaction);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Keeps what was done since, and forgets the savepoint.
    void release();
    // Undoes what was done since; the savepoint stays, to roll back to again.
    void rollBack();

private:
    void run(const QString& sql);
    Transaction& transaction_;
    QString name_;
    bool released_ = false;
};

// One attachment to a database, opened on first use with the parameters in
// force at that moment. An attachment whose link to the server is lost is
// dropped, with its transactions and statements, so that the next use opens
// a new one once the server answers again.
class Connection {
public:
    Connection();
    explicit Connection(ConnectionParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionParams& params() const { return params_; }
    // Parameters take effect at the next open.
    void setParams(const ConnectionParams& params) { params_ = params; }

    void open();
    void close();
    bool isOpen() const;

    // One statement in a transaction of its own. The statements of the last
    // few texts stay prepared, so a text run again is not prepared again.
    qint64 execute(const QString& sql, const QList<Value>& params = {});
    ResultRows query(const QString& sql, const QList<Value>& params = {});

    // Statements prepared since the connection object was made.
    int prepareCount() const { return prepareCount_; }

    // Creates a database with the given parameters; 0 page size keeps the server's.
    static void createDatabase(const ConnectionParams& params, const QString& defaultCharset,
                               bool forcedWrites = true, int pageSize = 0);

    struct Impl;  // client handles, internal to the data layer

private:
    friend class Statement;
    friend class Transaction;
    Statement& cached(const QString& sql);
    // A lost link drops the attachment, and ends its transactions with that error.
    void lost(const ConnectionLost& error);

    ConnectionParams params_;
    std::unique_ptr<Impl> d_;
    std::vector<Statement*> statements_;
    std::vector<Transaction*> transactions_;
    std::vector<std::unique_ptr<Statement>> recent_;  // most recently used last
    int prepareCount_ = 0;
};

}  // namespace quenzo::data
