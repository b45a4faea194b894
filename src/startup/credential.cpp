#include "startup/credential.h"

#include "platform/win1252.h"

namespace quenzo::startup {

QString encodeCredential(const QString& text) {
    const QByteArray bytes = platform::toWin1252(text);
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(2 * n);
    for (qsizetype i = n - 1; i >= 0; --i) {
        // Byte i of the rotated bit string: its own low five bits, then the top
        // three bits of the byte after it (the first byte after the last).
        const auto here = static_cast<unsigned char>(bytes[i]);
        const auto after = static_cast<unsigned char>(bytes[(i + 1) % n]);
        const unsigned v = ((here << 3) | (after >> 5)) & 0xFF;
        out += QChar(u'A' + (v >> 4));
        out += QChar(u'A' + (v & 0xF));
    }
    return out;
}

}  // namespace quenzo::startup
