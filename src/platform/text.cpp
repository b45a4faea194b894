#include "platform/text.h"

namespace quenzo {

QString upperAZ(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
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

QString formatNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero is written without a sign.
    if (text.startsWith(u'-') && text.mid(1).remove(u'.').count(u'0') == text.size() - (decimals > 0 ? 2 : 1))
        text.remove(0, 1);
    text.replace(u'.', u',');
    return text;
}

}  // namespace quenzo
