/*
 * Runs one named report from its layout file to an output: resolves and reads the layout, checks
 * it against the rows, pages it, then hands the document to the output. A guard tells the output
 * that paging is done whether paging ends normally or throws. The PDF folder output writes a PDF
 * for each document and, when it has a spreadsheet folder and the document's table has columns, a
 * CSV with the same base name, recording every path it writes.
 */
#include "reports/reportengine.h"

#include "platform/platform.h"
#include "reports/csv.h"
#include "reports/layoutreader.h"
#include "reports/pagepainter.h"
#include "reports/paginator.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace quenzo::reports {

namespace {

// "{folder}/{layout file without extension}-{report name}{extension}", the folder made first.
QString outputPath(const QString& folder, const ReportObject& object, const QString& reportName, const QString& extension) {
    if (!QDir().mkpath(folder)) throw Error(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    // completeBaseName drops only the last suffix, so folder "out", layout "bspoESt.rpt" and
    // report "Report1" with ".pdf" give "out/bspoESt-Report1.pdf".
    return QDir(folder).filePath(QFileInfo(object.layoutFile).completeBaseName() + u'-' + reportName + extension);
}

}  // namespace

void PdfFolderOutput::deliver(const Document& document, const ReportObject& object, const QString& reportName) {
    const QString path = outputPath(folder_, object, reportName, QStringLiteral(".pdf"));
    writePdf(document, path);
    written_ << path;
    // The PDF is written and recorded before this test, so a report whose table has no columns
    // still yields its PDF.
    if (spreadsheetFolder_.isEmpty() || document.table.columns.isEmpty()) return;
    const QString csv = outputPath(spreadsheetFolder_, object, reportName, QStringLiteral(".csv"));
    writeCsv(document.table, csv);
    writtenSpreadsheets_ << csv;
}

ReportEngine::ReportEngine(ReportOutput& output) : output_(output) {}

ReportEngine::~ReportEngine() = default;

QString ReportEngine::layoutPath(const ReportObject& object) {
    return platform::current().suitePath(QStringLiteral("C:\\Velmora\\Rpt\\") + object.layoutFile);
}

void ReportEngine::run(const ReportObject& object, const QString& reportName, const DataConnections& rows) {
    // Paging measures text with fonts, so a plain core application, or none at all, is refused
    // before any file is read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error(QStringLiteral("Os relatórios só podem ser gerados numa aplicação gráfica."));
    const QString path = layoutPath(object);
    if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("Arquivo de layout não encontrado: %1").arg(path));
    const ReportSet layouts = LayoutReader::readFile(path);
    const ReportDef* report = layouts.find(reportName);
    // A report name the file lacks returns here, before paging starts, so the output gets neither
    // paging calls nor a delivery.
    if (!report) return;
    // Checking here satisfies the Paginator's precondition that the report has passed checkReport
    // against the same rows.
    checkReport(*report, rows);

    // The destructor calls pagingDone both when paging returns and when it throws.
    struct PagingScope {
        ReportOutput& output;
        ~PagingScope() { output.pagingDone(); }
    };
    Document document;
    {
        PagingScope scope{output_};
        Paginator pager(*report, rows, measurer_);
        pager.onPageStarted = [this](int page) { output_.pagingPage(page); };
        document = pager.run();
    }
    // Paging and its guard have ended at this point, so the output closes its paging status before
    // deliver, which may block until the user is done.
    document.info = documentInfo();
    output_.deliver(document, object, reportName);
}

}  // namespace quenzo::reports
