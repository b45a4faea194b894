#include "startup/datamodulecreation.h"

#include "data/clientlibrary.h"
#include "routines/suitedata.h"
#include "platform/messages.h"
#include "startup/station.h"
#include "startup/startupwindow.h"

namespace quenzo::startup {

bool createSuiteData(routines::SuiteData& suite, RunValues& run, StartupWindow& window) {
    data::ConnectionParams params = suite.connection.params();
    params.clientLibrary = data::clientLibraryFromPathFile();
    suite.connection.close();
    params.database = (run.centralServer + kSuiteDatabase).left(90);
    suite.connection.setParams(params);
    if (!selectStation(suite, run, window).isEmpty()) return true;
    platform::showMessage(QStringLiteral("O programa será fechado."));
    window.closeWindow();
    return false;
}

void createWorkAreaData(routines::WorkAreaData& workArea, routines::SuiteData& suite, RunValues& run, StartupWindow& window) {
    data::ConnectionParams params = workArea.connection.params();
    params.clientLibrary = data::clientLibraryFromPathFile();
    params.charset = QStringLiteral("win1252");
    if (selectStation(suite, run, window).isEmpty())
        platform::showMessage(QStringLiteral("(1) Todas as áreas de trabalho para montagem de pedidos já estão em uso no momento"));
    workArea.connection.close();
    params.database = (run.centralServer + QStringLiteral(":C:\\velmora\\interfac") + run.station +
                       QStringLiteral("\\velmora.bd"))
                          .left(95);
    workArea.connection.setParams(params);
}

bool createDataModules(routines::SuiteData& suite, routines::WorkAreaData& workArea, RunValues& run, StartupWindow& window) {
    const bool station = createSuiteData(suite, run, window);
    createWorkAreaData(workArea, suite, run, window);
    return station;
}

}  // namespace quenzo::startup
