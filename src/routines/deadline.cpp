#include "routines/deadline.h"

#include "data/connection.h"

#include <QStringList>

namespace quenzo::routines {

namespace {

// Within this many days of the due date the window warns.
constexpr int kWarningDays = 5;

// 1 to 4, or 0 for a text that names no quarter; compared exactly, as the
// establishment editor stores them.
int quarterNamed(const QString& trimestre) {
    static const QStringList names = {QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"),
                                      QStringLiteral("Quarto")};
    return int(names.indexOf(trimestre)) + 1;
}

// The year of a four-digit EXERCICIO, or 0.
int yearOf(const QString& exercicio) {
    if (exercicio.size() != 4) return 0;
    for (QChar c : exercicio)
        if (c < u'0' || c > u'9') return 0;
    return exercicio.toInt();
}

QString remaining(int daysLeft) {
    if (daysLeft == 0) return QStringLiteral("vence hoje");
    if (daysLeft == 1) return QStringLiteral("falta 1 dia");
    if (daysLeft > 1) return QStringLiteral("faltam %1 dias").arg(daysLeft);
    if (daysLeft == -1) return QStringLiteral("atrasada há 1 dia");
    return QStringLiteral("atrasada há %1 dias").arg(-daysLeft);
}

}  // namespace

FilingPeriod filingPeriod(const QDate& today, const QString& annualOrQuarterly, const QString& exercicio, const QString& trimestre) {
    const bool annual = annualOrQuarterly == u"Anual";
    const int year = yearOf(exercicio);
    const int quarter = annual ? 0 : quarterNamed(trimestre);
    if (year > 0 && (annual || quarter > 0)) return {year, quarter};
    if (annual) return {today.year() - 1, 0};
    // The quarter before today's: the fourth of last year in January to March.
    const int current = (today.month() - 1) / 3 + 1;
    return current == 1 ? FilingPeriod{today.year() - 1, 4} : FilingPeriod{today.year(), current - 1};
}

QDate filingDueDate(const FilingPeriod& period) {
    if (period.annual()) return QDate(period.year + 1, 1, 31);
    return QDate(period.year, period.quarter * 3, 15).addMonths(1);
}

FilingDeadline filingDeadline(const QDate& today, const QString& annualOrQuarterly, const QString& exercicio,
                              const QString& trimestre) {
    FilingDeadline d;
    d.period = filingPeriod(today, annualOrQuarterly, exercicio, trimestre);
    d.due = filingDueDate(d.period);
    d.daysLeft = int(today.daysTo(d.due));
    d.overdue = d.daysLeft < 0;
    d.warning = d.daysLeft <= kWarningDays;
    const QString form = d.period.annual() ? QStringLiteral("anual de %1").arg(d.period.year)
                                           : QStringLiteral("do %1º trimestre de %2").arg(d.period.quarter).arg(d.period.year);
    d.text = QStringLiteral("Entrega do BSPO %1 até %2 — %3").arg(form, d.due.toString(QStringLiteral("dd/MM/yyyy")), remaining(d.daysLeft));
    return d;
}

std::optional<FilingDeadline> storeDeadline(data::Connection& suite, const QString& loja, const QDate& today) {
    const data::ResultRows record =
        suite.query(QStringLiteral("Select ANUALTRIMESTRAL, EXERCICIO, TRIMESTRE from DADOSGER where CGC = ?"), {loja});
    if (record.rows.empty()) return std::nullopt;
    const data::Row& r = record.rows[0];
    return filingDeadline(today, r[0].toString(), r[1].toString(), r[2].toString());
}

}  // namespace quenzo::routines
