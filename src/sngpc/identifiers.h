#pragma once

#include <QString>
#include <QStringView>

namespace quenzo::sngpc {

// A CNPJ, CPF or DCB as the suite stores it, without its punctuation:
// "12.345.678/0001-95" gives "12345678000195". A text with anything but
// digits, blanks, '.', '/' and '-' is returned trimmed and otherwise as it
// is, so that it stays visibly wrong.
QString digitsOnly(QStringView stored);

// An invoice's number (NOTAFISCAL) as the files write it: its digits
// without the zeros before them, which would count towards the nine the
// schema allows ("000123" gives "123").
QString invoiceNumber(QStringView stored);

// Eleven digits whose two check digits agree; the numbers of one repeated
// digit ("11111111111"), which pass that test, are refused.
bool validCpf(QStringView digits);
// Fourteen digits whose two check digits agree; the repeated-digit numbers
// are refused.
bool validCnpj(QStringView digits);

}  // namespace quenzo::sngpc
