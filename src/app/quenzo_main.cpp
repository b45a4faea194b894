#include "app/program.h"
#include "app/termination.h"
#include "app/windowapplication.h"
#include "platform/messages.h"
#include "startup/modulesession.h"
#include "ui/mainwindow.h"
#include "ui/messageboxsink.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

const QString kName = QStringLiteral("QUENZO");

// The window's options. Qt's own texts among them (help, version) are in
// Portuguese once prepareProgram has run.
void addOptions(QCommandLineParser& options, const QCommandLineOption& liftGates) {
    options.setApplicationDescription(
        QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(liftGates);
}

// --version is answered before the window's application, which cannot
// start without a display; any other arguments, right or wrong, are left to it.
bool asksForVersion(int argc, char* argv[], const QCommandLineOption& liftGates) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser options;
    addOptions(options, liftGates);
    return options.parse(arguments) && options.isSet(QStringLiteral("version"));
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quenzo;
    const QCommandLineOption liftGates(QStringLiteral("liberar-rotinas"),
                                       QStringLiteral("Libera as rotinas em desenvolvimento (balanços, visualizações e capa) "
                                                      "nesta execução."));
    if (asksForVersion(argc, argv, liftGates)) {
        std::puts(app::versionLine(kName).toLocal8Bit().constData());
        return 0;
    }
    app::holdTerminationSignals();
    app::WindowApplication application(argc, argv);
    app::prepareProgram(kName);
    // Ctrl+C and SIGTERM close the window as "Sair" does, close steps
    // included, once the event loop has it; a second one ends the module at once.
    app::watchTermination({.requested =
                               [](int) {
                                   QMetaObject::invokeMethod(
                                       qApp, [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
                               },
                           .forced =
                               [](int signal) {
                                   app::endNow(signal, QStringLiteral("QUENZO: encerrado pelo sinal %1 antes de fechar a janela.")
                                                           .arg(app::signalName(signal)));
                               },
                           .grace = std::nullopt});

    QCommandLineParser options;
    addOptions(options, liftGates);
    options.process(application);

    ui::MessageBoxSink messages;
    platform::ScopedMessageSink sink(messages);
    try {
        startup::ModuleSession session;
        ui::MainWindow window(session);
        window.setGatesLifted(options.isSet(liftGates));
        if (session.start(window) != startup::StartOutcome::Started) return 1;
        window.show();
        return application.exec();
    } catch (const std::exception& e) {
        // Start-up cannot go on without its databases: show why and end.
        platform::showUncaught(e);
        return 1;
    }
}
