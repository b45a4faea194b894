#include "reportsupport.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quenzo::test {

namespace {
const QString kReportFolder = QStringLiteral("C:\\Velmora\\Rpt");

void copyInto(const QString& folder, const QString& sourcePath, const QString& layoutFile) {
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(layoutFile);
    QFile::remove(target);
    if (!QFile::copy(sourcePath, target)) qFatal("cannot copy %s to %s", qPrintable(sourcePath), qPrintable(target));
}

void installAll(const QString& folder) {
    const QDir layouts(QStringLiteral(QUENZO_LAYOUTS_DIR));
    for (const QFileInfo& file : layouts.entryInfoList({QStringLiteral("*.rav")}, QDir::Files))
        copyInto(folder, file.absoluteFilePath(), file.fileName());
}
}  // namespace

void installLayoutAs(const TestPlatform& platform, const QString& sourcePath, const QString& layoutFile) {
    copyInto(platform.suitePath(kReportFolder), sourcePath, layoutFile);
}

void installLayouts(const TestPlatform& platform) { installAll(platform.suitePath(kReportFolder)); }

void installLayouts(const QString& suiteRoot) { installAll(platform::mapSuitePath(kReportFolder, suiteRoot)); }

}  // namespace quenzo::test
