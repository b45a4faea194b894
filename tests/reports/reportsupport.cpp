#include "reportsupport.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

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

QString goldenMismatch(const QString& dump, const QString& golden) {
    QFile reference(golden);
    if (qEnvironmentVariableIntValue("QUENZO_UPDATE_GOLDEN")) {
        if (!reference.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + golden;
        reference.write(dump.toUtf8());
        return {};
    }
    if (!reference.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + golden;
    const QStringList expected = QString::fromUtf8(reference.readAll()).split(u'\n');
    const QStringList actual = dump.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (expected.value(i) != actual.value(i))
            return QStringLiteral("line %1 of %2:\n  expected %3\n  actual   %4").arg(i + 1).arg(golden, expected.value(i), actual.value(i));
    return {};
}

}  // namespace quenzo::test
