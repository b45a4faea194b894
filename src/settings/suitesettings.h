#pragma once

#include "platform/error.h"

#include <QString>

class QIODevice;

namespace quenzo::settings {

// The four values this module takes from the suite settings file, with the
// values they hold when the file does not set them.
struct SuiteSettings {
    QString centralServer;                                            // at most 60
    QString previousVersionUntil = QStringLiteral("<INFORMAR DATA");  // at most 60
    qint32 backgroundColour = 0;                                      // 0x00BBGGRR
    QString defaultLaboratory;                                        // at most 30
};

// A value of the file that cannot be used, or a file that cannot be read.
class SettingsError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

inline const QString kSettingsFileName = QStringLiteral("VELMORA.INI");
inline const QString kSettingsMissingMessage =
    QStringLiteral("Arquivo VELMORA.INI não encontrado. Execute o programa Rendolf.exe para criá-lo.");

// Reads the lines of a settings file into `values`. A colour that is not an
// integer stops reading at its line with a SettingsError; what was read
// before it stays in `values`.
void readSuiteSettings(QIODevice& file, SuiteSettings& values);

// Reads "VELMORA.INI" from `folder` (ending with '/'). Returns false, with
// `values` untouched, when the file does not exist; throws SettingsError
// when it cannot be read or holds a bad colour.
bool readSuiteSettingsFile(const QString& folder, SuiteSettings& values);

// Integer text of the settings: blanks, a sign, then decimal digits or
// hexadecimal after "$", "x" or "0x"; it must fit 32 bits.
qint32 parseSettingsInteger(const QString& text);

}  // namespace quenzo::settings
