#pragma once

#include "reports/datasource.h"
#include "reports/document.h"
#include "reports/reportrunner.h"
#include "reports/textmeasurer.h"

#include <QStringList>

namespace quenzo::reports {

// Where the pages of a report go: the window's preview, a folder of PDF
// files, a test's recorder.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // Told as paging starts each page, and once paging has ended, well or not.
    virtual void pagingPage(int page) { (void)page; }
    virtual void pagingDone() {}
    // Takes the paged report; returns once done with it (the preview closed,
    // the file written).
    virtual void deliver(const Document& document, const ReportObject& object, const QString& reportName) = 0;
};

// Writes each report into a folder as "{layout file without extension}-{report
// name as run}.pdf", e.g. "bspoESt-Report1.pdf". Given a spreadsheet folder,
// it also writes there the rows behind each report (see DataTable) under the
// same name, "bspoESt-Report1.csv" (see csv.h); a report without rows of its
// own, such as the cover, has no spreadsheet. Folders are made as needed.
class PdfFolderOutput : public ReportOutput {
public:
    explicit PdfFolderOutput(QString folder, QString spreadsheetFolder = {})
        : folder_(std::move(folder)), spreadsheetFolder_(std::move(spreadsheetFolder)) {}
    void deliver(const Document& document, const ReportObject& object, const QString& reportName) override;
    // The PDF files written so far, in order.
    const QStringList& written() const { return written_; }
    // The spreadsheets written so far, in order.
    const QStringList& writtenSpreadsheets() const { return writtenSpreadsheets_; }

private:
    QString folder_, spreadsheetFolder_;
    QStringList written_, writtenSpreadsheets_;
};

// The module's report engine: reads a report object's layout file afresh from
// the report folder at every run, pages the named report over the rows the
// routine fed it and hands the pages to the output. Paging needs a
// QGuiApplication (fonts); without a display, the offscreen platform serves.
class ReportEngine : public ReportRunner {
public:
    explicit ReportEngine(ReportOutput& output);
    ~ReportEngine() override;

    // A missing layout file throws an Error naming its path; a malformed one,
    // or an item naming a connection or field the rows lack, a LayoutError
    // naming the file, the line and the name. A report name the file lacks
    // gives no output and no message.
    void run(const ReportObject& object, const QString& reportName, const DataConnections& rows) override;

    // Where the layout file of a report object is read from.
    static QString layoutPath(const ReportObject& object);

private:
    FontMeasurer measurer_;
    ReportOutput& output_;
};

}  // namespace quenzo::reports
