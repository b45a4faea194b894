#pragma once

#include <QString>
#include <QStringList>

namespace quenzo::platform {

// Operating-system services the module needs, behind one interface so that the
// rest of the code never depends on the system and tests can replace them.
class Platform {
public:
    virtual ~Platform() = default;

    // Folder of the running program, absolute, ending with '/'. The suite
    // settings file and the LOG folder live there.
    virtual QString programFolder() const;
    // Folder that stands for "c:\velmora": VELMORA_ROOT, or /opt/velmora.
    virtual QString suiteRoot() const;
    // Account name of the interactive user; empty when the system cannot give
    // it in the 49 characters the suite has always read it into.
    virtual QString accountName() const;
    // Whether the suite's synchronisation program is running.
    virtual bool synchronizerRunning() const;
    // Starts a program without waiting for it; false when it could not start.
    virtual bool startProgram(const QString& localPath) const;

    // A suite path written the Windows way ("c:\velmora\LOGON.LLF") as a path
    // of this system.
    QString suitePath(const QString& windowsPath) const;
};

// Replaces a suite text file (given by its Windows-style name) with these
// lines, each ended by CR LF, in Windows-1252. Throws Error when it cannot.
void writeSuiteTextFile(const QString& windowsName, const QStringList& lines);

// Account names longer than this did not fit the buffer the suite reads them into.
inline constexpr int kAccountNameMax = 49;

// Maps a Windows-style path onto this system: "X:\velmora" (any letter case)
// becomes `suiteRoot`, other drive letters are dropped, backslashes become
// slashes, and each part of the path that exists under another letter case
// is found, so that "ULTATIV.LLF" and "ultativ.LLF" are one file.
QString mapSuitePath(const QString& windowsPath, const QString& suiteRoot);

// The platform in force; the system's own unless a test installed another.
Platform& current();

// Installs a platform for as long as it lives (tests, the demo).
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* previous_;
};

}  // namespace quenzo::platform
