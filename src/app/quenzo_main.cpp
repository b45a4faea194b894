#include "app/program.h"
#include "app/termination.h"
#include "app/windowapplication.h"
#include "platform/messages.h"
#include "startup/modulesession.h"
#include "ui/mainwindow.h"
#include "ui/messageboxsink.h"

#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    using namespace quenzo;
    app::holdTerminationSignals();
    app::WindowApplication application(argc, argv);
    app::prepareProgram(QStringLiteral("QUENZO"));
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
    options.setApplicationDescription(
        QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    options.addHelpOption();
    const QCommandLineOption liftGates(QStringLiteral("liberar-rotinas"),
                                       QStringLiteral("Libera as rotinas em desenvolvimento (balanços, visualizações e capa) "
                                                      "nesta execução."));
    options.addOption(liftGates);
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
