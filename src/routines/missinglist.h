#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quenzo::routines {

// Descriptions looked up in the components register and not found, for the
// consistency panel: at most 1000 distinct entries of at most 40 characters,
// compared exactly, in the order first missed; every miss is counted, also
// one no longer stored.
class MissingList {
public:
    void record(const QString& description);
    const QStringList& entries() const { return entries_; }
    int misses() const { return misses_; }

private:
    QStringList entries_;
    QSet<QString> stored_;
    int misses_ = 0;
};

}  // namespace quenzo::routines
