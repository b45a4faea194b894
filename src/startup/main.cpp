/*
 * Entry point of the window program. It sets up the application, Qt's Portuguese texts and the
 * command line, then builds the main window, creates both data modules and enters the event loop.
 * A missing settings file, or a window closed during creation, ends the program with 1 before the
 * loop starts. Any exception thrown during creation is shown and also ends it with 1.
 */
#include "data/datamodules.h"
#include "platform/messages.h"
#include "startup/application.h"
#include "startup/datamodulecreation.h"
#include "ui/formrelatadministrativo.h"
#include "ui/messageboxsink.h"

#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    using namespace quenzo;
    startup::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QUENZO"));
    // Qt's own texts (help, dialog buttons) in the module's language.
    QTranslator qtTexts;
    // When the load fails, Qt's own texts stay in their built-in language.
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    options.addHelpOption();
    const QCommandLineOption liberar(QStringLiteral("liberar-rotinas"),
                                     QStringLiteral("Libera as rotinas em desenvolvimento (balanços, visualizações e capa) "
                                                    "nesta execução."));
    options.addOption(liberar);
    options.process(app);

    ui::MessageBoxSink messages;
    // The sink is declared outside the try block, so it is still in place when the catch runs.
    platform::ScopedMessageSink sink(messages);
    RunValues run;
    try {
        ui::TFormRelatAdministrativo window(run);
        if (window.settingsMissing()) return 1;
        window.setGatesLifted(options.isSet(liberar));
        // Because they are declared after the window, the data modules are destroyed before it.
        data::TDM DM(run.LojaAtual);
        data::TDM2 DM2;
        window.setDataModules(DM, DM2);
        startup::createDM(DM, run, window);
        startup::createDM2(DM2, DM, run, window);
        if (window.closedEarly()) return 1;
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        // Start-up cannot go on without its databases: show why and end.
        startup::showUncaught(e);
        return 1;
    }
}
