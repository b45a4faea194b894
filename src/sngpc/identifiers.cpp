#include "sngpc/identifiers.h"

#include <algorithm>

namespace quenzo::sngpc {

namespace {

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The mod-11 check digit of `digits` with the weights given, from the left.
int checkDigit(QStringView digits, const int* weights) {
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) sum += (digits[i].unicode() - '0') * weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

bool checked(QStringView digits, qsizetype size, const int* first, const int* second) {
    if (digits.size() != size || !allDigits(digits)) return false;
    if (std::all_of(digits.begin(), digits.end(), [&](QChar c) { return c == digits.front(); })) return false;
    return checkDigit(digits.first(size - 2), first) == digits[size - 2].unicode() - '0' &&
           checkDigit(digits.first(size - 1), second) == digits[size - 1].unicode() - '0';
}

}  // namespace

QString digitsOnly(QStringView stored) {
    const QStringView text = stored.trimmed();
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') digits += c;
        else if (c != u' ' && c != u'.' && c != u'/' && c != u'-') return text.toString();
    }
    return digits;
}

QString invoiceNumber(QStringView stored) {
    QString digits = digitsOnly(stored);
    if (!allDigits(digits)) return digits;
    while (digits.size() > 1 && digits.front() == u'0') digits.remove(0, 1);
    return digits;
}

bool validCpf(QStringView digits) {
    static const int first[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return checked(digits, 11, first, second);
}

bool validCnpj(QStringView digits) {
    static const int first[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int second[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return checked(digits, 14, first, second);
}

}  // namespace quenzo::sngpc
