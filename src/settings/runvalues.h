#pragma once

#include "settings/suitesettings.h"

#include <QDate>

#include <optional>
#include <utility>

namespace quenzo {

// Values set once during a run and read everywhere: the suite settings, the
// station and store of the user, the logged-in user, and what the first
// activation of the window fixes.
struct RunValues : settings::SuiteSettings {
    QString station;              // station code, at most 2
    QString loja;                 // store code: the CNPJ digits, at most 14
    QString windowsAccount;       // account name, at most 60
    QString loggedUser;           // at most 60
    QString userAccess;           // at most 20
    QString previousVersionDate;  // "yy/mm/dd"
    QString previousVersionTime;  // "hh:nn:ss"
    bool synchronizerWasRunning = false;
    bool firstActivationDone = false;
    // The period a routine works on when it is given for this run rather
    // than stored in PERIODO, which belongs to the station's own store: a
    // chain's runs of other stores share the station's work area.
    std::optional<std::pair<QDate, QDate>> givenPeriod;
};

}  // namespace quenzo
