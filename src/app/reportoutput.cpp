#include "app/reportoutput.h"

#include "app/consoleview.h"

namespace quenzo::app {

void PdfReports::deliver(const reports::Document& document, const reports::ReportObject& object, const QString& reportName) {
    const qsizetype spreadsheets = writtenSpreadsheets().size();
    PdfFolderOutput::deliver(document, object, reportName);
    view_.notice(QStringLiteral("Relatório \"%1\" de %2 gravado em %3").arg(reportName, object.name, written().last()));
    if (writtenSpreadsheets().size() > spreadsheets)
        view_.notice(QStringLiteral("Planilha do relatório \"%1\" de %2 gravada em %3").arg(reportName, object.name, writtenSpreadsheets().last()));
}

}  // namespace quenzo::app
