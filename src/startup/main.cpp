#include "platform/messages.h"
#include "platform/platform.h"
#include "settings/suitesettings.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    using namespace quenzo;
    settings::SuiteSettings values;
    try {
        if (!settings::readSuiteSettingsFile(platform::current().programFolder(), values)) {
            platform::showMessage(settings::kSettingsMissingMessage);
            return 1;
        }
    } catch (const Error& e) {
        platform::showMessage(e.message(), {}, platform::Icon::Error);
    }
    return 0;
}
