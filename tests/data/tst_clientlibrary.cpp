/*
 * Checks how the client library for the database server is chosen and loaded.
 * clientLibraryFromPathFile turns the first line of a path file in the suite folder into a library
 * setting. fb::libraryFileFor maps that Windows-style setting to a file on this system. Connection
 * loads the library only when it first opens. Each test builds a TestPlatform, whose root folder
 * stands in for the suite folder; writeSuiteFile places the path file there under its Windows
 * name. The last three tests open a work-area database to see the setting used from path file to
 * open connection.
 */
#include "data/clientlibrary.h"
#include "data/connection.h"
#include "data/fbapi.h"
#include "support/testdb.h"
#include "support/testplatform.h"

#include <QDir>
#include <QTest>

using namespace quenzo;
using namespace quenzo::data;
using quenzo::test::TestDatabase;
using quenzo::test::TestPlatform;

class TstClientLibrary : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the path file's presence, its bytes and the setting expected. Without a
    // usable first line the default gds32.dll stands. Otherwise the first line, cut to 100
    // characters, gets a backslash only when it lacks one and is under 100 long, and then
    // GDS32.DLL. For example, D:\FB\bin\r\n gives D:\FB\bin\GDS32.DLL.
    void pathFileRule_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no path file") << false << QByteArray() << "gds32.dll";
        QTest::newRow("empty first line") << true << QByteArray("\r\nD:\\FB\\bin\r\n") << "gds32.dll";
        QTest::newRow("folder without separator") << true << QByteArray("D:\\FB\\bin\r\n") << "D:\\FB\\bin\\GDS32.DLL";
        QTest::newRow("folder with separator") << true << QByteArray("D:\\FB\\bin\\\r\n") << "D:\\FB\\bin\\GDS32.DLL";
        QTest::newRow("only the first line counts") << true << QByteArray("D:\\FB\\bin\nE:\\outro\n") << "D:\\FB\\bin\\GDS32.DLL";
        QTest::newRow("line without end") << true << QByteArray("/usr/lib") << "/usr/lib\\GDS32.DLL";
        QTest::newRow("100 characters leave no room for the separator")
            << true << QByteArray(100, 'a') << QString(100, u'a') + "GDS32.DLL";
        QTest::newRow("longer lines are cut to 100") << true << QByteArray(120, 'b') << QString(100, u'b') + "GDS32.DLL";
    }
    void pathFileRule() {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        // Built even for the row without a file, so the lookup runs against this platform's suite
        // folder, where nothing was written.
        TestPlatform platform;
        if (present) platform.writeSuiteFile(QStringLiteral("c:\\velmora\\CaminhoGDS.txt"), content);
        QTEST(clientLibraryFromPathFile(), "expected");
    }

    // A path file that exists but cannot be read raises Error; it does not fall back to the
    // default as an absent file does.
    void unreadablePathFileIsAnError() {
        TestPlatform platform;
        QDir().mkpath(platform.suitePath(QStringLiteral("c:\\velmora\\CaminhoGDS.txt")));  // a folder cannot be read as text
        QVERIFY_THROWS_EXCEPTION(Error, clientLibraryFromPathFile());
    }

    // libraryFileFor keeps the folder of the setting but swaps the file name for libfbclient.so.2.
    // It turns backslashes into slashes, drops a drive letter and maps the suite's c:\velmora
    // folder onto the platform root. A bare default name, in either case, becomes just the library
    // name.
    void libraryFileOnThisSystem_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");  // '@' stands for the suite folder
        QTest::newRow("default") << "gds32.dll" << "libfbclient.so.2";
        QTest::newRow("default in capitals") << "GDS32.DLL" << "libfbclient.so.2";
        QTest::newRow("other drive") << "D:\\FB\\bin\\GDS32.DLL" << "/FB/bin/libfbclient.so.2";
        QTest::newRow("inside the suite folder") << "c:\\velmora\\fb\\GDS32.DLL" << "@/fb/libfbclient.so.2";
        QTest::newRow("folder of this system") << "/usr/lib/x86_64-linux-gnu\\GDS32.DLL"
                                               << "/usr/lib/x86_64-linux-gnu/libfbclient.so.2";
    }
    void libraryFileOnThisSystem() {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        TestPlatform platform;
        // The root is known only once the platform exists, so the marker is filled in here. With
        // root /tmp/x, the row for the suite folder expects /tmp/x/fb/libfbclient.so.2.
        expected.replace(u'@', platform.root);
        QCOMPARE(fb::libraryFileFor(setting), expected);
    }

    void folderWithoutTheLibraryFailsAtFirstOpen() {
        TestPlatform platform;
        // The path file names a suite folder that holds no client library, so opening can only
        // fail on loading it.
        platform.writeSuiteFile(QStringLiteral("c:\\velmora\\CaminhoGDS.txt"), "c:\\velmora\\semcliente\r\n");
        const TestDatabase db = TestDatabase::workArea();
        ConnectionParams params = db.params();
        params.clientLibrary = clientLibraryFromPathFile();
        Connection connection(params);  // nothing is loaded before the first open
        try {
            connection.open();
            QFAIL("opened without a client library");
        } catch (const DbError& e) {
            // The message carries the resolved path under the platform root, not the Windows
            // setting from the path file.
            QVERIFY2(e.message().contains(platform.root + QStringLiteral("/semcliente/libfbclient.so.2")),
                     qPrintable(e.message()));
        }
        // A failed load leaves the connection closed, not half open.
        QVERIFY(!connection.isOpen());
    }

    void namedFolderWithTheLibraryIsUsed() {
        TestPlatform platform;
        platform.writeSuiteFile(QStringLiteral("c:\\velmora\\CaminhoGDS.txt"), "/usr/lib/x86_64-linux-gnu\r\n");
        const TestDatabase db = TestDatabase::workArea();
        ConnectionParams params = db.params();
        params.clientLibrary = clientLibraryFromPathFile();
        Connection connection(params);
        // The query opens the connection by itself; the new work area's PERIODO is empty, so
        // count(*) gives 0.
        QCOMPARE(connection.query(QStringLiteral("select count(*) from PERIODO")).rows.at(0).at(0), Value(0));
    }

    void withoutPathFileTheSystemLibraryIsUsed() {
        TestPlatform platform;
        const TestDatabase db = TestDatabase::workArea();
        ConnectionParams params = db.params();
        params.clientLibrary = clientLibraryFromPathFile();
        // With no path file the setting is the default name, and it must still resolve to a
        // library that this system can load.
        QCOMPARE(params.clientLibrary, QStringLiteral("gds32.dll"));
        Connection connection(params);
        connection.open();
        QVERIFY(connection.isOpen());
    }
};

QTEST_GUILESS_MAIN(TstClientLibrary)
#include "tst_clientlibrary.moc"
