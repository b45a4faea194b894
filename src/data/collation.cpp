#include "data/collation.h"

#include "platform/win1252.h"

#include <algorithm>
#include <cstring>

namespace quenzo::data {

int compareAsServer(QStringView a, QStringView b) {
    QByteArray x = platform::toWin1252(a), y = platform::toWin1252(b);
    while (x.endsWith(' ')) x.chop(1);
    while (y.endsWith(' ')) y.chop(1);
    const size_t common = size_t(std::min(x.size(), y.size()));
    if (const int c = std::memcmp(x.constData(), y.constData(), common)) return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

}  // namespace quenzo::data
