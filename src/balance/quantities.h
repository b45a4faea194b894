#pragma once

#include "settings/runvalues.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace quenzo::balance {

// A quantity rounded to the decimals of `mask` ("0.0000", "0.000") to the
// nearest, ties to the even last digit. A tie is recognised on the value
// written with two more decimals, so 0.0012500001 counts as a tie as well.
double roundQuantity(QStringView mask, double value);

// Orders taken before the change to version 12.10 stored a formula line's
// quantity before its correction factor, which the exit then applies: the
// line's own factor, else the register's, else 1. The texts compare as the
// settings wrote them, "yy/mm/dd" and "hh:nn:ss".
bool takenBeforeCutOver(const RunValues& run, const QDate& date, const QTime& time);
double correctionFactor(double lineFactor, double registerFactor);

}  // namespace quenzo::balance
