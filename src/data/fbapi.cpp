/*
 * Loads the Firebird client library at run time and turns the status it leaves after a failed call
 * into a DbError or a ConnectionLost. libraryFileFor picks the file from the connection's setting.
 * load opens that file once, keeps its interfaces in a hash keyed by the path, and looks up the
 * optional sqlcode and sqlstate functions. throwDbError formats the status text, keeps the first
 * error code for conflict(), and scans the whole vector for codes that mean the link is gone.
 */
#include "data/fbapi.h"

#include "platform/platform.h"
#include "platform/win1252.h"

#include <QHash>

#include <dlfcn.h>

namespace quenzo::data::fb {

namespace {
constexpr auto kSystemLibrary = "libfbclient.so.2";
}

// Example: a setting "bin\gds32.dll" gives the folder "bin/", mapped through the platform's
// suitePath, with the library name appended. A bare "gds32.dll" has no slash and falls back to the
// system's library.
QString libraryFileFor(const QString& clientLibrary) {
    QString folder = clientLibrary;
    folder.replace(u'\\', u'/');
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash < 0) return QString::fromLatin1(kSystemLibrary);  // found by the system's search
    folder.truncate(slash + 1);
    QString local = platform::current().suitePath(folder);
    if (!local.endsWith(u'/')) local += u'/';
    return local + QString::fromLatin1(kSystemLibrary);
}

const Api& load(const QString& libraryFile) {
    static QHash<QString, Api> loaded;
    // A second load of the same file returns the entry already made, without opening the library
    // again.
    if (const auto it = loaded.constFind(libraryFile); it != loaded.cend()) return *it;

    // Never unloaded: the client library keeps threads and handlers of its own.
    void* handle = dlopen(libraryFile.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw DbError(QStringLiteral("Não foi possível carregar a biblioteca cliente do banco de dados \"%1\": %2")
                          .arg(libraryFile, QString::fromLocal8Bit(dlerror())));
    using MasterFn = Firebird::IMaster* (*)();
    // Only clients of Firebird 3 or later export this entry point, hence the message below.
    auto getMaster = reinterpret_cast<MasterFn>(dlsym(handle, "fb_get_master_interface"));
    if (!getMaster)
        throw DbError(QStringLiteral("A biblioteca \"%1\" não é um cliente Firebird 3 ou posterior.").arg(libraryFile));

    Api api;
    api.libraryPath = libraryFile;
    api.master = getMaster();
    api.provider = api.master->getDispatcher();
    api.util = api.master->getUtilInterface();
    // These two symbols may be missing; throwDbError then leaves the SQL code at zero and the
    // SQLSTATE empty.
    api.sqlcode = reinterpret_cast<ISC_LONG (*)(const ISC_STATUS*)>(dlsym(handle, "isc_sqlcode"));
    api.sqlstate = reinterpret_cast<void (*)(char*, const ISC_STATUS*)>(dlsym(handle, "fb_sqlstate"));
    return *loaded.insert(libraryFile, api);
}

void throwDbError(const Api& api, Firebird::IStatus* status) {
    char buffer[2048];
    const unsigned length = api.util->formatStatus(buffer, sizeof buffer, status);
    // The length formatStatus reports is capped at the buffer's size before the text is decoded as
    // Windows-1252.
    QString message = platform::fromWin1252(buffer, qsizetype(std::min<unsigned>(length, sizeof buffer)));
    message = message.trimmed();

    const intptr_t* errors = status->getErrors();
    // Only the first cluster's code is kept. When the vector does not start with a gds code, it is
    // zero, and conflict() then answers false.
    const long gds = errors[0] == isc_arg_gds ? long(errors[1]) : 0;
    // The code that tells a lost link may come anywhere in the vector, after
    // the one naming the operation that failed.
    bool lost = false;
    // The vector is tag-value pairs ending at isc_arg_end. A C string takes three words (tag,
    // length, pointer), so its extra word is skipped here before the loop's step of two.
    for (const intptr_t* e = errors; *e != isc_arg_end; e += 2) {
        if (*e == isc_arg_cstring) {
            ++e;  // its length, then the text
            continue;
        }
        if (*e == isc_arg_gds)
            switch (e[1]) {
            case isc_network_error:
            case isc_net_connect_err:
            case isc_connect_reject:  // a server on its way down still takes the call
            case isc_unavailable:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_lost_db_connection:
            case isc_conn_lost:
            case isc_att_shutdown:
            // Every listed code falls through to here; any other code leaves the flag as it was.
            case isc_shutdown: lost = true;
            }
    }
    const int sqlcode = api.sqlcode ? int(api.sqlcode(errors)) : 0;
    QString sqlstate;
    if (api.sqlstate) {
        // fb_sqlstate writes five characters and a terminator, so six zeroed bytes hold it and
        // only the five are kept.
        char state[6] = {};
        api.sqlstate(state, errors);
        sqlstate = QString::fromLatin1(state, 5);
    }
    const DbError error(message, gds, sqlcode, sqlstate);
    // Thrown with no statement name, since none is known at this level.
    if (lost) throw ConnectionLost(error);
    throw error;
}

}  // namespace quenzo::data::fb

namespace quenzo::data {

// Looks only at the first gds code of the status, as throwDbError recorded it.
bool DbError::conflict() const {
    switch (gdsCode_) {
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_deadlock:
    case isc_no_dup:
    case isc_unique_key_violation: return true;
    default: return false;
    }
}

}  // namespace quenzo::data
