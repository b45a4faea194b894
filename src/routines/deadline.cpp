/*
 * Turns a filing period into its due date and the status-bar deadline: the days left from today,
 * the overdue and warning flags, and the Portuguese text that states them.
 */
#include "routines/deadline.h"

namespace quenzo::routines {

namespace {

// Within this many days of the due date the window warns.
constexpr int kWarningDays = 5;

QString remaining(int daysLeft) {
    if (daysLeft == 0) return QStringLiteral("vence hoje");
    if (daysLeft == 1) return QStringLiteral("falta 1 dia");
    if (daysLeft > 1) return QStringLiteral("faltam %1 dias").arg(daysLeft);
    if (daysLeft == -1) return QStringLiteral("atrasada há 1 dia");
    return QStringLiteral("atrasada há %1 dias").arg(-daysLeft);
}

}  // namespace

QDate filingDueDate(const FilingPeriod& period) {
    if (period.annual()) return QDate(period.year + 1, 1, 31);
    // The 15th of the quarter's last month, moved one month on: the third quarter of 2024 gives
    // 15/09, then 15/10/2024, and the fourth quarter rolls into January of the next year.
    return QDate(period.year, period.quarter * 3, 15).addMonths(1);
}

FilingDeadline filingDeadline(const FilingPeriod& period, const QDate& today) {
    FilingDeadline d;
    d.period = period;
    d.due = filingDueDate(d.period);
    d.daysLeft = int(today.daysTo(d.due));
    d.overdue = d.daysLeft < 0;
    // Also true when overdue, since daysLeft is then negative.
    d.warning = d.daysLeft <= kWarningDays;
    const QString form = d.period.annual() ? QStringLiteral("anual de %1").arg(d.period.year)
                                           : QStringLiteral("do %1º trimestre de %2").arg(d.period.quarter).arg(d.period.year);
    d.text = QStringLiteral("Entrega do BSPO %1 até %2 — %3").arg(form, d.due.toString(QStringLiteral("dd/MM/yyyy")), remaining(d.daysLeft));
    return d;
}

}  // namespace quenzo::routines
