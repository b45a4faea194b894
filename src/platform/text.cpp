#include "platform/text.h"

namespace quenzo {

QString upperAZ(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString escapeQuotes(QStringView text) {
    QString out = text.toString();
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString formatDateTime(QStringView pattern, const QDate& date, const QTime& time) {
    auto two = [](int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = pattern.mid(i);
        if (rest.startsWith(u"yyyy")) out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')), i += 4;
        else if (rest.startsWith(u"yy")) out += two(date.year()), i += 2;
        else if (rest.startsWith(u"mm")) out += two(date.month()), i += 2;
        else if (rest.startsWith(u"dd")) out += two(date.day()), i += 2;
        else if (rest.startsWith(u"hh")) out += two(time.hour()), i += 2;
        else if (rest.startsWith(u"nn")) out += two(time.minute()), i += 2;
        else if (rest.startsWith(u"ss")) out += two(time.second()), i += 2;
        else out += pattern[i++];
    }
    return out;
}

}  // namespace quenzo
