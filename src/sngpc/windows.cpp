#include "sngpc/windows.h"

namespace quenzo::sngpc {

std::vector<Window> windows(const QDate& from, const QDate& to) {
    std::vector<Window> out;
    if (!from.isValid() || !to.isValid()) return out;
    for (QDate start = from; start <= to; start = start.addDays(kWindowDays))
        out.push_back({start, std::min(start.addDays(kWindowDays - 1), to)});
    return out;
}

std::vector<Window> windowsDue(const QDate& coveredUpTo, const QDate& today) {
    if (!coveredUpTo.isValid() || !today.isValid()) return {};
    return windows(coveredUpTo.addDays(1), today.addDays(-1));
}

}  // namespace quenzo::sngpc
