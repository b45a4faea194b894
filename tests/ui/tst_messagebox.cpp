#include "ui/messageboxsink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace quenzo;

class TstMessageBox : public QObject {
    Q_OBJECT

private slots:
    // The box is modal with one OK button, the carriage returns of the
    // suite's messages become line breaks, and show() returns once OK is pressed.
    void showsAModalBoxWithOneButton_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("shownIcon");
        QTest::newRow("no caption") << "" << int(platform::Icon::None) << "QUENZO" << int(QMessageBox::NoIcon);
        QTest::newRow("caption and error icon") << "Atenção!" << int(platform::Icon::Error) << "Atenção!" << int(QMessageBox::Critical);
    }
    void showsAModalBoxWithOneButton() {
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QString seenText, seenTitle;
        int seenIcon = -1, buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            buttons = box->buttons().size();
            QTest::mouseClick(static_cast<QWidget*>(box->button(QMessageBox::Ok)), Qt::LeftButton);
        });
        ui::MessageBoxSink sink;
        sink.show({QStringLiteral("Linha 1\rLinha 2"), caption, platform::Icon(icon)});
        QCOMPARE(seenText, QStringLiteral("Linha 1\nLinha 2"));
        QTEST(seenTitle, "title");
        QTEST(seenIcon, "shownIcon");
        QCOMPARE(buttons, 1);
    }
};

QTEST_MAIN(TstMessageBox)
#include "tst_messagebox.moc"
