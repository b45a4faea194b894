#pragma once

#include "reports/reportengine.h"

namespace quenzo::app {

class ConsoleView;

// Reports on the command line: each report a routine runs is written as a
// PDF file, "{layout file without extension}-{report name}.pdf", into the
// folder of --pdf (the current folder without it), and its path is told on
// standard error.
class PdfReports : public reports::PdfFolderOutput {
public:
    PdfReports(ConsoleView& view, const QString& folder, const QString& spreadsheetFolder = {})
        : PdfFolderOutput(folder, spreadsheetFolder), view_(view) {}
    void deliver(const reports::Document& document, const reports::ReportObject& object, const QString& reportName) override;

private:
    ConsoleView& view_;
};

}  // namespace quenzo::app
