#include "app/reportoutput.h"

#include "app/consoleview.h"

#include <QDir>
#include <QFileInfo>

namespace quenzo::app {

QString pdfFileName(const reports::ReportObject& object, const QString& reportName) {
    return QFileInfo(object.layoutFile).completeBaseName() + u'-' + reportName + QStringLiteral(".pdf");
}

void AnnouncedReports::run(const reports::ReportObject& object, const QString& reportName) {
    const QString report = QStringLiteral("Relatório \"%1\" de %2 (%3)").arg(reportName, object.name, object.layoutFile);
    if (pdfFolder_.isEmpty())
        view_.notice(report + QStringLiteral(": não gravado; informe --pdf PASTA para gravá-lo em PDF."));
    else
        view_.notice(report + QStringLiteral(": seria gravado em %1, mas a geração de PDF ainda não faz parte desta versão.")
                                  .arg(QDir(pdfFolder_).filePath(pdfFileName(object, reportName))));
}

}  // namespace quenzo::app
