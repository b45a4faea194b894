#include "platform/platform.h"

#include "platform/error.h"
#include "platform/win1252.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace quenzo::platform {

namespace {

Platform*& installed() {
    static Platform* platform = nullptr;
    return platform;
}

// The existing entry of `folder` whose name equals `name` but for letter case.
QString findEntry(const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + u'/' + name)) return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return {};
}

bool isSynchronizerName(QString name) {
    name = name.trimmed();
    return name.compare(u"Pontrel", Qt::CaseInsensitive) == 0 ||
           name.compare(u"Pontrel.exe", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString mapSuitePath(const QString& windowsPath, const QString& suiteRoot) {
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    static const QRegularExpression suite(QStringLiteral("^[A-Za-z]:/velmora(?=/|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));

    QString base;
    if (const auto m = suite.match(path); m.hasMatch()) {
        base = suiteRoot;
        while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
        path = path.mid(m.capturedLength());
    } else if (const auto d = drive.match(path); d.hasMatch()) {
        path = path.mid(d.capturedLength());
        if (!path.startsWith(u'/')) path.prepend(u'/');
    }
    if (base.isEmpty() && path.startsWith(u'/')) base = QStringLiteral("/");

    const bool trailingSlash = path.endsWith(u'/') && path.size() > 1;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString result = base;
    bool resolving = !base.isEmpty();
    for (const QString& part : parts) {
        QString name = part;
        if (resolving) {
            const QString found = findEntry(result.isEmpty() ? QStringLiteral(".") : result, part);
            if (found.isEmpty()) resolving = false;  // the rest does not exist yet
            else name = found;
        }
        if (!result.isEmpty() && !result.endsWith(u'/')) result += u'/';
        result += name;
    }
    if (trailingSlash && !result.endsWith(u'/')) result += u'/';
    return result;
}

QString Platform::programFolder() const {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath() + u'/';
}

QString Platform::suiteRoot() const {
    const QString root = qEnvironmentVariable("VELMORA_ROOT");
    return root.isEmpty() ? QStringLiteral("/opt/velmora") : root;
}

QString Platform::accountName() const {
    QString name;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty()) name = qEnvironmentVariable("USER");
    return name.size() > kAccountNameMax ? QString() : name;
}

bool Platform::synchronizerRunning() const {
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        if (!it.fileName().front().isDigit()) continue;
        QFile comm(dir + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && isSynchronizerName(QString::fromLocal8Bit(comm.readAll())))
            return true;
        // Programs run through an emulator carry their name in the first argument.
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray first = cmdline.readAll().split('\0').value(0);
            QString name = QString::fromLocal8Bit(first);
            name.replace(u'\\', u'/');
            if (!name.isEmpty() && isSynchronizerName(name.section(u'/', -1))) return true;
        }
    }
    return false;
}

bool Platform::startProgram(const QString& localPath) const {
    return QProcess::startDetached(localPath, {});
}

QString Platform::suitePath(const QString& windowsPath) const {
    return mapSuitePath(windowsPath, suiteRoot());
}

void writeSuiteTextFile(const QString& windowsName, const QStringList& lines) {
    QFile file(current().suitePath(windowsName));
    QByteArray content;
    for (const QString& line : lines) content += toWin1252(line) + "\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size() || !file.flush())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(windowsName, file.errorString()));
}

Platform& current() {
    static Platform system;
    Platform* p = installed();
    return p ? *p : system;
}

ScopedPlatform::ScopedPlatform(Platform& platform) : previous_(installed()) { installed() = &platform; }
ScopedPlatform::~ScopedPlatform() { installed() = previous_; }

}  // namespace quenzo::platform
