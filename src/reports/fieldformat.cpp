/*
 * Turns stored values into the texts that field items show, according to a layout's format: plain,
 * a fixed number of decimals with optional thousands points, date and time patterns, or "cnpj"
 * punctuation. numberOf first reads a number of any stored type as an exact decimal. It is then
 * rounded to the format's scale and written with a decimal comma by a single writer.
 */
#include "reports/fieldformat.h"

#include "platform/text.h"

#include <QRegularExpression>

#include <cmath>

namespace quenzo::reports {

namespace {

const QRegularExpression& numberPattern() {
    // Group 1 is the optional thousands prefix and group 3 the zeros after the point: "#,##0.00"
    // gives a prefix and 2 decimals, "0" gives neither.
    static const QRegularExpression re(QStringLiteral("^(#,##)?0(\\.(0+))?$"));
    return re;
}

const QRegularExpression& datePattern() {
    // Any run of the pattern letters and separators; a lone "d" or "m" does not match.
    static const QRegularExpression re(QStringLiteral("^(dd|mm|yyyy|yy|hh|nn|ss|[/:. -])+$"));
    return re;
}

QString trimmedRight(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace()) --n;
    text.truncate(n);
    return text;
}

// Digits with the decimal comma, and a point between thousands when asked.
QString writeDecimal(const data::Decimal& d, bool groupThousands) {
    QString digits = d.toString();
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    if (groupThousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u'.');
    QString out = negative ? u'-' + whole : whole;
    if (!fraction.isEmpty()) out += u',' + fraction;
    return out;
}

QString plain(const data::Value& v) {
    using T = data::Value::Type;
    switch (v.type()) {
    case T::Text: return trimmedRight(v.toString());
    case T::Date: return formatDateTime(u"dd/mm/yyyy", v.toDate());
    case T::Timestamp: return formatDateTime(u"dd/mm/yyyy hh:nn:ss", v.toDate(), v.toTime());
    case T::Time: return formatDateTime(u"hh:nn:ss", {}, v.toTime());
    case T::Decimal: return writeDecimal(v.decimal(), false);
    // Up to 15 significant digits, then the point is swapped for a comma: 0.5 becomes "0,5".
    case T::Double: return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    default: return v.toString();
    }
}

}  // namespace

bool isKnownFormat(const QString& format) {
    return format.isEmpty() || format == u"cnpj" || numberPattern().match(format).hasMatch() ||
           datePattern().match(format).hasMatch();
}

std::optional<data::Decimal> numberOf(const data::Value& value) {
    using T = data::Value::Type;
    switch (value.type()) {
    case T::Integer: return data::Decimal{value.toInt(), 0};
    case T::Decimal: return value.decimal();
    case T::Double: {
        // Fifteen significant digits, at most eight decimals: 2.675 is taken
        // as written, not as the binary fraction just below it.
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        // Counts the digits before the point: 2.675 gives 1, so 8 decimals; 1e12 gives 13, so 2.
        // Zero, which has no logarithm, counts as 1.
        const int whole = d == 0 ? 1 : int(std::floor(std::log10(std::fabs(d)))) + 1;
        return data::Decimal::fromDouble(d, std::clamp(15 - whole, 0, 8));
    }
    case T::Text: {
        QString text = value.toString().trimmed();
        // With a comma present, points are thousands separators: "1.234,56" becomes "1234.56".
        // Without a comma, a point stays a decimal point.
        if (text.contains(u',')) text.remove(u'.').replace(u',', u'.');
        return data::Decimal::parse(text);
    }
    default: return std::nullopt;
    }
}

QString formatValue(const data::Value& value, const QString& format) {
    if (value.isNull()) return {};
    if (format.isEmpty()) return plain(value);
    if (format == u"cnpj") {
        const QString text = trimmedRight(value.toString());
        QString digits = text;
        digits.remove(QRegularExpression(QStringLiteral("\\D")));
        // Anything other than 14 digits is shown as written; "12345678000195" becomes
        // "12.345.678/0001-95".
        if (digits.size() != 14) return text;
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
    }
    if (const auto m = numberPattern().match(format); m.hasMatch()) {
        const int decimals = int(m.captured(3).size());
        const auto number = numberOf(value);
        // A value that reads as no number keeps its plain form.
        if (!number) return plain(value);
        return writeDecimal(number->withScale(decimals), !m.captured(1).isEmpty());
    }
    using T = data::Value::Type;
    // Date patterns apply only to date and time values; any other type falls back to its plain
    // form.
    if (value.type() == T::Date || value.type() == T::Timestamp || value.type() == T::Time)
        return formatDateTime(format, value.toDate(), value.toTime());
    return plain(value);
}

}  // namespace quenzo::reports
