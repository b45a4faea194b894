#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace quenzo::demo {

// How much of a pharmacy to make. "quarter" is a large compounding
// pharmacy's quarter; the others keep its proportions.
struct Scale {
    QString name;
    int orders = 0;
    int formulas = 0;
    int invoices = 0;
    int invoiceLines = 0;
    int losses = 0;
    int countedProducts = 0;  // counted at the period start
    int countDates = 3;       // counts inside the period
    int registerItems = 0;

    // "demo", "small", "quarter", or a number of orders with the rest in
    // the proportions of "quarter".
    static std::optional<Scale> fromText(const QString& text);
};

struct DemoOptions {
    QString database;   // the suite database, "host/port:name" or a path
    QString workArea;   // the station's work-area database; empty: PERIODO is left alone
    Scale scale = *Scale::fromText(QStringLiteral("demo"));
    quint64 seed = 1;
    int exercise = 0;
    int quarter = 0;  // 1 to 4
    QString accountName;
    QString cnpj = QStringLiteral("12345678000195");
    QString station = QStringLiteral("01");
    QDateTime cutOver;  // orders taken before it follow the older quantity rule
    QString laboratory = QStringLiteral("MATRIZ");
    QString user = QStringLiteral("DEMO");
    QString password = QStringLiteral("DEMO");
    bool replaceOtherData = false;  // replace the store's rows even if this program did not write them

    QDate periodStart() const { return QDate(exercise, 3 * quarter - 2, 1); }
    QDate periodEnd() const { return periodStart().addMonths(3).addDays(-1); }
};

// The exercise and quarter of the last quarter that ended before `today`.
std::pair<int, int> lastCompleteQuarter(const QDate& today);

// The quarter's name as the establishment record stores it: "Primeiro" to "Quarto".
QString quarterName(int quarter);

// The 14 digits of a CNPJ written with or without its punctuation.
std::optional<QString> cnpjDigits(const QString& text);
// The two check digits of the first twelve digits of a CNPJ.
QString cnpjCheckDigits(const QString& twelveDigits);

// A cut-over as VELMORA.INI writes it: "dd/mm/yy hh:nn:ss" or
// "dd/mm/yyyy hh:nn:ss", with one or two blanks between date and time.
std::optional<QDateTime> parseCutOver(const QString& text);
// The same, written the way VELMORA.INI wants it: "dd/mm/yy hh:nn:ss".
QString cutOverText(const QDateTime& cutOver);
// A cut-over inside the quarter, on a working afternoon about a third of the
// way through, so that the quarter holds orders under both quantity rules.
QDateTime cutOverInsideQuarter(int exercise, int quarter);

// What is wrong with the options, in words for the user; empty when nothing is.
QString validationError(const DemoOptions& options);

}  // namespace quenzo::demo
