#include "reports/csv.h"

#include "platform/error.h"

#include <QLocale>
#include <QSaveFile>

#include <utility>

namespace quenzo::reports {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

QString decimalComma(QString number) { return number.replace(u'.', u','); }

QString text(const data::Value& value) {
    using Type = data::Value::Type;
    switch (value.type()) {
    case Type::Integer:
    case Type::Decimal: return decimalComma(value.toString());
    case Type::Double: return decimalComma(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    case Type::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Type::Time: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Type::Timestamp: return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default: return value.toString();
    }
}

QString field(const QString& text) {
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n') ||
                       (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote) return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString line(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) out << field(f);
    return out.join(u';') + QStringLiteral("\r\n");
}

}  // namespace

QByteArray toCsv(const DataTable& table) {
    QString out = line(table.columns);
    for (const QList<data::Value>& row : table.rows) {
        QStringList fields;
        for (const data::Value& v : row) fields << text(v);
        out += line(fields);
    }
    return QByteArray(kBom) + out.toUtf8();
}

void writeCsv(const DataTable& table, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toCsv(table)) < 0 || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
}

DataTable fromCsv(const QByteArray& bytes) {
    const QString s = QString::fromUtf8(bytes.startsWith(kBom) ? bytes.mid(3) : bytes);
    QList<QStringList> lines;
    QStringList fields;
    QString current;
    bool quoted = false, lineStarted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c != u'"') current += c;
            else if (i + 1 < s.size() && s[i + 1] == u'"') current += s[++i];
            else quoted = false;
            continue;
        }
        lineStarted = true;
        if (c == u'"') quoted = true;
        else if (c == u';') fields << std::exchange(current, QString());
        else if (c == u'\n' || (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')) {
            if (c == u'\r') ++i;
            fields << std::exchange(current, QString());
            lines << std::exchange(fields, QStringList());
            lineStarted = false;
        } else current += c;
    }
    if (lineStarted) lines << (fields << current);

    DataTable table;
    if (lines.isEmpty()) return table;
    table.columns = lines.takeFirst();
    for (const QStringList& l : lines) {
        QList<data::Value> row;
        for (const QString& f : l) row << data::Value(f);
        table.rows << row;
    }
    return table;
}

}  // namespace quenzo::reports
