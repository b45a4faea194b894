/*
 * Creates Firebird databases for tests inside the shared test server's folder and deletes them
 * when done. Suite and work-area databases are copied from a template file that is built once for
 * each schema and character set, under a lock shared by all test processes. Databases built
 * directly from the schema statements take the build's options instead. A TestDatabase owns its
 * file and removes it on destruction unless it was moved from. fill inserts rows in a single
 * transaction, and publishAs maps a Windows name to the file in the server's databases.conf, so
 * programs can open it by that name.
 */
#include "support/testdb.h"

#include "data/tables.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <atomic>
#include <optional>
#include <unistd.h>

namespace quenzo::test {

namespace {

data::ConnectionParams paramsFor(const QString& file, const QString& charset, const QString& host = TestServer::host()) {
    data::ConnectionParams p;
    p.database = host + u':' + file;
    p.charset = charset;
    return p;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Creates `file` and runs the statements that build `database`'s tables on it.
void buildFromScript(const QString& file, std::optional<data::Database> database, const QString& charset, bool forcedWrites) {
    QFile::remove(file);
    // An empty charset creates the database with NONE. When no schema is given, the database is
    // left without tables.
    data::Connection::createDatabase(paramsFor(file, {}), charset.isEmpty() ? QStringLiteral("NONE") : charset, forcedWrites);
    if (!database) return;
    data::Connection c(paramsFor(file, {}));
    for (const QString& statement : data::schemaStatements(*database)) c.execute(statement);
}

QString uniqueFile(const QString& tag) {
    static std::atomic<int> counter{0};
    const QString dir = TestServer::folder() + QStringLiteral("/tests");
    QDir().mkpath(dir);
    // Process id, tag and a per-process counter, such as "4321-suite3.fdb", keep names apart
    // across test processes sharing the folder and across threads within one.
    return QStringLiteral("%1/%2-%3%4.fdb").arg(dir).arg(getpid()).arg(tag).arg(++counter);
}

// Databases are copied from a template built once per schema version: making
// one from the scripts takes far longer than copying a file.
QString templateFor(data::Database database, const QString& charset) {
    const QByteArray content = data::schemaStatements(database).join(u';').toUtf8();
    // The first 12 hex digits of a SHA-1 over the joined statements and the charset. Any change to
    // the schema or the charset picks a new template file.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(content + charset.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString dir = TestServer::folder() + QStringLiteral("/templates");
    QDir().mkpath(dir);
    const QString path = dir + (database == data::Database::Suite ? QStringLiteral("/suite-") : QStringLiteral("/workarea-")) + hash +
                         QStringLiteral(".fdb");
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(120000);
    // The lock is held until the function returns, so only one process builds a given template and
    // the others wait for it. A lock older than two minutes counts as stale.
    lock.lock();
    if (QFileInfo::exists(path)) return path;
    // Forced writes off: test databases are thrown away, and commits dominate their cost.
    const QString building = path + QStringLiteral(".new");
    buildFromScript(building, database, charset, false);
    if (!QFile::rename(building, path)) qFatal("cannot rename %s", qPrintable(building));
    return path;
}

TestDatabase copyOf(const QString& templ, const QString& charset) {
    const QString file = uniqueFile({});
    QFile::remove(file);
    if (!QFile::copy(templ, file)) qFatal("cannot copy %s", qPrintable(templ));
    // Each copy is left readable and writable by its owner only.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return TestDatabase::fromFile(file, charset);
}

}  // namespace

QString TestServer::host() { return QStringLiteral("127.0.0.1/" QUENZO_TEST_FB_PORT); }
QString TestServer::folder() { return QStringLiteral(QUENZO_TEST_FB_DIR); }

TestDatabase TestDatabase::suite(const Fill& fill) {
    // The template is built with WIN1252, but suite copies connect with no charset, while
    // work-area copies connect with win1252.
    TestDatabase db = copyOf(templateFor(data::Database::Suite, QStringLiteral("WIN1252")), {});
    db.fill(fill);
    return db;
}

TestDatabase TestDatabase::workArea(const Fill& fill) {
    TestDatabase db = copyOf(templateFor(data::Database::WorkArea, QStringLiteral("WIN1252")), QStringLiteral("win1252"));
    db.fill(fill);
    return db;
}

TestDatabase TestDatabase::empty(const QString& defaultCharset) {
    const QString file = uniqueFile(QStringLiteral("empty"));
    // No tables, and the default charset is whatever the caller names.
    buildFromScript(file, std::nullopt, defaultCharset, false);
    return fromFile(file, {});
}

TestDatabase TestDatabase::suiteIn(const QString& defaultCharset) {
    const QString file = uniqueFile(QStringLiteral("suite"));
    buildFromScript(file, data::Database::Suite, defaultCharset, false);
    return fromFile(file, {});
}

TestDatabase TestDatabase::durableSuite() {
    const QString file = uniqueFile(QStringLiteral("durable"));
    // The only build here with forced writes on.
    buildFromScript(file, data::Database::Suite, QStringLiteral("WIN1252"), true);
    return fromFile(file, {});
}

TestDatabase TestDatabase::fromFile(const QString& file, const QString& charset) {
    return TestDatabase(file, charset, TestServer::host(), TestServer::folder());
}

TestDatabase TestDatabase::copyTo(const QString& host, const QString& serverFolder) const {
    const QString dir = serverFolder + QStringLiteral("/tests");
    QDir().mkpath(dir);
    // The copy keeps its file name but moves into the other server's tests folder. It also keeps
    // its charset.
    const QString file = dir + u'/' + QFileInfo(file_).fileName();
    QFile::remove(file);
    if (!QFile::copy(file_, file)) qFatal("cannot copy %s", qPrintable(file_));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return TestDatabase(file, charset_, host, serverFolder);
}

TestDatabase::TestDatabase(TestDatabase&& other) noexcept
    : file_(std::move(other.file_)), charset_(std::move(other.charset_)), host_(std::move(other.host_)),
      serverFolder_(std::move(other.serverFolder_)) {
    // Clearing the moved-from file name leaves the file to be removed by one destructor only.
    other.file_.clear();
}

TestDatabase::~TestDatabase() {
    if (!file_.isEmpty()) QFile::remove(file_);
}

QString TestDatabase::database() const { return host_ + u':' + file_; }

data::ConnectionParams TestDatabase::params() const { return paramsFor(file_, charset_, host_); }

void TestDatabase::fill(const Fill& fill) const {
    // An empty fill does not open a connection at all.
    if (fill.isEmpty()) return;
    data::Connection c(params());
    data::Transaction t(c);
    for (const TableRows& table : fill) {
        QStringList marks;
        // One "?" per column, so each row is bound to a prepared INSERT instead of being spliced
        // into the SQL text.
        for (qsizetype i = 0; i < table.columns.size(); ++i) marks << QStringLiteral("?");
        data::Statement insert(c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table.table, table.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const auto& row : table.rows) insert.execute(t, row);
    }
    // All tables go in one transaction, so an insert that throws leaves none of the fill
    // committed.
    t.commit();
}

void TestDatabase::publishAs(const QString& windowsName) const {
    const QString conf = serverFolder_ + QStringLiteral("/databases.conf");
    QLockFile lock(conf + QStringLiteral(".lock"));
    // Serialises edits to databases.conf across processes sharing the server folder.
    lock.lock();
    const QDateTime before = QFileInfo(conf).lastModified();
    QStringList lines = QString::fromUtf8(readFile(conf)).split(u'\n', Qt::SkipEmptyParts);
    // Any earlier mapping for the same Windows name is dropped, so the name maps to this file
    // alone.
    lines.removeIf([&](const QString& line) { return line.startsWith(windowsName + QStringLiteral(" = ")); });
    lines << windowsName + QStringLiteral(" = ") + file_;
    QFile out(conf);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(conf));
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    out.close();
    // The server reads the file again only when its time stamp moves to a later second.
    const qint64 next = std::max(QDateTime::currentSecsSinceEpoch(), before.toSecsSinceEpoch() + 1);
    // The file is reopened because setting its time needs an open file.
    out.open(QIODevice::ReadWrite);
    out.setFileTime(QDateTime::fromSecsSinceEpoch(next), QFileDevice::FileModificationTime);
}

}  // namespace quenzo::test
