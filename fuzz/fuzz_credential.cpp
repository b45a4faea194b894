// encodeCredential against its definition on bits, written here apart
// from the module's byte arithmetic: the text's 8n bits as one big-endian
// number, rotated left by 3 within those bits, its bytes written from the last
// to the first, each as "A" + high nibble, "A" + low nibble.

#include "check.h"

#include "platform/win1252.h"
#include "startup/credential.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string byDefinition(const uint8_t* data, size_t n) {
    std::vector<bool> bits;
    for (size_t i = 0; i < n; ++i)
        for (int b = 7; b >= 0; --b) bits.push_back((data[i] >> b) & 1);
    if (!bits.empty()) std::rotate(bits.begin(), bits.begin() + 3, bits.end());
    std::string out;
    for (size_t g = n; g-- > 0;) {
        unsigned v = 0;
        for (size_t b = 0; b < 8; ++b) v = v << 1 | unsigned(bits[g * 8 + b]);
        out += char('A' + v / 16);
        out += char('A' + v % 16);
    }
    return out;
}

bool lettersAtoP(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'A' && c <= u'P'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quenzo::startup::encodeCredential;

    // The input as the 8-bit codes of the text: every Windows-1252 code,
    // the five unassigned ones included, must come out as the definition says.
    const QString text = quenzo::platform::fromWin1252(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString got = encodeCredential(text);
    const std::string want = byDefinition(data, size);
    FUZZ_CHECK(got.size() == qsizetype(2 * size), "length %lld for %zu characters", (long long)got.size(), size);
    FUZZ_CHECK(lettersAtoP(got), "%s", qPrintable(got));
    FUZZ_CHECK(got.toStdString() == want, "got %s, by definition %s", qPrintable(got), want.c_str());

    // The input as UTF-16, as a widget hands text over: characters outside
    // Windows-1252 (lone surrogates too) are scrambled as '?', one for one.
    if (size % 2 == 0) {
        QString wide(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(wide.data(), data, size);
        const QByteArray codes = quenzo::platform::toWin1252(wide);
        const QString scrambled = encodeCredential(wide);
        FUZZ_CHECK(codes.size() == wide.size(), "%lld codes for %lld characters", (long long)codes.size(), (long long)wide.size());
        FUZZ_CHECK(scrambled.toStdString() == byDefinition(reinterpret_cast<const uint8_t*>(codes.constData()), size_t(codes.size())),
                   "%s", qPrintable(scrambled));
    }
    return 0;
}
