#pragma once

#include <QString>

namespace quenzo::startup {

// The suite's scrambling of user names and passwords, in which form USUARIOS
// stores them: the text's 8-bit codes read as one big-endian number, rotated
// left by 3 bits, written from the last byte to the first, each byte as two
// letters from "A" (0) to "P" (15), high half first. "ABC" gives "BKBCAK".
QString encodeCredential(const QString& text);

}  // namespace quenzo::startup
