#include "reportsupport.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quenzo::test {

namespace {
QString reportFolder(const TestPlatform& platform) {
    const QString folder = platform.suitePath(QStringLiteral("C:\\Velmora\\Rpt"));
    QDir().mkpath(folder);
    return folder;
}
}  // namespace

void installLayoutAs(const TestPlatform& platform, const QString& sourcePath, const QString& layoutFile) {
    const QString target = QDir(reportFolder(platform)).filePath(layoutFile);
    QFile::remove(target);
    if (!QFile::copy(sourcePath, target)) qFatal("cannot copy %s to %s", qPrintable(sourcePath), qPrintable(target));
}

void installLayouts(const TestPlatform& platform) {
    const QDir layouts(QStringLiteral(QUENZO_LAYOUTS_DIR));
    for (const QFileInfo& file : layouts.entryInfoList({QStringLiteral("*.rav")}, QDir::Files))
        installLayoutAs(platform, file.absoluteFilePath(), file.fileName());
}

}  // namespace quenzo::test
