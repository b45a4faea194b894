#pragma once

#include <QString>

namespace quenzo::startup {

// What start-up needs of the main window.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    virtual void setCaption(const QString& caption) = 0;
    // The name field of the login panel.
    virtual void setLoginName(const QString& name) = 0;
    // Closes the window now: its close steps run at once, and the module
    // ends instead of entering its message loop.
    virtual void closeWindow() = 0;
};

}  // namespace quenzo::startup
