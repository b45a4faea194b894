#pragma once

#include "platform/messages.h"

#include <QString>

namespace quenzo::platform {

// What a long routine shows while it runs, wherever it runs: the window's
// panels, the command line's terminal, a test's recorder. Routines never
// touch widgets; they talk to the user through this alone.
class RoutineView {
public:
    virtual ~RoutineView() = default;

    // A message box with one OK button; returns once the user has seen it.
    virtual void showMessage(const QString& text, const QString& caption = {}, Icon icon = Icon::None) = 0;

    // The progress panel: its gauge and its phase line.
    virtual void showProgress() = 0;  // placed at its fixed spot and made visible
    virtual void hideProgress() = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void setProgressText(const QString& text) = 0;

    // The consistency panel and its list of lines.
    virtual void clearConsistency() = 0;
    virtual void addConsistencyLine(const QString& line) = 0;
    // Placed and made visible; the routine does not wait for the user.
    virtual void showConsistency() = 0;

    // The waiting notice ("Aguarde...").
    virtual void showWaiting() = 0;
    virtual void hideWaiting() = 0;

    // Lets the window handle pending events (repaints, input) between records.
    virtual void processPendingEvents() = 0;
};

// The waiting notice shown for as long as this lives: hidden again however
// the work behind it ends.
class WaitingNotice {
public:
    explicit WaitingNotice(RoutineView& view) : view_(view) { view_.showWaiting(); }
    ~WaitingNotice() { view_.hideWaiting(); }
    WaitingNotice(const WaitingNotice&) = delete;
    WaitingNotice& operator=(const WaitingNotice&) = delete;

private:
    RoutineView& view_;
};

}  // namespace quenzo::platform
