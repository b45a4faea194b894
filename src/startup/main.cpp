#include "data/datamodules.h"
#include "platform/messages.h"
#include "startup/application.h"
#include "startup/datamodulecreation.h"
#include "ui/formrelatadministrativo.h"
#include "ui/messageboxsink.h"

int main(int argc, char* argv[]) {
    using namespace quenzo;
    startup::Application app(argc, argv);
    ui::MessageBoxSink messages;
    platform::ScopedMessageSink sink(messages);
    RunValues run;
    try {
        ui::TFormRelatAdministrativo window(run);
        if (window.settingsMissing()) return 1;
        data::TDM DM(run.LojaAtual);
        data::TDM2 DM2;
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
