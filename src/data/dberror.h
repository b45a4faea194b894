#pragma once

#include "platform/error.h"

namespace quenzo::data {

// An error of the database or of its client library, with the server's
// message and codes.
class DbError : public Error {
public:
    DbError(const QString& message, long gdsCode = 0, int sqlCode = 0, QString sqlState = {})
        : Error(message), gdsCode_(gdsCode), sqlCode_(sqlCode), sqlState_(std::move(sqlState)) {}

    QString className() const override { return QStringLiteral("EDatabaseError"); }
    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }
    const QString& sqlState() const { return sqlState_; }
    // The statement met a row another transaction has changed, or a unique
    // key another transaction holds or has written: lock and update
    // conflicts, deadlocks and duplicate keys.
    bool conflict() const;

private:
    long gdsCode_;
    int sqlCode_;
    QString sqlState_;
};

// The link to the server is gone (the server stopped, the network failed):
// nothing more can be done on that attachment, so a routine that would skip
// a refused row must stop instead. It names the statement that met it, when
// it was one.
class ConnectionLost : public DbError {
public:
    explicit ConnectionLost(const DbError& error, QString statement = {}) : DbError(error), statement_(std::move(statement)) {}
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

}  // namespace quenzo::data
