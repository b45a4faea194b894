// The period and the filing deadline an establishment record gives, from
// its fields as stored.

#include "data/tables.h"
#include "routines/establishmentrecord.h"

#include <QTest>

using namespace quenzo;
using namespace quenzo::routines;

namespace {

// Builds a record from a DADOSGER row sized to the table's columns. Only ANUALTRIMESTRAL,
// TRIMESTRE and EXERCICIO are set to the given texts; every other column keeps its default value,
// and the row is moved into the record.
EstablishmentRecord recordOf(const QString& formKind, const QString& quarter, const QString& exercise) {
    const data::TableDef& t = data::table(u"DADOSGER");
    data::Row row(size_t(t.columns.size()));
    row[size_t(t.indexOf(u"ANUALTRIMESTRAL"))] = formKind;
    row[size_t(t.indexOf(u"TRIMESTRE"))] = quarter;
    row[size_t(t.indexOf(u"EXERCICIO"))] = exercise;
    return EstablishmentRecord(std::move(row));
}

}  // namespace

class TstEstablishmentRecord : public QObject {
    Q_OBJECT

private slots:
    void periodFromTheRecord_data() {
        QTest::addColumn<QString>("formKind");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<QString>("period");  // "start end", "-" unchanged, "ano" a year is wanted
        // Each quarter maps to a calendar quarter of the exercise year, ending on its last day: 31
        // March, 30 June, 30 September or 31 December.
        QTest::newRow("first quarter") << "Trimestral" << "Primeiro" << "2024" << "2024-01-01 2024-03-31";
        QTest::newRow("second quarter") << "Trimestral" << "Segundo" << "2024" << "2024-04-01 2024-06-30";
        QTest::newRow("third quarter") << "Trimestral" << "Terceiro" << "2024" << "2024-07-01 2024-09-30";
        QTest::newRow("fourth quarter") << "Trimestral" << "Quarto" << "2024" << "2024-10-01 2024-12-31";
        // 'Anual' gives the whole year and ignores any quarter name, even an empty one.
        QTest::newRow("annual, whatever the quarter") << "Anual" << "Segundo" << "2024" << "2024-01-01 2024-12-31";
        QTest::newRow("annual without a quarter") << "Anual" << "" << "2023" << "2023-01-01 2023-12-31";
        // Only the exact text 'Anual' is annual. Any other form kind, lower case or empty, falls
        // through to the quarter name.
        QTest::newRow("lower-case anual is quarterly") << "anual" << "Segundo" << "2024" << "2024-04-01 2024-06-30";
        QTest::newRow("any form kind with a quarter") << "" << "Terceiro" << "2024" << "2024-07-01 2024-09-30";
        // Quarter names must match exactly, with no case folding and no trimming, or the period
        // stays undefined ('-'). A trailing blank also keeps 'Anual ' from being annual.
        QTest::newRow("quarter names are exact") << "Trimestral" << "quarto" << "2024" << "-";
        QTest::newRow("no blanks trimmed") << "Anual " << "Quarto " << "2024" << "-";
        // With no period selected the year is not checked, so '20x4' with an empty quarter gives
        // '-' rather than an invalid year.
        QTest::newRow("empty quarter") << "Trimestral" << "" << "2024" << "-";
        QTest::newRow("no year needed") << "Trimestral" << "" << "20x4" << "-";
        // Once a quarter name or 'Anual' selects a period, a year with letters, an empty year, two
        // digits or '0000' sets invalidYear instead of giving dates.
        QTest::newRow("letters in the year") << "Trimestral" << "Quarto" << "20x4" << "ano";
        QTest::newRow("empty year") << "Anual" << "" << "" << "ano";
        QTest::newRow("two-digit year") << "Anual" << "" << "24" << "ano";
        QTest::newRow("year zero") << "Anual" << "" << "0000" << "ano";
    }
    void periodFromTheRecord() {
        QFETCH(QString, formKind);
        QFETCH(QString, quarter);
        QFETCH(QString, exercise);
        const ExercisePeriod p = recordOf(formKind, quarter, exercise).period();
        // invalidYear is tested before defined, so it wins whatever defined holds.
        const QString got = p.invalidYear ? QStringLiteral("ano")
                            : p.defined  ? p.start.toString(Qt::ISODate) + u' ' + p.end.toString(Qt::ISODate)
                                          : QStringLiteral("-");
        QTEST(got, "period");
    }

    // These rows match the filingDeadline rows, read here through the record's stored fields. A
    // two-digit or empty year, which period() marks invalid, is taken here as missing and replaced
    // by the latest period ended before today.
    void deadline_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("formKind");
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarterNumber");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");

        // Each quarter by the 15th of the month after it.
        QTest::newRow("1st quarter") << QDate(2024, 4, 3) << "Trimestral" << "2024" << "Primeiro" << 2024 << 1 << QDate(2024, 4, 15)
                                     << 12 << false << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — faltam 12 dias";
        // The second quarter ends 30 June and is owed by 15 July; from 1 July 2024 that leaves 14
        // days.
        QTest::newRow("2nd quarter") << QDate(2024, 7, 1) << "Trimestral" << "2024" << "Segundo" << 2024 << 2 << QDate(2024, 7, 15)
                                     << 14 << false << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — faltam 14 dias";
        QTest::newRow("3rd quarter") << QDate(2024, 10, 3) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 12 << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 12 dias";
        // The fourth quarter's deadline crosses into the next year: 31/12/2024 leaves 15 days to
        // 15/01/2025.
        QTest::newRow("4th quarter, due the next year")
            << QDate(2024, 12, 31) << "Trimestral" << "2024" << "Quarto" << 2024 << 4 << QDate(2025, 1, 15) << 15 << false
            << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — faltam 15 dias";
        // With 'Anual', the stored quarter 'Quarto' is dropped, so the period has quarter 0 and is
        // due 31/01/2025.
        QTest::newRow("annual, due the next year") << QDate(2025, 1, 19) << "Anual" << "2024" << "Quarto" << 2024 << 0
                                                   << QDate(2025, 1, 31) << 12 << false
                                                   << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 12 dias";

        // Days are counted across 29 February in a leap year, not in others.
        QTest::newRow("across 29/02/2024") << QDate(2024, 2, 28) << "Trimestral" << "2024" << "Primeiro" << 2024 << 1
                                           << QDate(2024, 4, 15) << 47 << false
                                           << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — faltam 47 dias";
        // With no 29 February, 28/02/2023 to 15/04/2023 is 31 + 15 = 46 days, one fewer than the
        // 2024 row.
        QTest::newRow("across 28/02/2023") << QDate(2023, 2, 28) << "Trimestral" << "2023" << "Primeiro" << 2023 << 1
                                           << QDate(2023, 4, 15) << 46 << false
                                           << "Entrega do BSPO do 1º trimestre de 2023 até 15/04/2023 — faltam 46 dias";
        // From 31/01/2024 a whole leap year passes before 31/01/2025, hence 366.
        QTest::newRow("annual, a year before") << QDate(2024, 1, 31) << "Anual" << "2024" << "" << 2024 << 0 << QDate(2025, 1, 31)
                                               << 366 << false << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 366 dias";

        // The warning: from 5 days left on, and once overdue.
        QTest::newRow("6 days left") << QDate(2024, 10, 9) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 6 << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 6 dias";
        // 5 days left is the first count that raises the warning.
        QTest::newRow("5 days left") << QDate(2024, 10, 10) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 5 << true << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 5 dias";
        QTest::newRow("1 day left") << QDate(2025, 1, 30) << "Anual" << "2024" << "" << 2024 << 0 << QDate(2025, 1, 31) << 1 << true
                                    << "Entrega do BSPO anual de 2024 até 31/01/2025 — falta 1 dia";
        // At 0 days the text reads 'vence hoje' and the warning stays on.
        QTest::newRow("on the due date") << QDate(2024, 10, 15) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3
                                         << QDate(2024, 10, 15) << 0 << true
                                         << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — vence hoje";
        QTest::newRow("overdue 1 day") << QDate(2024, 10, 16) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3
                                       << QDate(2024, 10, 15) << -1 << true
                                       << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — atrasada há 1 dia";
        // Due 15/01/2025 and checked on 18/01/2025, the filing is three days late, so daysLeft is
        // -3.
        QTest::newRow("overdue 3 days, into the next year")
            << QDate(2025, 1, 18) << "Trimestral" << "2024" << "Quarto" << 2024 << 4 << QDate(2025, 1, 15) << -3 << true
            << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — atrasada há 3 dias";
        // Due 31/01/2027 and checked 01/03/2028: 365 days to 31/01/2028 and 30 more across the
        // leap day, so -395.
        QTest::newRow("annual overdue across 29/02/2028")
            << QDate(2028, 3, 1) << "Anual" << "2026" << "" << 2026 << 0 << QDate(2027, 1, 31) << -395 << true
            << "Entrega do BSPO anual de 2026 até 31/01/2027 — atrasada há 395 dias";

        // Without a year or a quarter: the latest period that ended before today.
        QTest::newRow("no year, quarterly") << QDate(2024, 8, 20) << "Trimestral" << "" << "Primeiro" << 2024 << 2
                                            << QDate(2024, 7, 15) << -36 << true
                                            << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — atrasada há 36 dias";
        // With no usable year or quarter name, the latest period ended before today is taken.
        // 20/08/2024 gives Q2 2024, 36 days late, and 01/10/2024 gives Q3 2024, 14 days ahead.
        QTest::newRow("no quarter") << QDate(2024, 10, 1) << "Trimestral" << "2023" << "" << 2024 << 3 << QDate(2024, 10, 15) << 14
                                    << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 14 dias";
        // A stored quarter of '1' counts as none, so 02/01/2025 falls back to Q4 2024, due
        // 15/01/2025.
        QTest::newRow("no quarter, in January") << QDate(2025, 1, 2) << "Trimestral" << "2025" << "1" << 2024 << 4
                                                << QDate(2025, 1, 15) << 13 << false
                                                << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — faltam 13 dias";
        // 31/03/2024 is the last day of Q1, which has not ended before today, so Q4 2023 is taken:
        // 16 + 29 + 31 = 76 days past 15/01/2024.
        QTest::newRow("no quarter, on the last day of a quarter")
            << QDate(2024, 3, 31) << "Trimestral" << "2024" << "primeiro" << 2023 << 4 << QDate(2024, 1, 15) << -76 << true
            << "Entrega do BSPO do 4º trimestre de 2023 até 15/01/2024 — atrasada há 76 dias";
        // With an empty kind and year, 10/05/2024 takes Q1 2024, 25 days past 15/04/2024.
        QTest::newRow("no kind, no year: quarterly") << QDate(2024, 5, 10) << "" << "" << "" << 2024 << 1 << QDate(2024, 4, 15) << -25
                                                     << true
                                                     << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — atrasada há 25 dias";
        // An annual record with no year falls back to 2024 on 10/01/2025, due 31/01/2025, 21 days
        // ahead.
        QTest::newRow("annual, no year") << QDate(2025, 1, 10) << "Anual" << "" << "" << 2024 << 0 << QDate(2025, 1, 31) << 21 << false
                                         << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 21 dias";
        // '24' counts as no year here, even though period() marks it invalid.
        QTest::newRow("annual, a year that is not four digits")
            << QDate(2025, 1, 10) << "Anual" << "24" << "" << 2024 << 0 << QDate(2025, 1, 31) << 21 << false
            << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 21 dias";
        // Lower-case 'anual' keeps the record quarterly, so the stored 'Segundo' gives Q2 2024.
        QTest::newRow("only \"Anual\" exactly is annual") << QDate(2024, 7, 1) << "anual" << "2024" << "Segundo" << 2024 << 2
                                                          << QDate(2024, 7, 15) << 14 << false
                                                          << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — faltam 14 dias";
    }

    void deadline() {
        QFETCH(QDate, today);
        QFETCH(QString, formKind);
        QFETCH(QString, exercise);
        QFETCH(QString, quarter);
        QFETCH(int, year);
        QFETCH(int, quarterNumber);
        QFETCH(QDate, due);
        QFETCH(int, daysLeft);
        QFETCH(bool, warning);
        QFETCH(QString, text);
        // Only the three stored fields and today feed deadline(); every field of the result is
        // compared below.
        const FilingDeadline d = recordOf(formKind, quarter, exercise).deadline(today);
        QCOMPARE(d.period, (FilingPeriod{year, quarterNumber}));
        QCOMPARE(d.period.annual(), quarterNumber == 0);
        QCOMPARE(d.due, due);
        QCOMPARE(d.daysLeft, daysLeft);
        QCOMPARE(d.overdue, daysLeft < 0);
        QCOMPARE(d.warning, warning);
        QCOMPARE(d.text, text);
    }
};

QTEST_APPLESS_MAIN(TstEstablishmentRecord)
#include "tst_establishmentrecord.moc"
