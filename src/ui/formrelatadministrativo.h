#pragma once

#include "settings/runvalues.h"
#include "startup/startupwindow.h"

#include <QMainWindow>

class QLineEdit;
class QFrame;

namespace quenzo::ui {

// The module's only window.
class TFormRelatAdministrativo : public QMainWindow, public startup::StartupWindow {
    Q_OBJECT

public:
    // Creation: size and place, the suite settings, the background colour.
    explicit TFormRelatAdministrativo(RunValues& run, QWidget* parent = nullptr);

    // The settings file was missing: its message has been shown and the
    // module ends without going further.
    bool settingsMissing() const { return settingsMissing_; }
    // The window was closed before the message loop ran.
    bool closedEarly() const { return closedEarly_; }

    void setCaption(const QString& caption) override;
    void setLoginName(const QString& name) override;
    void closeWindow() override;

    QFrame* PainelLogin;
    QLineEdit* EditNome;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RunValues& run_;
    bool settingsMissing_ = false;
    bool closedEarly_ = false;
};

}  // namespace quenzo::ui
