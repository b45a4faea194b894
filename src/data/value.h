#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "platform/error.h"

#include <optional>
#include <variant>

namespace quenzo::data {

// A value that cannot be read as the type asked for, such as a text that is
// not a number.
class ConversionError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// Exact fixed-point number as NUMERIC/DECIMAL columns store it: an integer of
// units and the number of decimals.
struct Decimal {
    qint64 units = 0;
    int scale = 0;

    // Rounds half away from zero to `scale` decimals, as a DECIMAL column
    // stores a number; a number beyond 18 digits throws ConversionError.
    static Decimal fromDouble(double value, int scale);
    // Plain digits with an optional sign and one decimal separator, the
    // module's ',' or a '.'; at most 18 digits.
    static std::optional<Decimal> parse(QStringView text);

    double toDouble() const;
    // All `scale` decimals, '.' as separator: "1.005000", "-0.285000".
    QString toString() const;
    // The same number with another number of decimals, rounded half away from zero.
    Decimal withScale(int newScale) const;

    // Numeric equality: 1.50 equals 1.5.
    bool operator==(const Decimal& other) const;
};

// One column value as read from or written to the database. NULL is its own
// state, distinct from an empty text or a zero.
class Value {
public:
    enum class Type { Null, Text, Integer, Decimal, Double, Date, Time, Timestamp, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const QString& text) : v_(text) {}
    Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(int number) : v_(qint64(number)) {}
    Value(qint64 number) : v_(number) {}
    Value(Decimal number) : v_(number) {}
    Value(double number) : v_(number) {}
    Value(const QDate& date) { if (date.isValid()) v_ = date; }
    Value(const QTime& time) { if (time.isValid()) v_ = time; }
    // Database time stamps are wall-clock times; keep them in UTC so no
    // daylight-saving gap can move them.
    Value(const QDateTime& stamp) { if (stamp.isValid()) v_ = stamp; }
    Value(const QByteArray& bytes) : v_(bytes) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions read a NULL (and an empty or blank text) as the empty or
    // zero value of the wanted type; a text that is not a number of the
    // wanted kind throws ConversionError.
    QString toString() const;
    double toDouble() const;
    qint64 toInt() const;
    Decimal toDecimal(int scale) const;
    // The decimal as stored, with its own scale; only for Type::Decimal.
    const Decimal& decimal() const { return std::get<Decimal>(v_); }
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    // Same type and same value (decimals compared as numbers).
    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, QString, qint64, Decimal, double, QDate, QTime, QDateTime, QByteArray> v_;
};


}  // namespace quenzo::data
