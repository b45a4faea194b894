#include "platform/messages.h"
#include "support/testplatform.h"
#include "ui/colors.h"
#include "ui/formrelatadministrativo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

using namespace quenzo;
using quenzo::test::TestPlatform;

namespace {
QByteArray settingsLine(const QByteArray& key, const QByteArray& value) { return key.leftJustified(47, '.') + ": " + value + "\r\n"; }
}  // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void colours_data() {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("black") << 0 << QColor(0, 0, 0);
        QTest::newRow("red in the lowest byte") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue in the third byte") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255);
        QTest::newRow("button face of the system") << int(0xFF00000F) << QApplication::palette().color(QPalette::Button);
    }
    void colours() {
        QFETCH(int, setting);
        QTEST(ui::colorFromSetting(setting), "colour");
    }

    void creationReadsTheSettings() {
        TestPlatform platform;
        platform.writeProgramFile(QStringLiteral("VELMORA.INI"),
                                  settingsLine("IP DO SERVIDOR CENTRAL", "127.0.0.1/3055") + settingsLine("COR DE FUNDO DAS TELAS", "$0000FF"));
        platform::RecordingMessageSink sink;
        platform::ScopedMessageSink scope(sink);
        RunValues run;
        run.PrimeiraAtivacaoFeita = true;
        ui::TFormRelatAdministrativo window(run);
        QVERIFY(!window.settingsMissing());
        QCOMPARE(window.windowTitle(), QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
        QCOMPARE(window.size(), QSize(800, 580));
        QCOMPARE(run.ServidorCentral, QStringLiteral("127.0.0.1/3055"));
        QCOMPARE(run.VersaoAnteriorAte, QStringLiteral("<INFORMAR DATA"));
        QVERIFY(!run.PrimeiraAtivacaoFeita);
        QCOMPARE(window.centralWidget()->palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(sink.messages.isEmpty());
        window.setLoginName(QStringLiteral("maria"));
        QCOMPARE(window.EditNome->text(), QStringLiteral("maria"));
    }

    void missingSettingsEndTheModuleWithTheirMessage() {
        TestPlatform platform;
        platform::RecordingMessageSink sink;
        platform::ScopedMessageSink scope(sink);
        RunValues run;
        ui::TFormRelatAdministrativo window(run);
        QVERIFY(window.settingsMissing());
        QCOMPARE(sink.texts(), QStringList{"Arquivo VELMORA.INI não encontrado. Execute o programa Rendolf.exe para criá-lo."});
    }

    // A colour that is not a number is shown as an error; the window is still
    // created with what was read before it and keeps its own colour.
    void badColourIsShownAndTheWindowKeepsItsColour() {
        TestPlatform platform;
        platform.writeProgramFile(QStringLiteral("VELMORA.INI"),
                                  settingsLine("IP DO SERVIDOR CENTRAL", "srv") + settingsLine("COR DE FUNDO DAS TELAS", "clRed") +
                                      settingsLine("LABORATORIO PADRAO", "LAB"));
        platform::RecordingMessageSink sink;
        platform::ScopedMessageSink scope(sink);
        RunValues run;
        ui::TFormRelatAdministrativo window(run);
        QVERIFY(!window.settingsMissing());
        QCOMPARE(sink.texts(), QStringList{"'clRed' não é um valor inteiro válido"});
        QCOMPARE(sink.messages[0].icon, platform::Icon::Error);
        QCOMPARE(run.ServidorCentral, QStringLiteral("srv"));
        QCOMPARE(run.LaboratorioPadrao, QString());
        QVERIFY(!window.centralWidget()->autoFillBackground());
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
