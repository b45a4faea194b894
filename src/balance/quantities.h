#pragma once

#include <QString>

namespace quenzo::balance {

// A quantity rounded to the decimals of `mask` ("0.0000", "0.000") to the
// nearest, ties to the even last digit. A tie is recognised on the value
// written with two more decimals, so 0.0012500001 counts as a tie as well.
double roundQuantity(QStringView mask, double value);

}  // namespace quenzo::balance
