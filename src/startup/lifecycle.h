#pragma once

#include "settings/runvalues.h"

#include <QStringList>

namespace quenzo::startup {

// The version cut-over setting split into the texts the balance run compares
// each order with. `ok` is false when the setting is missing or its date
// cannot be read; the module then cannot run.
struct CutOver {
    bool ok = false;
    QString data;  // "yy/mm/dd"
    QString hora;  // "hh:nn:ss"
};
CutOver checkCutOver(const QString& versaoAnteriorAte);

// The three messages shown, one box each, when the cut-over setting is unusable.
QStringList cutOverMessages();

// Rewrites the activity file with today's date and the current time.
void writeActivityFile();

// Asks a running synchronisation program to close. Returns whether it was running.
bool handOverSynchronizer();

// Starts the synchronisation program again when it was running at
// activation and its program file exists.
void restartSynchronizer(bool wasRunning);

}  // namespace quenzo::startup
