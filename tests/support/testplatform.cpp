#include "support/testplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quenzo::test {

namespace {
void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}
}  // namespace

TestPlatform::TestPlatform()
    : program(dir_.filePath(QStringLiteral("bin")) + u'/'), root(dir_.filePath(QStringLiteral("velmora"))), scope_(*this) {
    QDir().mkpath(program);
    QDir().mkpath(root);
}

bool TestPlatform::startProgram(const QString& localPath) const {
    started << localPath;
    return true;
}

void TestPlatform::writeSuiteFile(const QString& windowsName, const QByteArray& content) const {
    write(suitePath(windowsName), content);
}

void TestPlatform::writeProgramFile(const QString& name, const QByteArray& content) const { write(program + name, content); }

}  // namespace quenzo::test
