#include "routines/period.h"
#include "platform/error.h"

#include <QTest>

using namespace quenzo;

// The rules of the balance's period, without a database.
class TstPeriod : public QObject {
    Q_OBJECT

private slots:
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
