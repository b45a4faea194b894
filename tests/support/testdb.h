#pragma once

#include "data/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quenzo::test {

// Rows to put in one table: its columns, then one list of values per row.
struct TableRows {
    QString table;
    QStringList columns;
    QList<QList<data::Value>> rows;
};
using Fill = QList<TableRows>;

// The private Firebird server the tests run against (started by CTest).
struct TestServer {
    static QString host();    // "127.0.0.1/port"
    static QString folder();  // the server's own folder
};

// A fresh database on the test server, copied from a template built once
// from the schema scripts, and deleted with this object.
class TestDatabase {
public:
    static TestDatabase suite(const Fill& fill = {});
    static TestDatabase workArea(const Fill& fill = {});
    // An empty database without tables, in the given default character set.
    static TestDatabase empty(const QString& defaultCharset);
    // The suite's tables in a database of that default character set, built
    // from the script (no template): "NONE" as the suite's old databases are.
    static TestDatabase suiteIn(const QString& defaultCharset);
    // A suite database with forced writes on, as real ones have: for
    // measuring, where every commit waits for the disk.
    static TestDatabase durableSuite();

    TestDatabase(TestDatabase&& other) noexcept;
    ~TestDatabase();

    QString file() const { return file_; }
    // "127.0.0.1/port:/path/file.fdb"
    QString database() const;
    // The module's connection parameters for this database ("win1252" for a work area).
    data::ConnectionParams params() const;

    void fill(const Fill& fill) const;
    // Makes the server resolve `windowsName` (such as "C:\velmora\dados\velmora.bd")
    // to this database; tests that do this share the name and must not run in parallel.
    void publishAs(const QString& windowsName) const;

    // Wraps an existing database file, which is deleted with this object.
    static TestDatabase fromFile(const QString& file, const QString& charset);

    // A copy of this database's file (its connections closed) in the folder
    // of the server at `host`, served there.
    TestDatabase copyTo(const QString& host, const QString& serverFolder) const;

private:
    TestDatabase(QString file, QString charset, QString host, QString serverFolder)
        : file_(std::move(file)), charset_(std::move(charset)), host_(std::move(host)), serverFolder_(std::move(serverFolder)) {}
    QString file_;
    QString charset_;
    QString host_;          // the server that serves the file
    QString serverFolder_;  // and its own folder, where databases.conf is
};

}  // namespace quenzo::test
