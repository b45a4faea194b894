#include "app/cliprogram.h"
#include "app/termination.h"

#include <QDir>
#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    quenzo::app::holdTerminationSignals();
    // Reports need a QGuiApplication for fonts and PDF; scheduled runs have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt falls back to a folder of its own without a runtime folder, but says
    // so on standard error, where only the module's messages belong.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid());
        mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication application(argc, argv);
    return quenzo::app::runCommandLine(QCoreApplication::arguments());
}
