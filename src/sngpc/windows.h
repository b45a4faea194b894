#pragma once

#include <QDate>

#include <vector>

namespace quenzo::sngpc {

// The days one movement file covers: 1 to 7 consecutive days.
struct Window {
    QDate start, end;
    bool operator==(const Window&) const = default;
};

constexpr int kWindowDays = 7;

// [from, to] in consecutive windows of seven days, the last one shorter when
// the days run out: no gap, no overlap. None when `to` is before `from`.
std::vector<Window> windows(const QDate& from, const QDate& to);

// The windows still due on `today`: from the day after `coveredUpTo` (the
// last day of the last window written, or the inventory's date) up to
// yesterday, since a file's last day must be before the day it is sent.
std::vector<Window> windowsDue(const QDate& coveredUpTo, const QDate& today);

}  // namespace quenzo::sngpc
