#include "routines/period.h"
#include "routines/routinecontext.h"
#include "data/datamodules.h"

#include "data/resultset.h"
#include "platform/error.h"
#include "platform/text.h"

#include <QStringList>

namespace quenzo::routines {

namespace {

bool fourDigitYear(const QString& text) {
    if (text.size() != 4) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return text.toInt() >= 1;
}

}  // namespace

ExercisePeriod exercisePeriod(const QString& annualOrQuarterly, const QString& trimestre, const QString& exercicio) {
    static const QStringList quarters = {QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"),
                                         QStringLiteral("Quarto")};
    const bool annual = annualOrQuarterly == QStringLiteral("Anual");
    const qsizetype quarter = annual ? -1 : quarters.indexOf(trimestre);
    if (!annual && quarter < 0) return {};
    if (!fourDigitYear(exercicio)) return {false, true, {}, {}};
    const int year = exercicio.toInt();
    if (annual) return {true, false, QDate(year, 1, 1), QDate(year, 12, 31)};
    const QDate start(year, int(quarter) * 3 + 1, 1);
    return {true, false, start, start.addMonths(3).addDays(-1)};
}

void checkPeriod(const QDate& start, const QDate& end, const QString& remedy) {
    if (!start.isValid() || !end.isValid()) throw Error(QStringLiteral("Não há um período gravado: ") + remedy);
    if (end < start)
        throw Error(QStringLiteral("O período do balanço termina (%1) antes de começar (%2): %3")
                        .arg(formatDateTime(u"dd/mm/yyyy", end), formatDateTime(u"dd/mm/yyyy", start), remedy));
}

StoredPeriod runPeriod(RoutineContext& ctx, const QString& remedy) {
    if (!ctx.run.givenPeriod) return readStoredPeriod(ctx.dm2.period, remedy);
    const auto& [start, end] = *ctx.run.givenPeriod;
    checkPeriod(start, end, remedy);
    return {start, end};
}

StoredPeriod readStoredPeriod(data::ResultSet& period, const QString& remedy) {
    period.open();
    const StoredPeriod stored{period.asDate(u"DATAINICIAL"), period.asDate(u"DATAFINAL")};
    period.close();
    checkPeriod(stored.start, stored.end, remedy);
    return stored;
}

void openPeriod(data::ResultSet& period) {
    period.open();
    if (period.isEmpty()) period.append();
    period.edit();
}

void storePeriod(data::ResultSet& period) {
    try {
        period.post();
    } catch (const Error&) {
        period.edit();
        period.post();
    }
    period.close();
}

}  // namespace quenzo::routines
