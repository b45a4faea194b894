#include "startup/credential.h"
#include "startup/lifecycle.h"
#include "startup/login.h"

#include <QRegularExpression>
#include <QTest>

using namespace quenzo::startup;

class TstLoginRules : public QObject {
    Q_OBJECT

private slots:
    void scramblesCredentials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("worked example") << "ABC" << "BKBCAK";
        QTest::newRow("one character rotates within itself") << "A" << "AK";
        QTest::newRow("demo user") << "DEMO" << "HKGKCKCC";
        QTest::newRow("8-bit code") << QStringLiteral("Ç") << "DO";
        QTest::newRow("case is kept: callers upper-case first") << "abc" << "BLBDAL";
    }
    void scramblesCredentials() {
        QFETCH(QString, text);
        QTEST(encodeCredential(text), "scrambled");
    }

    void scramblesInputsOfAnyLengthWhole() {
        const QString base(31, u'X');
        const QString a = encodeCredential(base + QStringLiteral("A")), b = encodeCredential(base + QStringLiteral("B"));
        QCOMPARE(a.size(), 64);
        QVERIFY(a != b);
        const QString long1 = encodeCredential(QString(300, u'Z'));
        QCOMPARE(long1.size(), 600);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-P]+$")).match(long1).hasMatch());
    }

    void accessMark_data() {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("granted");
        QTest::newRow("D moved up to M") << "SSSSSSSM" << "D" << true;
        QTest::newRow("longer ACESSO") << "SSSSSSSMSSSSSSSSSSSS" << "D" << true;
        QTest::newRow("another initial") << "SSSSSSSM" << "E" << false;
        QTest::newRow("seven characters") << "SSSSSSM" << "D" << false;
        QTest::newRow("empty") << "" << "D" << false;
        QTest::newRow("wraps below code 9") << QStringLiteral("SSSSSSS\x03") << QStringLiteral("ú") << true;  // 3 - 9 = 250
        QTest::newRow("accented initial") << QStringLiteral("SSSSSSSÊ") << QStringLiteral("Á") << true;        // 0xCA - 9 = 0xC1
    }
    void accessMark() {
        QFETCH(QString, access);
        QFETCH(QString, initial);
        QTEST(mayUseModule(access, initial.at(0)), "granted");
    }

    void cutOverSetting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("hora");
        QTest::newRow("two-digit year, one blank") << "15/03/09 14:30:00" << true << "09/03/15" << "14:30:00";
        QTest::newRow("four-digit year") << "15/03/2009 14:30:00" << true << "09/03/15" << "14:30:00";
        QTest::newRow("two blanks, as the setup message shows") << "15/03/09  14:30:00" << true << "09/03/15" << "14:30:00";
        QTest::newRow("four-digit year, two blanks") << "15/03/2009  14:30:00" << true << "09/03/15" << "14:30:00";
        QTest::newRow("date without a time is not read") << "31/12/10" << false << "" << "";
        QTest::newRow("leap day") << "29/02/08 08:00:00" << true << "08/02/29" << "08:00:00";
        QTest::newRow("missing line") << "<INFORMAR DATA" << false << "" << "";
        QTest::newRow("empty value") << "" << false << "" << "";
        QTest::newRow("not a date") << "dd/mm/aa  hh:nn:ss" << false << "" << "";
        QTest::newRow("no such day") << "31/02/09 10:00:00" << false << "" << "";
    }
    void cutOverSetting() {
        QFETCH(QString, value);
        const CutOver c = checkCutOver(value);
        QTEST(c.ok, "ok");
        QTEST(c.date, "data");
        QFETCH(bool, ok);
        if (ok) QTEST(c.time, "hora");
    }
};

QTEST_GUILESS_MAIN(TstLoginRules)
#include "tst_loginrules.moc"
