#pragma once

#include "reports/reportengine.h"
#include "support/testplatform.h"

#include <QList>
#include <QString>

namespace quenzo::test {

// Copies the module's layout files into the platform's report folder
// ("C:\Velmora\Rpt\"), as the set-up does on a pharmacy's machine.
void installLayouts(const TestPlatform& platform);
// The same into the report folder of the suite folder `suiteRoot`.
void installLayouts(const QString& suiteRoot);

// Puts one file under a layout file's name in the report folder.
void installLayoutAs(const TestPlatform& platform, const QString& sourcePath, const QString& layoutFile);

// Compares a paged report's dump with its checked-in golden file: empty
// when equal, else the first line that differs. QUENZO_UPDATE_GOLDEN=1
// rewrites the file instead.
QString goldenMismatch(const QString& dump, const QString& golden);

// Keeps every report the engine delivers, with the object and name it ran.
class RecordingOutput : public reports::ReportOutput {
public:
    struct Delivered {
        reports::Document document;
        QString layoutFile;
        QString report;
    };
    void pagingPage(int page) override { pagesStarted << page; }
    void deliver(const reports::Document& document, const reports::ReportObject& object, const QString& reportName) override {
        delivered.append({document, object.layoutFile, reportName});
    }
    QList<Delivered> delivered;
    QList<int> pagesStarted;
};

}  // namespace quenzo::test
