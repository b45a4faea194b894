#include "routines/periodo.h"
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

PeriodoDoExercicio periodoDoExercicio(const QString& anualTrimestral, const QString& trimestre, const QString& exercicio) {
    static const QStringList quarters = {QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"),
                                         QStringLiteral("Quarto")};
    const bool anual = anualTrimestral == QStringLiteral("Anual");
    const qsizetype quarter = anual ? -1 : quarters.indexOf(trimestre);
    if (!anual && quarter < 0) return {};
    if (!fourDigitYear(exercicio)) return {false, true, {}, {}};
    const int year = exercicio.toInt();
    if (anual) return {true, false, QDate(year, 1, 1), QDate(year, 12, 31)};
    const QDate start(year, int(quarter) * 3 + 1, 1);
    return {true, false, start, start.addMonths(3).addDays(-1)};
}

void checkPeriod(const QDate& inicio, const QDate& fim, const QString& remedy) {
    if (!inicio.isValid() || !fim.isValid()) throw Error(QStringLiteral("Não há um período gravado: ") + remedy);
    if (fim < inicio)
        throw Error(QStringLiteral("O período do balanço termina (%1) antes de começar (%2): %3")
                        .arg(formatDateTime(u"dd/mm/yyyy", fim), formatDateTime(u"dd/mm/yyyy", inicio), remedy));
}

StoredPeriod runPeriod(RoutineContext& ctx, const QString& remedy) {
    if (!ctx.run.givenPeriod) return readStoredPeriod(ctx.dm2.period, remedy);
    const auto& [inicio, fim] = *ctx.run.givenPeriod;
    checkPeriod(inicio, fim, remedy);
    return {inicio, fim};
}

StoredPeriod readStoredPeriod(data::ResultSet& periodo, const QString& remedy) {
    periodo.open();
    const StoredPeriod stored{periodo.asDate(u"DATAINICIAL"), periodo.asDate(u"DATAFINAL")};
    periodo.close();
    checkPeriod(stored.inicio, stored.fim, remedy);
    return stored;
}

void abrirPeriodo(data::ResultSet& periodo) {
    periodo.open();
    if (periodo.isEmpty()) periodo.append();
    periodo.edit();
}

void gravarPeriodo(data::ResultSet& periodo) {
    try {
        periodo.post();
    } catch (const Error&) {
        periodo.edit();
        periodo.post();
    }
    periodo.close();
}

}  // namespace quenzo::routines
