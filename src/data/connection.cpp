/*
 * Opens Firebird attachments through the loaded client API, runs statements in read-committed
 * transactions, and converts between Value and the client's binary message buffers. A Connection
 * attaches on first use and stamps each attachment with a new generation number. A Transaction
 * starts on that attachment and registers itself in the connection's list. A Statement prepares
 * lazily whenever its stored generation differs from the connection's. Each run binds the
 * parameters into an input message, executes the statement or walks a cursor, and decodes every
 * fetched row. When the link is lost, lost() records the error on the live transactions and
 * close() drops every statement's handles, so the next use opens and prepares anew.
 */
#include "data/connection.h"

#include "data/fbapi.h"
#include "platform/win1252.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

using namespace Firebird;

namespace quenzo::data {

namespace {

// Ids as the server reports them in column metadata; they choose between UTF-8 and Windows-1252
// conversion.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1252 = 53;

// Every statement of the module: read committed, newest committed version,
// wait on locks with no time limit, so that a station never fails because
// another one is writing; only a lock taken to be refused at once does not wait.
constexpr unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_wait};
// Must keep the same length as kTpb, because the transaction start passes sizeof kTpb for either
// buffer.
constexpr unsigned char kTpbNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_nowait};

// Days between the Julian day number and Firebird's day 0 (17 Nov 1858).
constexpr qint64 kDateOffset = 2400001;

// Matching is case- and blank-insensitive, so " utf8 " gives kCharsetUtf8. Any name not listed,
// like "ISO8859_1", falls back to NONE, which is then converted as Windows-1252.
unsigned charsetId(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n == u"NONE") return kCharsetNone;
    if (n == u"WIN1252") return kCharsetWin1252;
    if (n == u"UTF8") return kCharsetUtf8;
    if (n == u"OCTETS") return kCharsetOctets;
    return kCharsetNone;
}

// Turns a text column's byte length into characters: a UTF8 VARCHAR(10) reports 40 bytes, and 40 /
// 4 = 10.
int bytesPerChar(unsigned charset) {
    return charset == kCharsetUtf8 ? 4 : charset == kCharsetUnicodeFss ? 3 : 1;
}

// Only UTF8 and UNICODE_FSS are read as UTF-8; NONE, OCTETS, WIN1252 and any other id go through
// Windows-1252.
QString decodeText(const char* data, qsizetype size, unsigned charset) {
    if (charset == kCharsetUtf8 || charset == kCharsetUnicodeFss) return QString::fromUtf8(data, size);
    return platform::fromWin1252(data, size);
}

QByteArray encodeText(const QString& text, unsigned charset) {
    if (charset == kCharsetUtf8 || charset == kCharsetUnicodeFss) return text.toUtf8();
    return platform::toWin1252(text);
}

// `scale` is the server's, negative for decimals: an INTEGER with scale -2 (NUMERIC(9,2)) becomes
// Decimal, and with scale 0 it becomes Integer. Booleans read as Integer. A BLOB is Text only for
// sub-type 1. Unlisted types give Null.
Value::Type valueType(unsigned sqlType, int scale, int subType) {
    switch (sqlType) {
    case SQL_VARYING:
    case SQL_TEXT: return Value::Type::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scale < 0 ? Value::Type::Decimal : Value::Type::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Value::Type::Double;
    case SQL_TYPE_DATE: return Value::Type::Date;
    case SQL_TYPE_TIME: return Value::Type::Time;
    case SQL_TIMESTAMP: return Value::Type::Timestamp;
    case SQL_BLOB: return subType == 1 ? Value::Type::Text : Value::Type::Bytes;
    case SQL_BOOLEAN: return Value::Type::Integer;
    default: return Value::Type::Null;
    }
}

QList<ColumnInfo> describe(ThrowStatusWrapper* st, IMessageMetadata* meta) {
    QList<ColumnInfo> out;
    if (!meta) return out;
    const unsigned count = meta->getCount(st);
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta->getField(st, i));
        c.alias = QString::fromUtf8(meta->getAlias(st, i));
        c.relation = QString::fromUtf8(meta->getRelation(st, i));
        c.sqlType = int(meta->getType(st, i));
        c.subType = meta->getSubType(st, i);
        // The server gives decimals as a negative scale; the sign is flipped so that ColumnInfo
        // holds a count of decimals, for example -2 becomes 2.
        c.scale = -meta->getScale(st, i);
        c.charset = int(meta->getCharSet(st, i));
        c.nullable = meta->isNullable(st, i);
        // The sign is flipped back here, because valueType expects the server's form.
        c.type = valueType(unsigned(c.sqlType), -c.scale, c.subType);
        c.fixedWidth = c.sqlType == SQL_TEXT;
        c.blob = c.sqlType == SQL_BLOB;
        const unsigned length = meta->getLength(st, i);
        // Only CHAR and VARCHAR widths are divided into characters. A text blob keeps its length
        // in bytes.
        c.width = c.type == Value::Type::Text && c.sqlType != SQL_BLOB ? int(length) / bytesPerChar(unsigned(c.charset))
                                                                        : int(length);
        // Only decimals keep a scale, so an integer or float column always reports 0.
        if (c.type != Value::Type::Decimal) c.scale = 0;
        out.append(c);
    }
    return out;
}

// Message offsets come from the server's layout, and memcpy reads them without needing alignment
// for T.
template <class T>
T readAt(const unsigned char* buffer, unsigned offset) {
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <class T>
void writeAt(unsigned char* buffer, unsigned offset, T value) {
    std::memcpy(buffer + offset, &value, sizeof value);
}

// ISC_DATE counts days from day 0, so adding the offset gives the Julian day. For example,
// Firebird day 51544 becomes 2451545, which is 1 Jan 2000.
QDate toDate(ISC_DATE date) { return QDate::fromJulianDay(qint64(date) + kDateOffset); }
ISC_DATE fromDate(const QDate& date) { return ISC_DATE(date.toJulianDay() - kDateOffset); }
// Firebird keeps times in ten-thousandths of a second.
QTime toTime(ISC_TIME time) { return QTime::fromMSecsSinceStartOfDay(int(time / 10)); }
// Milliseconds times 10. Reading divides by 10, so a stored time of 123456789 comes back as
// 12345678 ms and the last digit is lost.
ISC_TIME fromTime(const QTime& time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }

}  // namespace

// Matches against the result name, not the column's own name. When two columns share an alias, the
// first one wins.
int ResultRows::indexOf(QStringView column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].alias.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Connection

struct Connection::Impl {
    const fb::Api* api = nullptr;
    IAttachment* attachment = nullptr;
    // Copied into each prepared statement, which encodes text parameters with it. Result columns
    // decode with their own charset instead.
    unsigned charset = kCharsetNone;
    quint64 generation = 0;  // moves at every open, so statements know to prepare again
};

namespace {
// One counter for the whole process, so two opens never share a number, even across Connection
// objects.
quint64 nextGeneration() {
    static quint64 counter = 0;
    return ++counter;
}

// User and password are always sent, while role and charset are added only when given. The caller
// owns the builder and must dispose of it.
IXpbBuilder* connectionDpb(const fb::Api& api, ThrowStatusWrapper* st, const ConnectionParams& p) {
    IXpbBuilder* dpb = api.util->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
    dpb->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty()) dpb->insertString(st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    if (!p.charset.isEmpty()) dpb->insertString(st, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertInt(st, isc_dpb_sql_dialect, p.dialect);
    return dpb;
}

// Database names are passed as the suite writes them; the server resolves
// Windows-style names through its aliases.
QByteArray databaseName(const QString& database) { return platform::toWin1252(database); }
}  // namespace

Connection::Connection() = default;
Connection::Connection(ConnectionParams params) : params_(std::move(params)) {}
// close() rolls back the registered transactions and frees every statement's server handle while
// the attachment still exists. Clearing recent_ afterwards destroys the cached statements, which
// unregister themselves.
Connection::~Connection() {
    close();
    recent_.clear();
}

bool Connection::isOpen() const { return d_ && d_->attachment; }

// The new Impl is installed only after attachDatabase succeeds, so a failed attach leaves the
// connection closed. The Release guard disposes of the parameter buffer whether the attach returns
// or throws.
void Connection::open() {
    if (isOpen()) return;
    const fb::Api& api = fb::load(fb::libraryFileFor(params_.clientLibrary));
    auto impl = std::make_unique<Impl>();
    impl->api = &api;
    impl->charset = charsetId(params_.charset);
    impl->attachment = fb::call(api, [&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = connectionDpb(api, st, params_);
        struct Release {
            IXpbBuilder* b;
            ~Release() { b->dispose(); }
        } release{dpb};
        return api.provider->attachDatabase(st, databaseName(params_.database).constData(), dpb->getBufferLength(st),
                                            dpb->getBuffer(st));
    });
    // A fresh generation makes every statement prepared on an earlier attachment prepare again.
    impl->generation = nextGeneration();
    d_ = std::move(impl);
}

// Order matters here: transactions roll back first, then statement handles are freed, and only
// then does the attachment detach. Rollback errors are swallowed, because detaching ends those
// transactions anyway.
void Connection::close() {
    if (!isOpen()) return;
    for (Transaction* t : transactions_) {
        try {
            t->rollback();
        } catch (const DbError&) {
            // The attachment goes next; its transactions go with it.
        }
    }
    // Destroying each Impl frees its server statement while the attachment is still attached.
    for (Statement* s : statements_) s->d_.reset();
    const fb::Api& api = *d_->api;
    IAttachment* attachment = d_->attachment;
    // Dropped before detaching, so the connection counts as closed even when detach throws.
    d_.reset();
    try {
        fb::call(api, [&](ThrowStatusWrapper* st) { attachment->detach(st); });
    } catch (const DbError&) {
        attachment->release();  // the link is gone already; free the handle
    }
}

// A most-recently-used list of 32 statements, matched by exact text. A hit rotates the statement
// to the back. A miss with 32 kept removes the front one, the least recently used, before
// appending. The returned reference stays valid only until a later call evicts that statement.
Statement& Connection::cached(const QString& sql) {
    constexpr size_t kKept = 32;
    auto found = std::find_if(recent_.begin(), recent_.end(), [&](const auto& s) { return s->sql() == sql; });
    if (found != recent_.end()) {
        std::rotate(found, found + 1, recent_.end());
    } else {
        if (recent_.size() == kKept) recent_.erase(recent_.begin());
        recent_.push_back(std::make_unique<Statement>(*this, sql));
    }
    return *recent_.back();
}

// Runs the cached statement in its own transaction, committed when it succeeds.
qint64 Connection::execute(const QString& sql, const QList<Value>& params) { return cached(sql).execute(params); }

ResultRows Connection::query(const QString& sql, const QList<Value>& params) { return cached(sql).query(params); }

// The library is loaded independently of any Connection. The attachment that createDatabase
// returns is detached at once, so the call only leaves the database on the server.
void Connection::createDatabase(const ConnectionParams& params, const QString& defaultCharset, bool forcedWrites,
                                int pageSize) {
    const fb::Api& api = fb::load(fb::libraryFileFor(params.clientLibrary));
    fb::call(api, [&](ThrowStatusWrapper* st) {
        IXpbBuilder* dpb = connectionDpb(api, st, params);
        struct Release {
            IXpbBuilder* b;
            ~Release() { b->dispose(); }
        } release{dpb};
        // The database's default character set, which is separate from the connection charset that
        // connectionDpb already added.
        if (!defaultCharset.isEmpty()) dpb->insertString(st, isc_dpb_set_db_charset, defaultCharset.toUtf8().constData());
        if (pageSize > 0) dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertInt(st, isc_dpb_force_write, forcedWrites ? 1 : 0);
        IAttachment* att = api.provider->createDatabase(st, databaseName(params.database).constData(),
                                                        dpb->getBufferLength(st), dpb->getBuffer(st));
        att->detach(st);
    });
}

// ---------------------------------------------------------------------------
// Transaction

struct Transaction::Impl {
    const fb::Api* api = nullptr;
    ITransaction* handle = nullptr;
    std::optional<ConnectionLost> endedBy;  // the lost link that ended it
};

// Stores the error in every active transaction, so a later commit or throwEnded reports the lost
// link rather than a plain "ended". close() then rolls those transactions back and clears their
// handles.
void Connection::lost(const ConnectionLost& error) {
    if (!isOpen()) return;
    for (Transaction* t : transactions_)
        if (t->isActive()) t->d_->endedBy = error;
    close();
}

// The loop runs at most twice. If starting fails with ConnectionLost on a connection that was open
// with no active transaction, lost() closes it and the second pass reopens. For example, a server
// restarted while the station sat idle costs one retry. A connection that was closed beforehand,
// or one with work under way, rethrows at once.
Transaction::Transaction(Connection& connection, LockWait wait) : connection_(&connection), d_(std::make_unique<Impl>()) {
    for (bool again = false;; again = true) {
        // An attachment that lost its server while idle is opened anew once:
        // with no transaction under way on it, nothing is lost by that.
        const bool idle = connection.isOpen() && std::none_of(connection.transactions_.begin(), connection.transactions_.end(),
                                                              [](const Transaction* t) { return t->isActive(); });
        connection.open();
        d_->api = connection.d_->api;
        IAttachment* att = connection.d_->attachment;
        // The same length is passed for either buffer at the start call below.
        static_assert(sizeof kTpb == sizeof kTpbNoWait);
        const unsigned char* tpb = wait == LockWait::Wait ? kTpb : kTpbNoWait;
        try {
            d_->handle = fb::call(*d_->api, [&](ThrowStatusWrapper* st) { return att->startTransaction(st, sizeof kTpb, tpb); });
            break;
        } catch (const ConnectionLost& e) {
            connection.lost(e);
            if (again || !idle) throw;
        }
    }
    // Registered only once a handle exists, so a constructor that throws leaves nothing in the
    // list.
    connection.transactions_.push_back(this);
}

// A committed transaction has no handle, so rollback does nothing here. Unregistering always
// happens, even when the rollback failed.
Transaction::~Transaction() {
    try {
        rollback();
    } catch (const DbError&) {
        // Nothing more can be done for a transaction whose link is gone.
    }
    auto& list = connection_->transactions_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Transaction::isActive() const { return d_->handle != nullptr; }

// The stored ConnectionLost is thrown as a copy, so every later use reports the same lost link.
void Transaction::throwEnded() const {
    if (d_->endedBy) throw *d_->endedBy;
    throw DbError(QStringLiteral("A transação já foi encerrada."));
}

// On a lost link the handle is still set, so lost() marks this transaction as ended by that error
// before rethrowing. On other errors the handle stays, and the transaction remains active for a
// rollback.
void Transaction::commit() {
    if (!d_->handle) throwEnded();
    ITransaction* handle = d_->handle;
    try {
        fb::call(*d_->api, [&](ThrowStatusWrapper* st) { handle->commit(st); });
    } catch (const ConnectionLost& e) {
        connection_->lost(e);
        throw;
    }
    // Cleared only after the server confirms the commit.
    d_->handle = nullptr;
}

// The handle is cleared before the call, so the transaction is inactive even if the rollback
// fails, and a second call returns at once. On failure the client handle is released before
// rethrowing.
void Transaction::rollback() {
    if (!d_->handle) return;
    ITransaction* handle = d_->handle;
    d_->handle = nullptr;
    try {
        fb::call(*d_->api, [&](ThrowStatusWrapper* st) { handle->rollback(st); });
    } catch (const DbError&) {
        handle->release();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Savepoint

Savepoint::Savepoint(Transaction& transaction) : transaction_(transaction) {
    // Unique among the savepoints of the process, so that they may nest.
    static std::atomic<quint64> made{0};
    // The counter is process-wide and atomic, giving QUENZO_1, QUENZO_2 and so on. Nested
    // savepoints in one transaction therefore never collide.
    name_ = QStringLiteral("QUENZO_%1").arg(++made);
    run(QStringLiteral("SAVEPOINT ") + name_);
}

// rollBack leaves released_ false, so a savepoint that was rolled back and not released is rolled
// back again here.
Savepoint::~Savepoint() {
    if (released_ || !transaction_.isActive()) return;
    try {
        rollBack();
    } catch (const DbError&) {
        // The transaction is rolled back whole by its owner, or its link is gone.
    }
}

// A throwaway Statement, prepared anew on each call and kept out of the connection's cache. It
// runs in the savepoint's transaction with no row count.
void Savepoint::run(const QString& sql) { Statement(*transaction_.connection_, sql).run(transaction_); }

// released_ is set only after the server accepts the release, so a failed release still rolls back
// in the destructor. ONLY releases just this savepoint and keeps any made after it.
void Savepoint::release() {
    run(QStringLiteral("RELEASE SAVEPOINT ") + name_ + QStringLiteral(" ONLY"));
    released_ = true;
}

// The savepoint is not forgotten by this, so the destructor will still roll back to it unless
// release() is called.
void Savepoint::rollBack() { run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_); }

// ---------------------------------------------------------------------------
// Statement

struct Statement::Impl {
    const fb::Api* api = nullptr;
    IAttachment* attachment = nullptr;
    unsigned charset = kCharsetNone;
    // Compared with the connection's generation; when they differ, this Impl belongs to an earlier
    // attachment and the statement is prepared again.
    quint64 generation = 0;
    IStatement* handle = nullptr;
    // The server's parameter shape. bind builds its own message from it, typed after the values.
    IMessageMetadata* input = nullptr;
    IMessageMetadata* output = nullptr;
    // Decides whether a run executes once or opens a cursor and fetches.
    bool hasCursor = false;
    QList<ColumnInfo> columns;

    // Uses a non-throwing status, because a destructor must not throw. If free reports an error,
    // the handle is only released on the client.
    ~Impl() {
        if (input) input->release();
        if (output) output->release();
        if (handle) {
            // Frees the server's statement; errors only mean it is gone already.
            IStatus* raw = api->master->getStatus();
            CheckStatusWrapper st(raw);
            handle->free(&st);
            if (st.getState() & IStatus::STATE_ERRORS) handle->release();
            raw->dispose();
        }
    }

    Value readColumn(ThrowStatusWrapper* st, ITransaction* tra, const unsigned char* buf, int i) const;
    QByteArray readBlob(ThrowStatusWrapper* st, ITransaction* tra, ISC_QUAD id) const;
    ISC_QUAD writeBlob(ThrowStatusWrapper* st, ITransaction* tra, const QByteArray& bytes) const;
    // The input message's shape for these values, their texts encoded.
    IMessageMetadata* describe(ThrowStatusWrapper* st, const QList<Value>& params, std::vector<QByteArray>& texts) const;
    IMessageMetadata* bind(ThrowStatusWrapper* st, ITransaction* tra, const QList<Value>& params,
                           std::vector<unsigned char>& buffer) const;
};

// Registered so that close() can drop its Impl. The connection must outlive the statement.
Statement::Statement(Connection& connection, QString sql) : connection_(&connection), sql_(std::move(sql)) {
    connection.statements_.push_back(this);
}

// The Impl is freed while the connection still lists this statement, then the statement
// unregisters.
Statement::~Statement() {
    d_.reset();
    auto& list = connection_->statements_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {

// Prepares `statement` when it has no live handle on the connection's current attachment.
void prepare(Statement::Impl*& impl, std::unique_ptr<Statement::Impl>& d, Connection::Impl& conn, ITransaction* tra,
             const QString& sql, int& prepareCount) {
    // An Impl from the current attachment is reused, so nothing goes to the server.
    if (d && d->generation == conn.generation) {
        impl = d.get();
        return;
    }
    // Counts every real prepare, including those after a reconnect.
    ++prepareCount;
    auto fresh = std::make_unique<Statement::Impl>();
    fresh->api = conn.api;
    fresh->attachment = conn.attachment;
    fresh->charset = conn.charset;
    fresh->generation = conn.generation;
    // The SQL text is always encoded as Windows-1252, whatever the connection charset.
    const QByteArray text = platform::toWin1252(sql);
    fb::call(*conn.api, [&](ThrowStatusWrapper* st) {
        // Prepared with dialect 3, independently of the dialect sent at attach.
        fresh->handle = conn.attachment->prepare(st, tra, 0, text.constData(), SQL_DIALECT_V6,
                                                 IStatement::PREPARE_PREFETCH_METADATA);
        fresh->hasCursor = fresh->handle->getFlags(st) & IStatement::FLAG_HAS_CURSOR;
        fresh->input = fresh->handle->getInputMetadata(st);
        fresh->output = fresh->handle->getOutputMetadata(st);
        fresh->columns = describe(st, fresh->output);
    });
    // The Impl is replaced only after every call above succeeded, so a failed prepare leaves `d`
    // unchanged.
    d = std::move(fresh);
    impl = d.get();
}

}  // namespace

// A value keeps its own type in the message and the server converts it to the
// parameter's type; NULL keeps the parameter's type.
IMessageMetadata* Statement::Impl::describe(ThrowStatusWrapper* st, const QList<Value>& params,
                                            std::vector<QByteArray>& texts) const {
    // Each parameter is typed after its Value, so the server converts it. A NULL leaves the type
    // that was prepared. A parameter the server declared as BLOB keeps that type, and bind later
    // writes a blob id into it.
    const unsigned count = unsigned(params.size());
    texts.assign(count, {});
    IMetadataBuilder* builder = input->getBuilder(st);
    struct ReleaseBuilder {
        IMetadataBuilder* b;
        ~ReleaseBuilder() { b->release(); }
    } releaseBuilder{builder};
    for (unsigned i = 0; i < count; ++i) {
        const Value& v = params[int(i)];
        // Tested on the server's declared type, before the builder changes it.
        const bool blob = input->getType(st, i) == SQL_BLOB;
        auto set = [&](unsigned type, unsigned length, int scale = 0) {
            builder->setType(st, i, type);
            builder->setSubType(st, i, 0);
            builder->setScale(st, i, scale);
            builder->setLength(st, i, length);
        };
        switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Text:
        case Value::Type::Bytes:
            texts[i] = v.type() == Value::Type::Text ? encodeText(v.toString(), charset) : v.toBytes();
            // Lengths are in bytes of the encoded text, at least 1, so an empty text still gets a
            // valid VARCHAR of length 1. Bytes are marked OCTETS so that the server does not
            // transliterate them.
            if (!blob) {
                set(SQL_VARYING, unsigned(std::max<qsizetype>(texts[i].size(), 1)));
                builder->setCharSet(st, i, v.type() == Value::Type::Text ? charset : kCharsetOctets);
            }
            break;
        case Value::Type::Integer: set(SQL_INT64, 8); break;
        // The scale is negative as the server expects: Decimal{12345, 2} is sent as INT64 with
        // scale -2, meaning 123.45.
        case Value::Type::Decimal: set(SQL_INT64, 8, -v.decimal().scale); break;
        case Value::Type::Double: set(SQL_DOUBLE, 8); break;
        case Value::Type::Date: set(SQL_TYPE_DATE, 4); break;
        case Value::Type::Time: set(SQL_TYPE_TIME, 4); break;
        case Value::Type::Timestamp: set(SQL_TIMESTAMP, 8); break;
        }
    }
    // The caller owns the returned metadata; runPrepared releases it after the run.
    return builder->getMetadata(st);
}

// Binds the values in order into the buffer.
IMessageMetadata* Statement::Impl::bind(ThrowStatusWrapper* st, ITransaction* tra, const QList<Value>& params,
                                        std::vector<unsigned char>& buffer) const {
    // A count mismatch throws before anything reaches the server. With no parameters, the function
    // returns null and leaves the buffer untouched.
    const unsigned count = input ? input->getCount(st) : 0;
    if (unsigned(params.size()) != count)
        throw DbError(QStringLiteral("O comando espera %1 parâmetro(s) e recebeu %2.").arg(count).arg(params.size()));
    if (count == 0) return nullptr;

    std::vector<QByteArray> texts;
    IMessageMetadata* meta = describe(st, params, texts);

    // Zero-filled to the length of the message that describe built.
    buffer.assign(meta->getMessageLength(st), 0);
    unsigned char* buf = buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const Value& v = params[int(i)];
        const unsigned off = meta->getOffset(st, i);
        // Every parameter gets its indicator: -1 marks NULL, and 0 marks a value.
        writeAt<ISC_SHORT>(buf, meta->getNullOffset(st, i), v.isNull() ? -1 : 0);
        switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Text:
        case Value::Type::Bytes:
            // For a text or byte value this is BLOB only when the server declared the parameter as
            // a blob. In that case the data goes into a new blob in this transaction and its id is
            // written.
            if (meta->getType(st, i) == SQL_BLOB) {
                writeAt(buf, off, writeBlob(st, tra, texts[i]));
            } else {
                // A VARYING is stored as a 2-byte length followed by the bytes: "abc" is written
                // as 3, then a, b, c at off + 2.
                writeAt<ISC_USHORT>(buf, off, ISC_USHORT(texts[i].size()));
                std::memcpy(buf + off + 2, texts[i].constData(), size_t(texts[i].size()));
            }
            break;
        case Value::Type::Integer: writeAt<ISC_INT64>(buf, off, v.toInt()); break;
        // The raw units are written; the scale declared in describe gives them their decimal
        // point.
        case Value::Type::Decimal: writeAt<ISC_INT64>(buf, off, v.decimal().units); break;
        case Value::Type::Double: writeAt<double>(buf, off, v.toDouble()); break;
        case Value::Type::Date: writeAt(buf, off, fromDate(v.toDate())); break;
        case Value::Type::Time: writeAt(buf, off, fromTime(v.toTime())); break;
        case Value::Type::Timestamp: {
            const QDateTime stamp = v.toDateTime();
            writeAt(buf, off, ISC_TIMESTAMP{fromDate(stamp.date()), fromTime(stamp.time())});
            break;
        }
        }
    }
    return meta;
}

// Columns are decoded in the statement's own column order, from the buffer of the row just
// fetched.
Value Statement::Impl::readColumn(ThrowStatusWrapper* st, ITransaction* tra, const unsigned char* buf, int i) const {
    const unsigned u = unsigned(i);
    // Any non-zero null indicator yields a null Value.
    if (readAt<ISC_SHORT>(buf, output->getNullOffset(st, u))) return {};
    const ColumnInfo& c = columns[i];
    const unsigned off = output->getOffset(st, u);
    const char* data = reinterpret_cast<const char*>(buf + off);
    switch (c.sqlType) {
    // The first two bytes hold the byte length of the text that follows.
    case SQL_VARYING: return decodeText(data + 2, readAt<ISC_USHORT>(buf, off), unsigned(c.charset));
    // CHAR keeps its blank padding: a CHAR(5) holding "ab" in a one-byte charset reads as "ab   ".
    case SQL_TEXT: return decodeText(data, output->getLength(st, u), unsigned(c.charset));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_BOOLEAN: {
        const qint64 n = c.sqlType == SQL_SHORT   ? readAt<ISC_SHORT>(buf, off)
                         : c.sqlType == SQL_LONG  ? readAt<ISC_LONG>(buf, off)
                         : c.sqlType == SQL_INT64 ? readAt<ISC_INT64>(buf, off)
                                                  : readAt<FB_BOOLEAN>(buf, off);
        // The scale is already positive here: an INTEGER 12345 in a column with scale 2 becomes
        // Decimal{12345, 2}.
        return c.type == Value::Type::Decimal ? Value(Decimal{n, c.scale}) : Value(n);
    }
    case SQL_FLOAT: return double(readAt<float>(buf, off));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return readAt<double>(buf, off);
    case SQL_TYPE_DATE: return toDate(readAt<ISC_DATE>(buf, off));
    case SQL_TYPE_TIME: return toTime(readAt<ISC_TIME>(buf, off));
    case SQL_TIMESTAMP: {
        const auto ts = readAt<ISC_TIMESTAMP>(buf, off);
        // The stored date and time are taken as UTC, with no time zone conversion.
        return QDateTime(toDate(ts.timestamp_date), toTime(ts.timestamp_time), Qt::UTC);
    }
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(st, tra, readAt<ISC_QUAD>(buf, off));
        // Text blobs decode with the column's charset; all other sub-types return raw bytes.
        if (c.subType == 1) return decodeText(bytes.constData(), bytes.size(), unsigned(c.charset));
        return bytes;
    }
    default:
        throw DbError(QStringLiteral("Tipo de coluna não suportado (%1) em %2.").arg(c.sqlType).arg(c.alias));
    }
}

// Reads segments of up to 32768 bytes until NO_DATA. A partial segment, reported as
// RESULT_SEGMENT, is also appended. On any error the client handle is released and the error
// rethrown.
QByteArray Statement::Impl::readBlob(ThrowStatusWrapper* st, ITransaction* tra, ISC_QUAD id) const {
    IBlob* blob = attachment->openBlob(st, tra, &id, 0, nullptr);
    QByteArray out;
    char chunk[32768];
    try {
        for (;;) {
            unsigned got = 0;
            if (blob->getSegment(st, sizeof chunk, chunk, &got) == IStatus::RESULT_NO_DATA) break;
            out.append(chunk, got);
        }
        blob->close(st);
    } catch (...) {
        blob->release();
        throw;
    }
    return out;
}

// Writes in 32768-byte segments; empty data makes a blob with no segments. createBlob fills `id`,
// and that id is bound as the parameter.
ISC_QUAD Statement::Impl::writeBlob(ThrowStatusWrapper* st, ITransaction* tra, const QByteArray& bytes) const {
    ISC_QUAD id{};
    IBlob* blob = attachment->createBlob(st, tra, &id, 0, nullptr);
    try {
        for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
            const qsizetype n = std::min<qsizetype>(32768, bytes.size() - pos);
            blob->putSegment(st, unsigned(n), bytes.constData() + pos);
        }
        blob->close(st);
    } catch (...) {
        blob->release();
        throw;
    }
    return id;
}

// A temporary transaction is started only when there is no Impl for the current attachment. If the
// connection is closed, the transaction's constructor opens it.
const QList<ColumnInfo>& Statement::columns() {
    if (!d_ || !connection_->isOpen() || d_->generation != connection_->d_->generation) {
        Transaction tra(*connection_);
        columns(tra);
        tra.commit();
    }
    return d_->columns;
}

// A lost link during prepare closes the connection, and the error is rethrown naming this
// statement's SQL.
const QList<ColumnInfo>& Statement::columns(Transaction& transaction) {
    if (!transaction.isActive()) transaction.throwEnded();
    Impl* impl = nullptr;
    try {
        prepare(impl, d_, *connection_->d_, transaction.d_->handle, sql_, connection_->prepareCount_);
    } catch (const ConnectionLost& e) {
        connection_->lost(e);
        throw ConnectionLost(e, sql_);
    }
    return d_->columns;
}

// A link lost as the statement's own transaction starts or commits is told
// as this statement's.
ResultRows Statement::query(const QList<Value>& params) {
    // Rows are fully read before the commit, since blobs and cursors need the transaction.
    try {
        Transaction tra(*connection_);
        ResultRows rows = query(tra, params);
        tra.commit();
        return rows;
    } catch (const ConnectionLost& e) {
        throw ConnectionLost(e, sql_);
    }
}

qint64 Statement::execute(const QList<Value>& params) {
    try {
        Transaction tra(*connection_);
        const qint64 affected = execute(tra, params);
        tra.commit();
        return affected;
    } catch (const ConnectionLost& e) {
        throw ConnectionLost(e, sql_);
    }
}

ResultRows Statement::query(Transaction& transaction, const QList<Value>& params) {
    ResultRows rows;
    // Skip, because a query needs no affected-row count.
    run(transaction, params, &rows, Count::Skip);
    return rows;
}

qint64 Statement::execute(Transaction& transaction, const QList<Value>& params) {
    return run(transaction, params, nullptr, Count::Rows);
}

// Skip avoids the extra getAffectedRecords call.
void Statement::run(Transaction& transaction, const QList<Value>& params) { run(transaction, params, nullptr, Count::Skip); }

// Runs the statement in `transaction`; the rows it returns go to `result`
// when given. Returns the rows a write affected when asked (0 otherwise).
qint64 Statement::run(Transaction& transaction, const QList<Value>& params, ResultRows* result, Count count) {
    // An ended transaction throws at once, with the lost link that ended it when there is one.
    if (!transaction.isActive()) transaction.throwEnded();
    // Told once the call is over: a lost link drops this statement's handles too.
    try {
        return runPrepared(transaction, params, result, count);
    } catch (const ConnectionLost& e) {
        connection_->lost(e);
        throw ConnectionLost(e, sql_);
    }
}

// Columns go into the result before the run, so an empty result still carries its columns.
qint64 Statement::runPrepared(Transaction& transaction, const QList<Value>& params, ResultRows* result, Count count) {
    ITransaction* tra = transaction.d_->handle;
    Impl* impl = nullptr;
    prepare(impl, d_, *connection_->d_, tra, sql_, connection_->prepareCount_);
    if (result) result->columns = impl->columns;
    return fb::call(*impl->api, [&](ThrowStatusWrapper* st) -> qint64 {
        std::vector<unsigned char> in;
        IMessageMetadata* inMeta = impl->bind(st, tra, params, in);
        struct Release {
            IMessageMetadata* m;
            ~Release() { if (m) m->release(); }
        } release{inMeta};
        // One output buffer is reused for every fetch, so keepRow decodes each row before the next
        // fetch overwrites it.
        std::vector<unsigned char> out(impl->output ? impl->output->getMessageLength(st) : 0);
        auto keepRow = [&] {
            if (!result) return;
            Row row;
            row.reserve(size_t(impl->columns.size()));
            for (int i = 0; i < impl->columns.size(); ++i) row.push_back(impl->readColumn(st, tra, out.data(), i));
            result->rows.push_back(std::move(row));
        };
        unsigned char* input = in.empty() ? nullptr : in.data();
        if (!impl->hasCursor) {
            impl->handle->execute(st, tra, inMeta, input, impl->output, out.empty() ? nullptr : out.data());
            if (!impl->columns.isEmpty()) keepRow();  // EXECUTE PROCEDURE and RETURNING give one row
            // Affected rows are asked for only with Count::Rows; otherwise 0 is returned.
            return count == Count::Rows ? qint64(impl->handle->getAffectedRecords(st)) : 0;
        }
        // A statement with a cursor fetches until fetchNext reports anything but OK. A run with a
        // cursor always returns 0.
        IResultSet* cursor = impl->handle->openCursor(st, tra, inMeta, input, impl->output, 0);
        try {
            while (cursor->fetchNext(st, out.data()) == IStatus::RESULT_OK) keepRow();
            // The cursor is closed on success; on an error it is only released, and the error is
            // rethrown.
            cursor->close(st);
        } catch (...) {
            cursor->release();
            throw;
        }
        return 0;
    });
}

}  // namespace quenzo::data
