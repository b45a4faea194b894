/*
 * Converts a value into the form a column will give back, and describes columns for that
 * conversion. storedValue branches on the column's kind. Texts go through a Windows-1252 round
 * trip, then are cut to width and, for CHAR, padded. Decimals go through storedDecimal, which
 * checks the digit limit before and after conversion, so a number that does not fit throws a
 * ConversionError naming the column. storedColumns builds the descriptions from the module's table
 * definitions; its connection overload then takes the text widths the server describes.
 */
#include "data/storedvalue.h"

#include "platform/win1252.h"

#include <cmath>

namespace quenzo::data {

namespace {

// A number as the user reads it in a message: the decimal comma, no
// trailing zeros.
QString written(const Value& value) {
    // Doubles are written with 17 significant digits, so the message shows the exact value that
    // failed.
    QString text = value.type() == Value::Type::Double ? QString::number(value.toDouble(), 'g', 17) : value.toString();
    // Only decimals lose their trailing zeros: "12.500" shows as "12,5" and "3.00" as "3".
    if (value.type() == Value::Type::Decimal && text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text.replace(u'.', u',');
}

[[noreturn]] void doesNotFit(const StoredColumn& column, const Value& value) {
    throw ConversionError(QStringLiteral("o valor %1 não cabe na coluna %2 (%3 dígitos, %4 decimais)")
                              .arg(written(value), column.name)
                              .arg(column.digits)
                              .arg(column.scale));
}

Decimal storedDecimal(const StoredColumn& column, const Value& value) {
    // A limit applies only for 1 to 18 digits, as 10^digits units. Example: for DECIMAL(5,2) the
    // limit is 100000, so 999.99 (99999 units) fits and 1000.00 does not.
    const bool checked = column.digits > 0 && column.digits <= 18;
    const long double limit = checked ? std::pow(10.0L, column.digits) : 0;
    // Checked before the conversion, which has limits of its own.
    if (checked && value.type() == Value::Type::Double) {
        const double v = value.toDouble();
        // The negated comparison also rejects NaN and infinity, which compare false.
        if (!(std::fabs(std::roundl(static_cast<long double>(v) * std::pow(10.0L, column.scale))) < limit)) doesNotFit(column, value);
    }
    Decimal d;
    try {
        d = value.toDecimal(column.scale);
    } catch (const ConversionError&) {
        // A number too large for the column's decimals is one that does not fit.
        if (value.type() == Value::Type::Decimal) doesNotFit(column, value);
        throw;
    }
    // Checks the units after rounding to the column's scale, which covers the texts, integers and
    // decimals that the double check above skipped.
    if (checked && !(std::fabs(static_cast<long double>(d.units)) < limit)) doesNotFit(column, value);
    return d;
}

}  // namespace

Value storedValue(const StoredColumn& column, const Value& value) {
    using T = ColumnDef::Type;
    // A null stays null for any column kind.
    if (value.isNull()) return {};
    switch (column.type) {
    case T::Text:
    case T::Char: {
        // The width is applied after the round trip, so it counts characters of the text as
        // Windows-1252 gives it.
        QString text = platform::fromWin1252(platform::toWin1252(value.toString()));
        // A width of 0 means unknown: the text is neither cut nor padded.
        if (column.width > 0) text.truncate(column.width);
        if (column.fixedWidth && column.width > 0) text = text.leftJustified(column.width, u' ');
        return text;
    }
    // Bytes stay bytes; any other value is kept as its text.
    case T::Blob: return value.type() == Value::Type::Bytes ? value : Value(value.toString());
    case T::Integer: return value.toInt();
    case T::Decimal: return storedDecimal(column, value);
    case T::Double: return value.toDouble();
    case T::Date: return value.toDate();
    case T::Time: return value.toTime();
    case T::Timestamp: return value.toDateTime();
    }
    return value;
}

QList<StoredColumn> storedColumns(const TableDef& table, const QStringList& columns) {
    QList<StoredColumn> out;
    for (const QString& name : columns) {
        const int i = table.indexOf(name);
        // An unknown column throws Error naming the table and the column.
        if (i < 0) throw Error(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(table.name, name));
        const ColumnDef& def = table.columns[i];
        const bool decimal = def.type == ColumnDef::Type::Decimal;
        // A decimal's definition width is its digit count, so it goes to digits and the text width
        // becomes 0; DECIMAL(15,2) gives width 0, scale 2, digits 15.
        out.append({def.columnName(), def.type, decimal ? 0 : def.width, def.scale, decimal ? def.width : 0, def.type == ColumnDef::Type::Char});
    }
    return out;
}

QList<StoredColumn> storedColumns(Connection& connection, Transaction& transaction, const TableDef& table, const QStringList& columns) {
    QList<StoredColumn> out = storedColumns(table, columns);
    // Selecting exactly these columns in this order makes described[i] line up with out[i].
    Statement describe(connection, QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table.name);
    const QList<ColumnInfo>& described = describe.columns(transaction);
    for (int i = 0; i < out.size() && i < described.size(); ++i) {
        const ColumnInfo& c = described[i];
        // Only non-blob texts take the server's width; numbers keep the module's digits and scale.
        if (c.type != Value::Type::Text || c.blob) continue;
        out[i].width = c.width;
        out[i].fixedWidth = c.fixedWidth;
    }
    return out;
}

}  // namespace quenzo::data
