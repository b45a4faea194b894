#pragma once

#include "platform/error.h"

namespace quenzo::data {

// An error of the database or of its client library, with the server's
// message and codes.
class DbError : public Error {
public:
    DbError(const QString& message, long gdsCode = 0, int sqlCode = 0, QString sqlState = {}, bool connectionLost = false)
        : Error(message), gdsCode_(gdsCode), sqlCode_(sqlCode), sqlState_(std::move(sqlState)), connectionLost_(connectionLost) {}

    QString className() const override { return QStringLiteral("EDatabaseError"); }
    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }
    const QString& sqlState() const { return sqlState_; }
    // The statement met a row another transaction has changed, or a unique
    // key another transaction holds or has written: lock and update
    // conflicts, deadlocks and duplicate keys.
    bool conflict() const;
    // The link to the server is gone (the server stopped, the network
    // failed): nothing more can be done on that attachment.
    bool connectionLost() const { return connectionLost_; }

private:
    long gdsCode_;
    int sqlCode_;
    QString sqlState_;
    bool connectionLost_;
};

// Whether `error` tells that the link to the server was lost: no later write
// can succeed, so a routine that skips a refused row must stop instead.
inline bool connectionLost(const Error& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    return db && db->connectionLost();
}

}  // namespace quenzo::data
