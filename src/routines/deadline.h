#pragma once

#include <QDate>
#include <QString>

namespace quenzo::routines {

// The form a store files: the balance of one quarter of a year, or of the
// whole year.
struct FilingPeriod {
    int year = 0;
    int quarter = 0;  // 1 to 4; 0 for the annual form
    bool annual() const { return quarter == 0; }
    bool operator==(const FilingPeriod&) const = default;
};

// When the form is due and what the window's status bar says about it.
struct FilingDeadline {
    FilingPeriod period;
    QDate due;
    int daysLeft = 0;      // negative once the due date has passed
    bool overdue = false;  // the due date has passed
    bool warning = false;  // 5 days or fewer left, or overdue
    // "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 12 dias"
    QString text;
};

// The due date of a form: a quarter's by the 15th of the month after it
// (15/04, 15/07, 15/10, and 15/01 of the next year), the year's by 31/01 of
// the next year.
QDate filingDueDate(const FilingPeriod& period);

// The deadline of a form as seen on `today`.
FilingDeadline filingDeadline(const FilingPeriod& period, const QDate& today);

}  // namespace quenzo::routines
