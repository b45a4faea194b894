#include "balance/quantities.h"

#include "platform/text.h"

#include <cmath>

namespace quenzo::balance {

namespace {

int decimalsOf(QStringView mask) {
    const qsizetype point = mask.indexOf(u'.');
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

// A number written with decimals, one unit of its last decimal further from
// zero, carrying into the higher digits ("0.0019" gives 0.002). Counting on
// the digits keeps every magnitude exact: a count of units can pass the 53
// bits a double holds, and the division by a power of ten would then miss the
// nearest double.
double awayFromZero(QString text) {
    qsizetype i = text.size() - 1;
    for (; i >= 0 && (text[i].isDigit() || text[i] == u'.'); --i) {
        if (text[i] == u'.') continue;
        if (text[i] != u'9') {
            text[i] = QChar(text[i].unicode() + 1);
            return text.toDouble();
        }
        text[i] = u'0';
    }
    text.insert(i + 1, u'1');  // carried past the first digit
    return text.toDouble();
}

}  // namespace

double roundQuantity(QStringView mask, double value) {
    if (!std::isfinite(value)) return value;  // never rounded into a plausible number
    const int d = decimalsOf(mask);
    const QString t = QString::number(value, 'f', d + 2);
    if (t.endsWith(QStringLiteral("50"))) {
        const QString kept = t.left(t.size() - 2);
        const int last = kept.back().digitValue();
        if (last % 2 == 1) return awayFromZero(kept);
        return kept.toDouble();
    }
    return QString::number(value, 'f', d).toDouble();
}

bool takenBeforeCutOver(const RunValues& run, const QDate& date, const QTime& time) {
    const QString day = formatDateTime(u"yy/mm/dd", date);
    if (day != run.previousVersionDate) return day < run.previousVersionDate;
    return formatDateTime(u"hh:nn:ss", {}, time.isValid() ? time : QTime(0, 0)) < run.previousVersionTime;
}

double correctionFactor(double lineFactor, double registerFactor) {
    const double factor = lineFactor != 0 ? lineFactor : registerFactor;
    return factor != 0 ? factor : 1;
}

}  // namespace quenzo::balance
