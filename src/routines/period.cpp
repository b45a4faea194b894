#include "routines/period.h"
#include "routines/routinecontext.h"
#include "routines/suitedata.h"

#include "data/resultset.h"
#include "platform/error.h"
#include "platform/text.h"

#include <QStringList>

namespace quenzo::routines {

void checkPeriod(const QDate& start, const QDate& end, const QString& remedy) {
    if (!start.isValid() || !end.isValid()) throw Error(QStringLiteral("Não há um período gravado: ") + remedy);
    if (end < start)
        throw Error(QStringLiteral("O período do balanço termina (%1) antes de começar (%2): %3")
                        .arg(formatDateTime(u"dd/mm/yyyy", end), formatDateTime(u"dd/mm/yyyy", start), remedy));
}

StoredPeriod runPeriod(RoutineContext& ctx, const QString& remedy) {
    if (!ctx.run.givenPeriod) return readStoredPeriod(ctx.workArea.connection, remedy);
    const auto& [start, end] = *ctx.run.givenPeriod;
    checkPeriod(start, end, remedy);
    return {start, end};
}

StoredPeriod readStoredPeriod(data::Connection& workArea, const QString& remedy) {
    // The first row PERIODO keeps, which is the one the period panel edits.
    const data::ResultRows rows =
        workArea.query(QStringLiteral("Select first 1 DATAINICIAL, DATAFINAL from PERIODO order by RDB$DB_KEY"));
    StoredPeriod stored;
    if (!rows.rows.empty()) stored = {rows.rows[0][0].toDate(), rows.rows[0][1].toDate()};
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
