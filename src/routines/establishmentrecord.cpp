/*
 * Wraps one DADOSGER row. The constructor copies the fields the rules need, each cut to its column
 * width, and period, filingPeriod and deadline derive dates from the form kind, the quarter name
 * and the exercise year. read fetches a store's row by CNPJ, and stores lists the CNPJs that have
 * one.
 */
#include "routines/establishmentrecord.h"

#include "data/tables.h"

#include <QStringList>

namespace quenzo::routines {

namespace {

const data::TableDef& establishmentTable() { return data::table(u"DADOSGER"); }

// A column's text, cut to the width the column has.
QString textOf(const data::Row& row, const char* column) {
    const data::TableDef& t = establishmentTable();
    const int i = t.indexOf(QString::fromLatin1(column));
    const QString text = size_t(i) < row.size() ? row[size_t(i)].toString() : QString();
    return t.columns[i].width > 0 ? text.left(t.columns[i].width) : text;
}

// The year of a four-digit exercise, or 0 when it is none.
int yearOf(const QString& exercise) {
    if (exercise.size() != 4) return 0;
    for (QChar c : exercise)
        if (c < u'0' || c > u'9') return 0;
    return exercise.toInt();
}

// 1 to 4, or 0 for a text that names no quarter; compared exactly, as the
// establishment editor stores them.
int quarterNamed(const QString& quarter) {
    static const QStringList names = {QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"),
                                      QStringLiteral("Quarto")};
    // indexOf gives -1 for a name not in the list, so that name maps to 0.
    return int(names.indexOf(quarter)) + 1;
}

}  // namespace

// row_ is declared before the fields, so it is filled first and the fields read it rather than the
// moved-from argument.
EstablishmentRecord::EstablishmentRecord(data::Row row)
    : row_(std::move(row)),
      cnpj_(textOf(row_, "CGC")),
      firm_(textOf(row_, "FIRMA")),
      formKind_(textOf(row_, "ANUALTRIMESTRAL")),
      quarter_(textOf(row_, "TRIMESTRE")),
      exercise_(textOf(row_, "EXERCICIO")),
      pharmacist_(textOf(row_, "FARMACEUTICO")) {}

std::optional<EstablishmentRecord> EstablishmentRecord::read(data::Connection& suite, const QString& loja) {
    data::ResultRows found =
        suite.query(establishmentTable().selectAll() + QStringLiteral(" where CGC = ?"), {loja});
    if (found.rows.empty()) return std::nullopt;
    return EstablishmentRecord(std::move(found.rows.front()));
}

QStringList EstablishmentRecord::stores(data::Connection& suite) {
    QStringList cnpjs;
    for (const data::Row& r : suite.query(QStringLiteral("Select CGC from DADOSGER order by CGC")).rows)
        if (!r[0].toString().isEmpty()) cnpjs << r[0].toString();
    return cnpjs;
}

ExercisePeriod EstablishmentRecord::period() const {
    const int quarter = annual() ? 0 : quarterNamed(quarter_);
    // A quarterly record without a known quarter gives the default, empty period.
    if (!annual() && quarter == 0) return {};
    const int year = yearOf(exercise_);
    if (year == 0) return {false, true, {}, {}};
    if (annual()) return {true, false, QDate(year, 1, 1), QDate(year, 12, 31)};
    const QDate start(year, (quarter - 1) * 3 + 1, 1);
    // For quarter 2 of 2024 the start is 01/04/2024; three months on is 01/07, and one day less
    // gives 30/06/2024.
    return {true, false, start, start.addMonths(3).addDays(-1)};
}

FilingPeriod EstablishmentRecord::filingPeriod(const QDate& today) const {
    const int year = yearOf(exercise_);
    const int quarter = annual() ? 0 : quarterNamed(quarter_);
    if (year > 0 && (annual() || quarter > 0)) return {year, quarter};
    // The annual fallback is last year's form.
    if (annual()) return {today.year() - 1, 0};
    // The quarter before today's: the fourth of last year in January to March.
    const int current = (today.month() - 1) / 3 + 1;
    // In February 2025 current is 1, giving the fourth quarter of 2024; in May it gives the first
    // quarter of 2025.
    return current == 1 ? FilingPeriod{today.year() - 1, 4} : FilingPeriod{today.year(), current - 1};
}

FilingDeadline EstablishmentRecord::deadline(const QDate& today) const { return filingDeadline(filingPeriod(today), today); }

}  // namespace quenzo::routines
