/*
 * Compares texts byte by byte in Windows-1252, ignoring trailing spaces, and compares Values by
 * a's type, with nulls first.
 */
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
    // When the common bytes are equal, the shorter text sorts first: "AB" comes before "ABC".
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

int compareValuesAsServer(const Value& a, const Value& b) {
    // Two nulls are equal, and a null sorts before any other value.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (a.type()) {
    case Value::Type::Text: return compareAsServer(a.toString(), b.toString());
    case Value::Type::Date: return order(a.toDate(), b.toDate());
    case Value::Type::Time: return order(a.toTime(), b.toTime());
    case Value::Type::Timestamp: return order(a.toDateTime(), b.toDateTime());
    // Any other type is compared as a decimal at 6 places, through its units.
    default: return order(a.toDecimal(6).units, b.toDecimal(6).units);
    }
}

}  // namespace quenzo::data
