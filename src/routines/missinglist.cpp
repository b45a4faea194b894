#include "routines/missinglist.h"

namespace quenzo::routines {

namespace {

constexpr int kMaxEntries = 1000;
constexpr int kEntryWidth = 40;

}  // namespace

void MissingList::record(const QString& description) {
    ++misses_;
    const QString entry = description.left(kEntryWidth);
    if (entries_.size() >= kMaxEntries || stored_.contains(entry)) return;
    entries_.append(entry);
    stored_.insert(entry);
}

}  // namespace quenzo::routines
