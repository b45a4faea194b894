#pragma once

#include "reports/reportrunner.h"

namespace quenzo::app {

class ConsoleView;

// The file a report run is written to: "{layout file without extension}-{report name}.pdf".
QString pdfFileName(const reports::ReportObject& object, const QString& reportName);

// Reports on the command line. Until the report engine is part of the
// module, a report that would run is announced on standard error with its
// object, layout file and report name, and the file it is meant for.
class AnnouncedReports : public reports::ReportRunner {
public:
    // `pdfFolder` empty: reports are not to be written.
    AnnouncedReports(ConsoleView& view, QString pdfFolder) : view_(view), pdfFolder_(std::move(pdfFolder)) {}
    void run(const reports::ReportObject& object, const QString& reportName) override;

private:
    ConsoleView& view_;
    QString pdfFolder_;
};

}  // namespace quenzo::app
