#pragma once

#include "settings/runvalues.h"

namespace quenzo::routines {
class SuiteData;
}

namespace quenzo::startup {

// What the login needs of its panel.
class LoginView {
public:
    virtual ~LoginView() = default;
    virtual QString name() const = 0;      // the name field
    virtual QString password() const = 0;  // the password field
    virtual void focusName() = 0;
    virtual void focusPassword() = 0;
    // The login succeeded: hide the panel, empty both fields, and stop
    // answering Esc with "Cancela".
    virtual void closeLogin() = 0;
    // Show the reports panel.
    virtual void showReports() = 0;
};

// Checks the typed name and password against USUARIOS and the module's
// access mark. On success writes the logon files, shows the reports panel
// and opens the store's establishment record for the editor. Returns
// whether the user is now logged in.
bool validateUser(routines::SuiteData& suite, RunValues& run, LoginView& view);

// Whether ACESSO gives access to this module to a user whose name starts
// with `initial`: its 8th character's code minus 9 (modulo 256) is the code
// of the initial.
bool mayUseModule(const QString& access, QChar initial);

}  // namespace quenzo::startup
