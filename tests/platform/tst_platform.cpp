#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quenzo::platform;

class TstPlatform : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root_;

private slots:
    void initTestCase() {
        root_ = dir_.filePath(QStringLiteral("velmora"));
        QDir().mkpath(root_ + QStringLiteral("/Rpt"));
        QDir().mkpath(root_ + QStringLiteral("/dados"));
        QFile f(root_ + QStringLiteral("/ULTATIV.LLF"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void mapsSuitePaths_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("expected");  // relative to the suite root when it starts with '@'
        QTest::newRow("existing file, other case") << "c:\\velmora\\ultativ.LLF" << "@/ULTATIV.LLF";
        QTest::newRow("existing file, same case") << "c:\\velmora\\ULTATIV.LLF" << "@/ULTATIV.LLF";
        QTest::newRow("drive and folder in any case") << "C:\\VELMORA\\ultativ.llf" << "@/ULTATIV.LLF";
        QTest::newRow("new file keeps its name") << "c:\\velmora\\LOGON.LLF" << "@/LOGON.LLF";
        QTest::newRow("folder with trailing separator") << "C:\\Velmora\\Rpt\\" << "@/Rpt/";
        QTest::newRow("new file in existing folder") << "C:\\Velmora\\rpt\\bspocapa.rav" << "@/Rpt/bspocapa.rav";
        QTest::newRow("missing folder keeps the rest") << "c:\\velmora\\interfac07\\velmora.bd" << "@/interfac07/velmora.bd";
        QTest::newRow("the suite folder itself") << "c:\\velmora" << "@";
        QTest::newRow("a longer folder name is not the suite") << "c:\\velmoraX\\a.txt" << "/velmoraX/a.txt";
        QTest::newRow("other drive") << "D:\\FB\\bin\\" << "/FB/bin/";
        QTest::newRow("path of this system") << "/usr/lib/" << "/usr/lib/";
    }
    void mapsSuitePaths() {
        QFETCH(QString, windows);
        QFETCH(QString, expected);
        if (expected.startsWith(u'@')) expected = root_ + expected.mid(1);
        QCOMPARE(mapSuitePath(windows, root_), expected);
    }

    void win1252RoundTripsEveryByte() {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i) all[i] = char(i);
        QCOMPARE(toWin1252(fromWin1252(all)), all);
    }

    void win1252MapsPortugueseAndSpecials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("accents") << QStringLiteral("Ação Órgão") << QByteArray("A\xE7\xE3o \xD3rg\xE3o");
        QTest::newRow("euro and quotes") << QStringLiteral("€ “x” –") << QByteArray("\x80 \x93x\x94 \x96");
        QTest::newRow("outside the code page") << QStringLiteral("a✓b") << QByteArray("a?b");
    }
    void win1252MapsPortugueseAndSpecials() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWin1252(text), bytes);
        if (!text.contains(u'✓')) QCOMPARE(fromWin1252(bytes), text);
    }

    void recordingSinkKeepsOrder() {
        RecordingMessageSink sink;
        ScopedMessageSink scope(sink);
        showMessage(QStringLiteral("um"));
        showMessage(QStringLiteral("dois"), QStringLiteral("Atenção"), Icon::Warning);
        QCOMPARE(sink.texts(), (QStringList{"um", "dois"}));
        QCOMPARE(sink.messages[1].caption, QStringLiteral("Atenção"));
    }

    void programFolderHoldsThisExecutable() {
        const QString folder = current().programFolder();
        QVERIFY(folder.endsWith(u'/'));
        QVERIFY(QFile::exists(folder + QStringLiteral("tst_platform")));
    }
};

QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
