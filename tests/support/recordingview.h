#pragma once

#include "platform/routineview.h"
#include "reports/datasource.h"
#include "reports/reportrunner.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace quenzo::test {

// What a routine showed, recorded for a test to read: the progress panel's
// states, the consistency panel's lines, the waiting notice and the panels
// only the window has; messages go to the sink in force.
class RecordingView : public platform::RoutineView {
public:
    // Into the message sink in force, where tests read every message in order.
    void showMessage(const QString& text, const QString& caption = {}, platform::Icon icon = platform::Icon::None) override {
        platform::showMessage(text, caption, icon);
    }
    void showProgress() override { progressVisible = true; ++progressShown; }
    void hideProgress() override { progressVisible = false; }
    void setProgressMaximum(int maximum) override { maximums << maximum; }
    void setProgressPosition(int position) override { lastPosition = position; ++positionWrites; }
    void setProgressText(const QString& text) override { texts << text; }
    void clearConsistency() override { consistency.clear(); }
    void addConsistencyLine(const QString& line) override { consistency << line; }
    void showConsistency() override { consistencyShown = true; }
    void showWaiting() override { waiting = true; ++waitingShown; }
    void hideWaiting() override { waiting = false; }
    void processPendingEvents() override { ++pumps; }

    bool progressVisible = false;
    int progressShown = 0;
    QList<int> maximums;
    int lastPosition = 0;
    int positionWrites = 0;
    QStringList texts;  // every phase text, in order
    QStringList consistency;
    bool consistencyShown = false;
    bool waiting = false;
    int waitingShown = 0;
    int pumps = 0;
};

// Reports a routine ran, in order, without producing them.
class RecordingReports : public reports::ReportRunner {
public:
    struct Run {
        QString object;
        QString layoutFile;
        QString report;
        // The rows the routine fed the report, while it runs.
        const reports::DataConnections* rows = nullptr;
    };
    void run(const reports::ReportObject& object, const QString& reportName, const reports::DataConnections& rows) override {
        runs.append({object.name, object.layoutFile, reportName, &rows});
        if (onRun) onRun(runs.last());
        runs.last().rows = nullptr;
    }
    QList<Run> runs;
    // Called at each run, while the report's rows are there, for a test to read them.
    std::function<void(const Run&)> onRun;
};

}  // namespace quenzo::test
