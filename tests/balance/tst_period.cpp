#include "routines/period.h"
#include "platform/error.h"

#include <QTest>

using namespace quenzo;

// The rules of the balance's period, without a database.
class TstPeriod : public QObject {
    Q_OBJECT

private slots:
    void periodFromTheRecord_data() {
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("trimestre");
        QTest::addColumn<QString>("exercicio");
        QTest::addColumn<QString>("periodo");  // "start end", "-" unchanged, "ano" a year is wanted
        QTest::newRow("first quarter") << "Trimestral" << "Primeiro" << "2024" << "2024-01-01 2024-03-31";
        QTest::newRow("second quarter") << "Trimestral" << "Segundo" << "2024" << "2024-04-01 2024-06-30";
        QTest::newRow("third quarter") << "Trimestral" << "Terceiro" << "2024" << "2024-07-01 2024-09-30";
        QTest::newRow("fourth quarter") << "Trimestral" << "Quarto" << "2024" << "2024-10-01 2024-12-31";
        QTest::newRow("annual, whatever the quarter") << "Anual" << "Segundo" << "2024" << "2024-01-01 2024-12-31";
        QTest::newRow("annual without a quarter") << "Anual" << "" << "2023" << "2023-01-01 2023-12-31";
        QTest::newRow("lower-case anual is quarterly") << "anual" << "Segundo" << "2024" << "2024-04-01 2024-06-30";
        QTest::newRow("any form kind with a quarter") << "" << "Terceiro" << "2024" << "2024-07-01 2024-09-30";
        QTest::newRow("quarter names are exact") << "Trimestral" << "quarto" << "2024" << "-";
        QTest::newRow("no blanks trimmed") << "Anual " << "Quarto " << "2024" << "-";
        QTest::newRow("empty quarter") << "Trimestral" << "" << "2024" << "-";
        QTest::newRow("no year needed") << "Trimestral" << "" << "20x4" << "-";
        QTest::newRow("letters in the year") << "Trimestral" << "Quarto" << "20x4" << "ano";
        QTest::newRow("empty year") << "Anual" << "" << "" << "ano";
        QTest::newRow("two-digit year") << "Anual" << "" << "24" << "ano";
        QTest::newRow("year zero") << "Anual" << "" << "0000" << "ano";
    }
    void periodFromTheRecord() {
        QFETCH(QString, annual);
        QFETCH(QString, trimestre);
        QFETCH(QString, exercicio);
        const routines::ExercisePeriod p = routines::exercisePeriod(annual, trimestre, exercicio);
        const QString got = p.invalidYear ? QStringLiteral("ano")
                            : p.defined  ? p.start.toString(Qt::ISODate) + u' ' + p.end.toString(Qt::ISODate)
                                          : QStringLiteral("-");
        QTEST(got, "periodo");
    }

    // Both dates, the start not after the end; otherwise the reason, ended by
    // the caller's remedy.
    void periodMustBeWhole_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("error");  // empty: accepted
        const QDate jan1(2024, 1, 1), mar31(2024, 3, 31);
        const QString missing = QStringLiteral("Não há um período gravado: faça assim.");
        QTest::newRow("a quarter") << jan1 << mar31 << "";
        QTest::newRow("one day") << mar31 << mar31 << "";
        QTest::newRow("across a year") << QDate(2023, 12, 31) << jan1 << "";
        QTest::newRow("backwards by a day")
            << QDate(2024, 1, 2) << jan1 << "O período do balanço termina (01/01/2024) antes de começar (02/01/2024): faça assim.";
        QTest::newRow("backwards") << mar31 << jan1
                                   << "O período do balanço termina (01/01/2024) antes de começar (31/03/2024): faça assim.";
        QTest::newRow("no start") << QDate() << mar31 << missing;
        QTest::newRow("no end") << jan1 << QDate() << missing;
        QTest::newRow("no dates") << QDate() << QDate() << missing;
    }
    void periodMustBeWhole() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QString error;
        try {
            routines::checkPeriod(start, end, QStringLiteral("faça assim."));
        } catch (const Error& e) {
            error = e.message();
        }
        QTEST(error, "error");
    }
};

QTEST_APPLESS_MAIN(TstPeriod)
#include "tst_period.moc"
