#pragma once

#include "reports/document.h"

#include <QString>

#include <utility>

namespace quenzo::reports {

class DataConnections;

// A report object: a name and the layout file in the report folder it is bound to.
struct ReportObject {
    QString name;
    QString layoutFile;
};

// Runs named reports of report objects. The window shows them in its
// preview, the command line writes them as PDF files, tests record them.
class ReportRunner {
public:
    virtual ~ReportRunner() = default;
    // Reads the object's layout file afresh, pages the named report
    // (matched ignoring case) over `rows`, the data connections the routine
    // fed for this run, and hands the pages to the output; returns once the
    // output is done with them (the preview closed, the file written). A
    // missing layout file throws an Error naming its path; a report name the
    // file lacks gives no output and no message.
    virtual void run(const ReportObject& object, const QString& reportName, const DataConnections& rows) = 0;

    // What the files of the reports run from now on say about themselves (a
    // PDF's title, subject, keywords and author): the routine sets it before
    // running its form, since only it knows the store and the period.
    void setDocumentInfo(DocumentInfo info) { info_ = std::move(info); }
    const DocumentInfo& documentInfo() const { return info_; }

private:
    DocumentInfo info_;
};

}  // namespace quenzo::reports
