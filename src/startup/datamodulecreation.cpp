#include "startup/datamodulecreation.h"

#include "data/clientlibrary.h"
#include "data/datamodules.h"
#include "platform/messages.h"
#include "startup/station.h"
#include "startup/startupwindow.h"

namespace quenzo::startup {

void createSuiteData(data::SuiteData& dm, RunValues& run, StartupWindow& window) {
    data::ConnectionParams params = dm.connection.params();
    params.clientLibrary = data::clientLibraryFromPathFile();
    dm.connection.close();
    params.database = (run.centralServer + kSuiteDatabase).left(90);
    dm.connection.setParams(params);
    if (selectStation(dm, run, window).isEmpty()) {
        platform::showMessage(QStringLiteral("O programa será fechado."));
        window.closeWindow();
    }
}

void createWorkAreaData(data::WorkAreaData& dm2, data::SuiteData& dm, RunValues& run, StartupWindow& window) {
    data::ConnectionParams params = dm2.connection.params();
    params.clientLibrary = data::clientLibraryFromPathFile();
    params.charset = QStringLiteral("win1252");
    if (selectStation(dm, run, window).isEmpty())
        platform::showMessage(QStringLiteral("(1) Todas as áreas de trabalho para montagem de pedidos já estão em uso no momento"));
    dm2.connection.close();
    params.database = (run.centralServer + QStringLiteral(":C:\\velmora\\interfac") + run.station +
                       QStringLiteral("\\velmora.bd"))
                          .left(95);
    dm2.connection.setParams(params);
}

void createDataModules(data::SuiteData& dm, data::WorkAreaData& dm2, RunValues& run, StartupWindow& window) {
    createSuiteData(dm, run, window);
    createWorkAreaData(dm2, dm, run, window);
}

}  // namespace quenzo::startup
