#pragma once

#include "platform/platform.h"

#include <QStringList>
#include <QTemporaryDir>

namespace quenzo::test {

// A line of the suite settings file: the key filled with dots to column 48,
// where the colon stands, a blank, the value.
inline QByteArray settingsLine(const QByteArray& key, const QByteArray& value) {
    return key.leftJustified(47, '.') + ": " + value + "\r\n";
}

// A platform of temporary folders and settable answers, installed for as
// long as it lives.
class TestPlatform : public platform::Platform {
public:
    TestPlatform();

    QString programFolder() const override { return program; }
    QString suiteRoot() const override { return root; }
    QString accountName() const override { return account; }
    bool synchronizerRunning() const override { return synchronizer; }
    bool startProgram(const QString& localPath) const override;

    // Writes a file under the suite folder, given by its Windows-style name.
    void writeSuiteFile(const QString& windowsName, const QByteArray& content) const;
    // Writes a file in the program's folder.
    void writeProgramFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;  // first: the folders below live in it

public:
    QString program;
    QString root;
    QString account = QStringLiteral("maria");
    bool synchronizer = false;
    mutable QStringList started;

private:
    platform::ScopedPlatform scope_;
};

}  // namespace quenzo::test
