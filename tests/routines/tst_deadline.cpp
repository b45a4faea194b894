/*
 * Checks filingDeadline, which turns today's date and three texts (form kind, exercise year and
 * quarter name) into a result. That result holds the period a filing is owed for, its due date,
 * the days left, overdue and warning flags, and a message. Each data row gives the inputs and
 * every expected output. deadline() compares all of them, including that annual() holds exactly
 * when the quarter is 0 and that overdue holds exactly when daysLeft is negative. No widgets are
 * used, so the test runs without a QApplication.
 */
#include "routines/deadline.h"

#include <QTest>

using namespace quenzo::routines;

class TstDeadline : public QObject {
    Q_OBJECT

private slots:
    void deadline_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("annualOrQuarterly");
        QTest::addColumn<QString>("exercicio");
        QTest::addColumn<QString>("trimestre");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");

        // Each quarter by the 15th of the month after it.
        QTest::newRow("1st quarter") << QDate(2024, 4, 3) << "Trimestral" << "2024" << "Primeiro" << 2024 << 1 << QDate(2024, 4, 15)
                                     << 12 << false << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — faltam 12 dias";
        // Days left count calendar days from today to the due date: 1 July to 15 July 2024 is 14.
        QTest::newRow("2nd quarter") << QDate(2024, 7, 1) << "Trimestral" << "2024" << "Segundo" << 2024 << 2 << QDate(2024, 7, 15)
                                     << 14 << false << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — faltam 14 dias";
        QTest::newRow("3rd quarter") << QDate(2024, 10, 3) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 12 << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 12 dias";
        // A fourth quarter is owed the next January, so 31/12/2024 leaves 15 days to 15/01/2025.
        QTest::newRow("4th quarter, due the next year")
            << QDate(2024, 12, 31) << "Trimestral" << "2024" << "Quarto" << 2024 << 4 << QDate(2025, 1, 15) << 15 << false
            << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — faltam 15 dias";
        // An annual filing is due 31 January of the next year. The quarter name 'Quarto' given
        // with it is ignored, leaving quarter 0.
        QTest::newRow("annual, due the next year") << QDate(2025, 1, 19) << "Anual" << "2024" << "Quarto" << 2024 << 0
                                                   << QDate(2025, 1, 31) << 12 << false
                                                   << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 12 dias";

        // Days are counted across 29 February in a leap year, not in others.
        QTest::newRow("across 29/02/2024") << QDate(2024, 2, 28) << "Trimestral" << "2024" << "Primeiro" << 2024 << 1
                                           << QDate(2024, 4, 15) << 47 << false
                                           << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — faltam 47 dias";
        // 28/02/2024 to 15/04/2024 is 1 + 31 + 15 = 47 days, through 29 February. The same dates
        // in 2023 give 0 + 31 + 15 = 46.
        QTest::newRow("across 28/02/2023") << QDate(2023, 2, 28) << "Trimestral" << "2023" << "Primeiro" << 2023 << 1
                                           << QDate(2023, 4, 15) << 46 << false
                                           << "Entrega do BSPO do 1º trimestre de 2023 até 15/04/2023 — faltam 46 dias";
        // 31/01/2024 to 31/01/2025 spans the leap year 2024, so 366 days.
        QTest::newRow("annual, a year before") << QDate(2024, 1, 31) << "Anual" << "2024" << "" << 2024 << 0 << QDate(2025, 1, 31)
                                               << 366 << false << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 366 dias";

        // The warning: from 5 days left on, and once overdue.
        QTest::newRow("6 days left") << QDate(2024, 10, 9) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 6 << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 6 dias";
        // The warning starts at 5 days left; 6 days gives none.
        QTest::newRow("5 days left") << QDate(2024, 10, 10) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3 << QDate(2024, 10, 15)
                                     << 5 << true << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 5 dias";
        // One day uses the singular 'falta 1 dia', and zero days reads 'vence hoje' instead of a
        // count.
        QTest::newRow("1 day left") << QDate(2025, 1, 30) << "Anual" << "2024" << "" << 2024 << 0 << QDate(2025, 1, 31) << 1 << true
                                    << "Entrega do BSPO anual de 2024 até 31/01/2025 — falta 1 dia";
        QTest::newRow("on the due date") << QDate(2024, 10, 15) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3
                                         << QDate(2024, 10, 15) << 0 << true
                                         << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — vence hoje";
        // Past the due date, daysLeft turns negative and the text gives the days late, with the
        // warning still on.
        QTest::newRow("overdue 1 day") << QDate(2024, 10, 16) << "Trimestral" << "2024" << "Terceiro" << 2024 << 3
                                       << QDate(2024, 10, 15) << -1 << true
                                       << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — atrasada há 1 dia";
        QTest::newRow("overdue 3 days, into the next year")
            << QDate(2025, 1, 18) << "Trimestral" << "2024" << "Quarto" << 2024 << 4 << QDate(2025, 1, 15) << -3 << true
            << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — atrasada há 3 dias";
        // 31/01/2027 to 31/01/2028 is 365 days, plus 30 more across 29 February to 1 March 2028,
        // giving -395.
        QTest::newRow("annual overdue across 29/02/2028")
            << QDate(2028, 3, 1) << "Anual" << "2026" << "" << 2026 << 0 << QDate(2027, 1, 31) << -395 << true
            << "Entrega do BSPO anual de 2026 até 31/01/2027 — atrasada há 395 dias";

        // Without a year or a quarter: the latest period that ended before today.
        QTest::newRow("no year, quarterly") << QDate(2024, 8, 20) << "Trimestral" << "" << "Primeiro" << 2024 << 2
                                            << QDate(2024, 7, 15) << -36 << true
                                            << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — atrasada há 36 dias";
        // With no year, the quarter name given is ignored too: 20/08/2024 falls back to Q2 2024,
        // the latest quarter ended. With no quarter, the year 2023 is ignored and 01/10/2024 gives
        // Q3 2024.
        QTest::newRow("no quarter") << QDate(2024, 10, 1) << "Trimestral" << "2023" << "" << 2024 << 3 << QDate(2024, 10, 15) << 14
                                    << false << "Entrega do BSPO do 3º trimestre de 2024 até 15/10/2024 — faltam 14 dias";
        // '1' is not a quarter name, so it counts as missing; on 02/01/2025 the latest ended
        // quarter is the fourth of 2024.
        QTest::newRow("no quarter, in January") << QDate(2025, 1, 2) << "Trimestral" << "2025" << "1" << 2024 << 4
                                                << QDate(2025, 1, 15) << 13 << false
                                                << "Entrega do BSPO do 4º trimestre de 2024 até 15/01/2025 — faltam 13 dias";
        // Lower-case 'primeiro' is also unrecognised. Q1 ends on today's date, so it has not ended
        // before today, and Q4 2023 is taken: 15/01/2024 to 31/03/2024 is 16 + 29 + 31 = 76 days
        // late.
        QTest::newRow("no quarter, on the last day of a quarter")
            << QDate(2024, 3, 31) << "Trimestral" << "2024" << "primeiro" << 2023 << 4 << QDate(2024, 1, 15) << -76 << true
            << "Entrega do BSPO do 4º trimestre de 2023 até 15/01/2024 — atrasada há 76 dias";
        // An empty form kind is taken as quarterly: 10/05/2024 gives Q1 2024, 25 days past
        // 15/04/2024.
        QTest::newRow("no kind, no year: quarterly") << QDate(2024, 5, 10) << "" << "" << "" << 2024 << 1 << QDate(2024, 4, 15) << -25
                                                     << true
                                                     << "Entrega do BSPO do 1º trimestre de 2024 até 15/04/2024 — atrasada há 25 dias";
        // For annual filings the fallback is the last full year, so 10/01/2025 gives 2024, due
        // 31/01/2025, 21 days ahead.
        QTest::newRow("annual, no year") << QDate(2025, 1, 10) << "Anual" << "" << "" << 2024 << 0 << QDate(2025, 1, 31) << 21 << false
                                         << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 21 dias";
        // A two-digit year such as '24' counts as missing; 2024 here comes from the fallback, not
        // from reading '24'.
        QTest::newRow("annual, a year that is not four digits")
            << QDate(2025, 1, 10) << "Anual" << "24" << "" << 2024 << 0 << QDate(2025, 1, 31) << 21 << false
            << "Entrega do BSPO anual de 2024 até 31/01/2025 — faltam 21 dias";
        // Only the exact text 'Anual' selects annual, so 'anual' keeps the quarter 'Segundo'.
        QTest::newRow("only \"Anual\" exactly is annual") << QDate(2024, 7, 1) << "anual" << "2024" << "Segundo" << 2024 << 2
                                                          << QDate(2024, 7, 15) << 14 << false
                                                          << "Entrega do BSPO do 2º trimestre de 2024 até 15/07/2024 — faltam 14 dias";
    }

    void deadline() {
        QFETCH(QDate, today);
        QFETCH(QString, annualOrQuarterly);
        QFETCH(QString, exercicio);
        QFETCH(QString, trimestre);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(QDate, due);
        QFETCH(int, daysLeft);
        QFETCH(bool, warning);
        QFETCH(QString, text);
        const FilingDeadline d = filingDeadline(today, annualOrQuarterly, exercicio, trimestre);
        QCOMPARE(d.period, (FilingPeriod{year, quarter}));
        QCOMPARE(d.period.annual(), quarter == 0);
        QCOMPARE(d.due, due);
        QCOMPARE(d.daysLeft, daysLeft);
        QCOMPARE(d.overdue, daysLeft < 0);
        QCOMPARE(d.warning, warning);
        QCOMPARE(d.text, text);
    }
};

QTEST_APPLESS_MAIN(TstDeadline)
#include "tst_deadline.moc"
