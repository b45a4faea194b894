#pragma once

#include "data/value.h"

#include <QString>

#include <optional>

namespace quenzo::reports {

// Formats of field items, as layouts write them:
//   ""            texts without trailing blanks, dates dd/mm/yyyy, numbers with all their decimals
//   "dd/mm/yy"    dates and times by the suite's pattern letters (dd mm yy yyyy hh nn ss)
//   "0.000"       numbers rounded half away from zero to that many decimals, decimal comma;
//   "#,##0.00"    the same with a point between thousands
//   "cnpj"        14 digits punctuated as 00.000.000/0000-00
// NULL is written as nothing whatever the format. A text that is not a date
// or a number under such a format is written as it is ("Zero" stays "Zero").
bool isKnownFormat(const QString& format);
QString formatValue(const data::Value& value, const QString& format);

// A value read as a number, texts with a decimal comma included; nothing for
// NULL and for texts that are not numbers.
std::optional<data::Decimal> numberOf(const data::Value& value);

}  // namespace quenzo::reports
