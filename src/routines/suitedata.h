#pragma once

#include "data/connection.h"
#include "data/resultset.h"

namespace quenzo::routines {

// The suite database, and the establishment records a person edits in the
// window through it. `loja` is the session's store, whose CNPJ a new record
// takes.
class SuiteData {
public:
    explicit SuiteData(const QString& loja);
    SuiteData(const SuiteData&) = delete;
    SuiteData& operator=(const SuiteData&) = delete;

    // Opens `establishment` on the store's record, its one row or none. A
    // change not yet posted is dropped.
    void openStoreRecord();
    // Or on every store's record, for the editor's "Mostrar todas as lojas".
    void openEveryRecord();

    data::Connection connection;
    data::ResultSet establishment;

private:
    const QString& loja_;
};

// The station's work area, and the reporting period a person edits in it.
class WorkAreaData {
public:
    WorkAreaData();
    WorkAreaData(const WorkAreaData&) = delete;
    WorkAreaData& operator=(const WorkAreaData&) = delete;

    data::Connection connection;
    data::ResultSet period;
};

}  // namespace quenzo::routines
