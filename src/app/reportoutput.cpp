#include "app/reportoutput.h"

#include "app/consoleview.h"

namespace quenzo::app {

void PdfReports::deliver(const reports::Document& document, const reports::ReportObject& object, const QString& reportName) {
    PdfFolderOutput::deliver(document, object, reportName);
    view_.notice(QStringLiteral("Relatório \"%1\" de %2 gravado em %3").arg(reportName, object.name, written().last()));
}

}  // namespace quenzo::app
