#pragma once

// Internal to the data layer: the Firebird client library, loaded at run time.

#include "data/dberror.h"

#include <firebird/Interface.h>

#include <QString>

namespace quenzo::data::fb {

struct Api {
    QString libraryPath;
    Firebird::IMaster* master = nullptr;
    Firebird::IProvider* provider = nullptr;
    Firebird::IUtil* util = nullptr;
    ISC_LONG (*sqlcode)(const ISC_STATUS*) = nullptr;
    void (*sqlstate)(char*, const ISC_STATUS*) = nullptr;
};

// The library file this system loads for a connection's client library
// setting: the system's own for the default "gds32.dll", otherwise the
// Firebird client found in the folder the setting names.
QString libraryFileFor(const QString& clientLibrary);

// Loads (once per file) and returns the client interface; a library that
// cannot be loaded raises a DbError naming the file.
const Api& load(const QString& libraryFile);

// Throws the error a client call left in `status`: ConnectionLost when it
// tells that the link to the server is gone, DbError otherwise.
[[noreturn]] void throwDbError(const Api& api, Firebird::IStatus* status);

// Runs `f` with a throwing status wrapper, turning client errors into DbError.
template <class F>
auto call(const Api& api, F&& f) {
    Firebird::IStatus* raw = api.master->getStatus();
    Firebird::ThrowStatusWrapper status(raw);
    struct Dispose {
        Firebird::IStatus* s;
        ~Dispose() { s->dispose(); }
    } dispose{raw};
    try {
        return f(&status);
    } catch (const Firebird::FbException& e) {
        throwDbError(api, e.getStatus());
    }
}

}  // namespace quenzo::data::fb
