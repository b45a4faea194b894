#pragma once

#include "platform/messages.h"
#include "platform/routineview.h"

#include <QStringList>

#include <functional>

namespace quenzo::app {

// One line of progress for a terminal of `width` columns: the phase text,
// a bar, the gauge's position (held at its maximum) and maximum, and the
// elapsed time. It never reaches the last column, where terminals wrap.
QString progressLine(const QString& text, int position, int maximum, qint64 elapsedMs, int width);

// What a routine shows, on the command line: message boxes on standard
// error, one block each, the consistency panel's lines on standard output,
// and, when standard error is a terminal, a progress line redrawn at most
// ten times a second.
class ConsoleView : public platform::RoutineView, public platform::MessageSink {
public:
    struct Terminal {
        bool progress = false;  // draw the progress line
        int width = 80;
        std::function<qint64()> clockMs;  // a steady clock
        // Standard error's: a progress line only when it is a terminal.
        static Terminal ofStandardError();
    };
    explicit ConsoleView(Terminal terminal = Terminal::ofStandardError());
    ~ConsoleView() override;

    // RoutineView: a message as the sink below prints it.
    void showMessage(const QString& text, const QString& caption = {}, platform::Icon icon = platform::Icon::None) override {
        show({text, caption, icon});
    }
    void showProgress() override;
    void hideProgress() override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setProgressText(const QString& text) override;
    void clearConsistency() override;
    void addConsistencyLine(const QString& line) override;
    void showConsistency() override;
    void showWaiting() override;
    void hideWaiting() override;
    // Handles pending events and redraws; throws Interrupted once an ending
    // has been asked, so that the routine stops between two records.
    void processPendingEvents() override;

    // MessageSink: the caption and ": " (when there is a caption), then the
    // text with its lines as in the box; the routine goes on as after OK.
    void show(const platform::Message& message) override;

    // A line of the command line's own on standard error.
    void notice(const QString& line);
    // Takes the progress line off the terminal.
    void finish();

    // The routine listed something on its consistency panel.
    bool consistencyShown() const { return consistencyShown_; }

private:
    bool lineWanted() const { return terminal_.progress && (progressVisible_ || waiting_); }
    void update();                // redraws unless the last drawing is too recent
    void draw();
    void clearLine();
    void printConsistency();
    template <class Print>
    void aside(Print print);      // prints with the progress line out of the way

    Terminal terminal_;
    platform::ConsoleMessageSink console_;
    bool progressVisible_ = false;
    bool waiting_ = false;
    int maximum_ = 0;
    int position_ = 0;
    QString text_;
    qint64 startedMs_ = -1;
    qint64 drawnMs_ = -1;
    bool lineShown_ = false;
    bool newGauge_ = false;  // a maximum was set and its phase's text is still to come
    QStringList consistency_;
    qsizetype consistencyPrinted_ = 0;
    bool consistencyShown_ = false;
};

}  // namespace quenzo::app
