#pragma once

#include "data/value.h"

#include <QStringView>

namespace quenzo::data {

// Two texts compared as the server compares them under the default
// collation of the character sets NONE and WIN1252: by their Windows-1252
// bytes, trailing blanks ignored. Negative, zero or positive.
int compareAsServer(QStringView a, QStringView b);

// Whether the server takes the two texts as equal: "X" and "X " are.
inline bool equalAsServer(QStringView a, QStringView b) { return compareAsServer(a, b) == 0; }

// Two values of one column in the order the server sorts them ascending:
// NULL first, texts as above, dates and times in time, numbers by value.
int compareValuesAsServer(const Value& a, const Value& b);

}  // namespace quenzo::data
