#include "app/program.h"

#include "platform/error.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quenzo::app {

void prepareProgram(const QString& name) {
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENZO_VERSION));
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

void showUncaught(const std::exception& error) {
    const auto* known = dynamic_cast<const Error*>(&error);
    platform::showMessage(known ? known->message() : QString::fromLocal8Bit(error.what()), {}, platform::Icon::Error);
}

}  // namespace quenzo::app
