#pragma once

#include "balance/ledger.h"
#include "balance/reading.h"
#include "routines/establishmentrecord.h"
#include "routines/lookups.h"
#include "routines/missinglist.h"
#include "platform/routineview.h"
#include "settings/runvalues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace quenzo::balance {

// A ledger row the run could not write, kept for the consistency panel.
struct FailedWrite {
    int sequence = 0;  // the row's place among the rows the run made
    QString kind;      // which phase made it, in words
    QString substance;
    QDate date;
    QString memo;
    QString error;
};

// "\r\rClasse: {class}\rMensagem: {message}": how the run's messages name
// the error behind them.
QString errorDetails(const Error& error);

// One column of a ledger row and the value it gets.
struct LedgerField {
    Col column;
    data::Value value;
};

// Everything one balance run carries from phase to phase: the run's
// values, its period, the progress gauge, the look-ups, the missing
// descriptions, the movements made and those that could not be. Plain data:
// the phases that compute the ledger work on it without a database.
class RunState {
public:
    RunState(const RunValues& run, platform::RoutineView& view);

    const RunValues& run;
    platform::RoutineView& view;

    QString loja;  // store code, at most 14
    // The store's establishment record as the run found it; none without one.
    std::optional<routines::EstablishmentRecord> record;
    QDate periodStart, periodEnd;

    // The gauge: `progress` is the counter written to it, held at the
    // maximum once it passes it.
    int progress = 0;
    int gaugeMaximum = 0;
    void resetGauge(int maximum);
    void stepGauge();
    // The gauge reset and the progress panel shown with a phase's text.
    void showPhase(int maximum, const QString& text);

    // Descriptions not found in the components register.
    MissingList missing;

    Lookups lookups;
    LedgerColumns columns;

    // The opening count of each product counted at the period start, by its
    // name without trailing blanks, in the register's unit.
    QHash<QString, double> openingCounts;

    // The exit, entry and loss rows, in the order they were made.
    std::vector<LedgerRow> movements;
    // Adds a movement with the columns set in the order given. A row the
    // ledger cannot hold (a number beyond its column's digits) goes to
    // `failedWrites` instead, and the run goes on.
    void addMovement(const QString& kind, std::initializer_list<LedgerField> fields);
    QList<FailedWrite> failedWrites;

    // A row made by the run, with the next place in its order.
    LedgerRow newRow(const QString& kind);
    // Sets a column of a row whose balance the run is working out. A number
    // the ledger cannot hold leaves every balance after it wrong: the run
    // stops there, naming the row, so that the data behind it can be corrected.
    void setBalance(LedgerRow& row, Col column, const data::Value& value);

private:
    int made_ = 0;
};

}  // namespace quenzo::balance
