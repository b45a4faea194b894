#pragma once

#include <QDate>
#include <QString>

namespace quenzo {
struct RoutineContext;
}

namespace quenzo::data {
class Connection;
class ResultSet;
}

namespace quenzo::routines {

// The reporting period an establishment record gives: its dates, or none
// when the record names no period. `invalidYear` marks a record that
// needs a year for its period and whose exercise is not one.
struct ExercisePeriod {
    bool defined = false;
    bool invalidYear = false;
    QDate start, end;
};
// The rule of a balance's period: both dates given, the start not after the
// end. A run without them, or over a period ending before it starts, would
// clear the store's ledger and balance lines and then fail or leave an empty
// balance. Throws Error saying what is wrong, ended by `remedy`: what the
// user does about it where the dates come from.
void checkPeriod(const QDate& start, const QDate& end, const QString& remedy);

// The period of the balance as stored in PERIODO, for the routines that
// work on it, checked by the rule above.
struct StoredPeriod {
    QDate start, end;
};
StoredPeriod readStoredPeriod(data::Connection& workArea, const QString& remedy);
// The period a routine works on: the one given for the run, else the stored one.
StoredPeriod runPeriod(RoutineContext& ctx, const QString& remedy);

// Opens the reporting period for editing: its first row, or a new row when
// PERIODO has none.
void openPeriod(data::ResultSet& period);

// Stores the period being edited: posts it, once more in edit mode when the
// first post fails (a second failure is the caller's), then closes it.
void storePeriod(data::ResultSet& period);

}  // namespace quenzo::routines
