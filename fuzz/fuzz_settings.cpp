// The suite settings reader on any file content: it either reads values that
// respect the widths and trimming of the settings, or stops with a
// SettingsError; anything else escaping, or a sanitizer report, is a fault.
// The same lines ending in CR LF (as the suite writes them on Windows) or in
// a lone CR must read exactly as with LF alone.

#include "check.h"

#include "platform/win1252.h"
#include "settings/suitesettings.h"

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayList>

#include <cstddef>
#include <cstdint>
#include <optional>

using quenzo::settings::SettingsError;
using quenzo::settings::SuiteSettings;

namespace {

struct Outcome {
    SuiteSettings values;
    std::optional<QString> error;
};

Outcome read(QByteArray content) {
    Outcome out;
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    try {
        quenzo::settings::readSuiteSettings(file, out.values);
    } catch (const SettingsError& e) {
        out.error = e.message();
    }
    return out;
}

// The same lines without the carriage returns at their ends, each ended with
// `ending`.
QByteArray withEndings(const QByteArray& content, const QByteArray& ending) {
    QByteArrayList lines = content.split('\n');
    const bool endsWithNewline = content.endsWith('\n');
    if (endsWithNewline) lines.removeLast();
    QByteArray out;
    for (QByteArray& line : lines) {
        while (line.endsWith('\r')) line.chop(1);
        out += line + ending;
    }
    if (!endsWithNewline && !out.isEmpty()) out.chop(ending.size());
    return out;
}

void checkValue(const QString& value, qsizetype width, const char* name) {
    FUZZ_CHECK(value.size() <= width, "%s has %lld characters", name, (long long)value.size());
    // Trimmed before the cut, so a blank can only end a value cut to its width.
    FUZZ_CHECK(!value.startsWith(u' ') && (!value.endsWith(u' ') || value.size() == width), "%s keeps a blank: [%s]", name,
               qPrintable(value));
    FUZZ_CHECK(!value.contains(u'\n') && !value.contains(u'\r'), "%s holds a line end", name);
}

bool sameValues(const SuiteSettings& a, const SuiteSettings& b) {
    return a.centralServer == b.centralServer && a.previousVersionUntil == b.previousVersionUntil &&
           a.backgroundColour == b.backgroundColour && a.defaultLaboratory == b.defaultLaboratory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome plain = read(content);
    checkValue(plain.values.centralServer, 60, "centralServer");
    checkValue(plain.values.previousVersionUntil, 60, "previousVersionUntil");
    checkValue(plain.values.defaultLaboratory, 30, "defaultLaboratory");

    const Outcome lf = read(withEndings(content, "\n"));
    const Outcome crlf = read(withEndings(content, "\r\n"));
    FUZZ_CHECK(sameValues(lf.values, crlf.values) && lf.error == crlf.error, "CR LF reads differently from LF");
    const Outcome cr = read(withEndings(content, "\r"));
    FUZZ_CHECK(sameValues(lf.values, cr.values) && lf.error == cr.error, "a lone CR reads differently from LF");

    // The colour's integer text: what it accepts, written back in decimal and
    // after "$", reads as the same number.
    const QString text = quenzo::platform::fromWin1252(content);
    try {
        const qint32 colour = quenzo::settings::parseSettingsInteger(text);
        FUZZ_CHECK(quenzo::settings::parseSettingsInteger(QString::number(colour)) == colour, "%d in decimal", colour);
        FUZZ_CHECK(quenzo::settings::parseSettingsInteger(u'$' + QString::number(quint32(colour), 16)) == colour, "%d in hexadecimal", colour);
    } catch (const SettingsError&) {
    }
    return 0;
}
