/*
 * Implements the numeric and conversion rules of Decimal and Value. A Decimal is an integer count
 * of units with a scale, so its value is units / 10^scale, kept within 18 digits. Raising the
 * scale multiplies with an overflow check, lowering it divides with half-away-from-zero rounding,
 * and equality compares both sides at the larger scale. Value's conversions branch on the
 * variant's type: texts are trimmed and an empty one reads as zero, unreadable texts throw
 * ConversionError, and types with no meaningful conversion give 0 or an invalid date or time.
 */
#include "data/value.h"

#include <cmath>
#include <cstdlib>

namespace quenzo::data {

namespace {

// The powers of ten from 10^0 to 10^18, the largest that fits in qint64.
constexpr qint64 kPowers[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000};

// n is clamped, so a negative n acts as 0 and any n above 18 as 18.
qint64 power10(int n) { return kPowers[std::clamp(n, 0, 18)]; }

// Integer division rounding half away from zero.
qint64 divideRounded(qint64 value, qint64 divisor) {
    // q truncates toward zero and r takes value's sign: 125/10 gives 12 rest 5, rounded to 13;
    // -125/10 gives -12 rest -5, rounded to -13. Every caller passes a positive power of ten.
    const qint64 q = value / divisor, r = value % divisor;
    if (2 * std::llabs(r) >= divisor) return value < 0 ? q - 1 : q + 1;
    return q;
}

ConversionError notANumber(const QString& text) {
    return ConversionError(QStringLiteral("'%1' não é um valor numérico válido.").arg(text));
}

}  // namespace

Decimal Decimal::fromDouble(double value, int scale) {
    // Scaling by a power of ten first, then rounding once, keeps 1.005 at 1.005000.
    const long double scaled = static_cast<long double>(value) * power10(scale);
    // 9.2e18 lies just under qint64's maximum, so llroundl cannot overflow.
    if (!(std::fabs(scaled) < 9.2e18L))  // NaN included
        throw ConversionError(QStringLiteral("O número %1 é grande demais para ser gravado com %2 casas decimais.")
                                  .arg(QString::number(value, 'g', 17))
                                  .arg(scale));
    return {static_cast<qint64>(std::llroundl(scaled)), scale};
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    // One leading sign is accepted.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 units = 0;
    int scale = -1, digits = 0;
    for (QChar c : text) {
        // Either "." or "," may be the separator, but only once; a second separator fails the
        // digit test.
        if ((c == u'.' || c == u',') && scale < 0) {
            scale = 0;
            continue;
        }
        // At most 18 digits, leading zeros included. "-1.250" gives units -1250, scale 3; ".5"
        // gives 5, scale 1.
        if (c < u'0' || c > u'9' || ++digits > 18) return std::nullopt;
        units = units * 10 + (c.unicode() - '0');
        if (scale >= 0) ++scale;
    }
    // A sign or a separator alone is not a number.
    if (digits == 0) return std::nullopt;
    return Decimal{negative ? -units : units, std::max(scale, 0)};
}

double Decimal::toDouble() const { return static_cast<double>(units) / static_cast<double>(power10(scale)); }

QString Decimal::toString() const {
    QString digits = QString::number(std::llabs(units));
    if (scale > 0) {
        // The padding leaves one digit before the point: units 5 at scale 3 becomes "0005", then
        // "0.005".
        if (digits.size() <= scale) digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    return units < 0 ? u'-' + digits : digits;
}

Decimal Decimal::withScale(int newScale) const {
    if (newScale >= scale) {
        qint64 scaled = 0;
        // Raising 10^17 units by two more decimals overflows and throws.
        if (__builtin_mul_overflow(units, power10(newScale - scale), &scaled))
            throw ConversionError(QStringLiteral("O valor %1 não cabe em 18 dígitos com %2 decimais.").arg(toString()).arg(newScale));
        return {scaled, newScale};
    }
    // Lowering the scale rounds: 1.255 (1255 at scale 3) to scale 2 gives 126, which is 1.26.
    return {divideRounded(units, power10(scale - newScale)), newScale};
}

bool Decimal::operator==(const Decimal& other) const {
    const int common = std::max(scale, other.scale);
    // 1.5 (15 at scale 1) equals 1.50 (150 at scale 2); the comparison throws if a rescale
    // overflows.
    return withScale(common).units == other.withScale(common).units;
}

QString Value::toString() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Text: return std::get<QString>(v_);
    case Type::Integer: return QString::number(std::get<qint64>(v_));
    case Type::Decimal: return std::get<Decimal>(v_).toString();
    // Shown with 15 significant digits here, not the 17 used in messages.
    case Type::Double: return QString::number(std::get<double>(v_), 'g', 15);
    case Type::Date: return std::get<QDate>(v_).toString(Qt::ISODate);
    case Type::Time: return std::get<QTime>(v_).toString(Qt::ISODateWithMs);
    case Type::Timestamp: return std::get<QDateTime>(v_).toString(Qt::ISODateWithMs);
    // Each byte becomes one character.
    case Type::Bytes: return QString::fromLatin1(std::get<QByteArray>(v_));
    }
    return {};
}

double Value::toDouble() const {
    switch (type()) {
    case Type::Integer: return static_cast<double>(std::get<qint64>(v_));
    case Type::Decimal: return std::get<Decimal>(v_).toDouble();
    case Type::Double: return std::get<double>(v_);
    case Type::Text: {
        QString text = std::get<QString>(v_).trimmed();
        if (text.isEmpty()) return 0.0;
        // A single separator of either kind is read as the decimal point, so "3,5" gives 3.5.
        if (text.count(u',') + text.count(u'.') <= 1) text.replace(u',', u'.');
        bool ok = false;
        const double number = text.toDouble(&ok);
        // The error shows the text as stored, untrimmed.
        if (!ok) throw notANumber(std::get<QString>(v_));
        return number;
    }
    default: return 0.0;
    }
}

qint64 Value::toInt() const {
    switch (type()) {
    case Type::Integer: return std::get<qint64>(v_);
    // Rounds half away from zero, so 2.5 gives 3, as llround does for doubles.
    case Type::Decimal: return std::get<Decimal>(v_).withScale(0).units;
    case Type::Double: return std::llround(std::get<double>(v_));
    case Type::Text: {
        const QString text = std::get<QString>(v_).trimmed();
        if (text.isEmpty()) return 0;
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        // A text with decimals, such as "3.5", throws rather than rounding.
        if (!ok) throw notANumber(std::get<QString>(v_));
        return number;
    }
    // Null, dates, times and bytes read as 0.
    default: return 0;
    }
}

Decimal Value::toDecimal(int scale) const {
    switch (type()) {
    case Type::Integer: return Decimal{std::get<qint64>(v_), 0}.withScale(scale);
    case Type::Decimal: return std::get<Decimal>(v_).withScale(scale);
    case Type::Double: return Decimal::fromDouble(std::get<double>(v_), scale);
    case Type::Text: {
        const QString& text = std::get<QString>(v_);
        if (text.trimmed().isEmpty()) return {0, scale};
        const auto parsed = Decimal::parse(text);
        if (!parsed) throw notANumber(text);
        return parsed->withScale(scale);
    }
    default: return {0, scale};
    }
}

QDate Value::toDate() const {
    if (type() == Type::Date) return std::get<QDate>(v_);
    if (type() == Type::Timestamp) return std::get<QDateTime>(v_).date();
    return {};
}

QTime Value::toTime() const {
    if (type() == Type::Time) return std::get<QTime>(v_);
    if (type() == Type::Timestamp) return std::get<QDateTime>(v_).time();
    return {};
}

QDateTime Value::toDateTime() const {
    if (type() == Type::Timestamp) return std::get<QDateTime>(v_);
    // A date becomes midnight UTC of that day.
    if (type() == Type::Date) return QDateTime(std::get<QDate>(v_), QTime(0, 0), Qt::UTC);
    return {};
}

QByteArray Value::toBytes() const {
    if (type() == Type::Bytes) return std::get<QByteArray>(v_);
    // Any other type gives the UTF-8 of its text; null gives empty bytes.
    return toString().toUtf8();
}

}  // namespace quenzo::data
