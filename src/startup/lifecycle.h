#pragma once

#include "settings/runvalues.h"

#include <QStringList>

namespace quenzo::startup {

// The version cut-over setting split into the texts the balance run compares
// each order with. `ok` is false when the setting is missing or its date
// cannot be read; the module then cannot run.
struct CutOver {
    bool ok = false;
    QString date;  // "yy/mm/dd"
    QString time;  // "hh:nn:ss"
};
CutOver checkCutOver(const QString& previousVersionUntil);

// The three messages shown, one box each, when the cut-over setting is unusable.
QStringList cutOverMessages();

// What reading the suite settings at creation gave.
enum class SettingsOutcome {
    Read,
    Missing,     // its message has been shown; the module ends without going further
    Unreadable,  // the error has been shown; the values read before it stand
};

// Creation's reading of the suite settings file beside the program into
// `run`, previousVersionUntil starting as "<INFORMAR DATA".
SettingsOutcome readSettings(RunValues& run);

// The version cut-over check of the first activation: fixes
// previousVersionDate and previousVersionTime, or shows the three cut-over
// messages and returns false, and the module must not go on.
bool applyCutOver(RunValues& run);

// Decimal comma and thousands point for the whole run.
void setNumberFormats();

// Rewrites the activity file with today's date and the current time.
void writeActivityFile();

// Asks a running synchronisation program to close; synchronizerWasRunning tells
// whether it was asked. A request that cannot be written is shown, and the
// program then counts as not asked, so that nothing starts a second copy.
void handOverSynchronizer(RunValues& run);

// Starts the synchronisation program again when it was running at
// activation and its program file exists.
void restartSynchronizer(bool wasRunning);

}  // namespace quenzo::startup
