#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace quenzo {

// Upper-casing of the suite: only the letters a to z change; accented and
// other characters stay as they are.
QString upperAZ(QStringView text);

// Date and time patterns of the suite: dd, mm, yy, yyyy for the date; hh, nn,
// ss for the time; every other character is copied. The date separator "/"
// and time separator ":" are those of the module's Brazilian settings.
QString formatDateTime(QStringView pattern, const QDate& date, const QTime& time = {});

// A number written with a fixed number of decimals and the module's decimal
// comma, without thousands separators: the pattern "0.0000" gives "3,5000".
QString formatNumber(double value, int decimals);

}  // namespace quenzo
