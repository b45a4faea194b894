/*
 * Drives the report preview dialog, its file-saving buttons, the paging status window,
 * printDocument and paintPage through Qt Test, using small documents built by pages(). The modal
 * test queues its checks on a zero-delay timer, because PreviewOutput::deliver does not return
 * until the dialog is closed; the other preview tests build a ReportPreview directly and press its
 * buttons. The file dialog is replaced through setFileChooser, so writes land in a QTemporaryDir.
 * Printing goes to a PDF QPrinter, so no real printer is needed.
 */
#include "reports/csv.h"
#include "reports/pagepainter.h"
#include "reports/reportpreview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quenzo::reports;
using quenzo::data::Decimal;
using quenzo::data::Value;

namespace {

// Pages 200 x 100 pt, each with its number and a black square whose place
// tells the page.
Document pages(int count) {
    Document d;
    d.title = QStringLiteral("Teste");
    d.pageSize = QSizeF(200, 100);
    for (int i = 0; i < count; ++i) {
        Page p;
        // Squares step 20 pt to the right per page. Page 1 spans x 10 to 20 pt and page 3 spans 50
        // to 60 pt, so the square's position alone shows which page was drawn.
        p.primitives << RectPrimitive{QRectF(10 + 20 * i, 10, 10, 10), 0, QColor(Qt::black)}
                     << TextPrimitive{QRectF(10, 50, 100, 10), QStringLiteral("Página %1").arg(i + 1), FontStyle{}, HAlign::Left, {}};
        d.pages << p;
    }
    return d;
}

// Only visible windows match, so a window that was hidden rather than destroyed counts as gone;
// returns null when no visible top-level window has exactly this title.
QWidget* topLevelTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

}  // namespace

class TstReportPreview : public QObject {
    Q_OBJECT

private slots:
    // The preview opens modal and maximised at 100 %, on the first page;
    // the run goes on once it is closed.
    void previewIsModalAndReturnsWhenClosed() {
        const Document document = pages(3);
        PreviewOutput output;
        QString title;
        bool modal = false, maximized = false;
        double zoom = 0;
        QList<int> visited;
        // A zero-delay timer fires only once deliver has entered the dialog's event loop, so the
        // lambda sees the preview as the active modal widget. It must close the preview for
        // deliver to return.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<ReportPreview*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            title = preview->windowTitle();
            modal = preview->isModal();
            maximized = preview->windowState() & Qt::WindowMaximized;
            zoom = preview->zoom();
            // page() counts from 0 while the spin box counts from 1. Setting the box to 3 gives
            // page 2, and setPage(7) on a three-page document leaves page 2 with the box still at
            // 3, hence {0, 2, 2, 3}.
            visited << preview->page();
            preview->findChild<QSpinBox*>()->setValue(3);
            visited << preview->page();
            preview->setPage(7);
            visited << preview->page() << preview->findChild<QSpinBox*>()->value();
            preview->accept();
        });
        // Blocks until accept() closes the dialog; the values captured by reference are compared
        // only after it returns.
        output.deliver(document, {QStringLiteral("rvprjctTeste"), QStringLiteral("teste.rav")}, QStringLiteral("Report1"));
        QCOMPARE(title, QStringLiteral("Visualização do Relatório"));
        QVERIFY(modal);
        QVERIFY(maximized);
        QCOMPARE(zoom, 1.0);
        QCOMPARE(visited, (QList<int>{0, 2, 2, 3}));
    }

    void savingFiles_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen");  // in a temporary folder; empty: cancelled
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("caption");
        QTest::newRow("spreadsheet") << "Exportar planilha..." << "balanço" << "balanço.csv" << "Exportar planilha";
        QTest::newRow("spreadsheet, extension kept") << "Exportar planilha..." << "BALANCO.CSV" << "BALANCO.CSV" << "Exportar planilha";
        QTest::newRow("spreadsheet, cancelled") << "Exportar planilha..." << "" << "" << "Exportar planilha";
        QTest::newRow("PDF") << "Salvar como PDF..." << "balanço" << "balanço.pdf" << "Salvar como PDF";
        QTest::newRow("PDF, cancelled") << "Salvar como PDF..." << "" << "" << "Salvar como PDF";
    }

    // The preview's buttons ask for a file name and write the rows behind the
    // report as a spreadsheet, or the pages as PDF, there.
    void savingFiles() {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, caption);
        Document document = pages(2);
        // One header and two rows. The first cell holds a semicolon and quotes, to force CSV
        // quoting. Decimal{2500000, 6} is 2.5 kept at six places, and the empty Value must become
        // an empty field.
        document.table = {{"COMPONENTE", "QDE"}, {{"Galena; \"Química\"", Decimal{2500000, 6}}, {"DIAZEPAM", Value()}}};
        ReportPreview preview(document);
        QTemporaryDir dir;
        QString askedCaption;
        QWidget* askedParent = nullptr;
        // Stands in for the file dialog. An empty chosen name returns an empty string, which the
        // preview must treat as cancelled and write nothing for.
        preview.setFileChooser([&](QWidget* parent, const QString& caption, const QString&) {
            askedCaption = caption;
            askedParent = parent;
            return chosen.isEmpty() ? QString() : dir.filePath(chosen);
        });
        QPushButton* clicked = nullptr;
        for (QPushButton* b : preview.findChildren<QPushButton*>())
            if (b->text() == button) clicked = b;
        QVERIFY(clicked);
        QVERIFY(clicked->isEnabled());
        clicked->click();
        QCOMPARE(askedCaption, caption);
        QCOMPARE(askedParent, static_cast<QWidget*>(&preview));
        // Expects exactly one file with the expected name, or none when cancelled. 'balanço' gains
        // '.csv', while 'BALANCO.CSV' is kept as it is, so the extension check ignores case.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), written.isEmpty() ? QStringList() : QStringList{written});
        if (written.isEmpty()) return;
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A PDF is checked only by its header. The spreadsheet must match byte for byte: UTF-8
        // byte order mark, semicolon separators, CRLF line ends, quotes doubled inside a quoted
        // field, and 2.5 written with a comma and six decimals as 2,500000.
        if (written.endsWith(QStringLiteral(".pdf"))) QVERIFY(bytes.startsWith("%PDF-"));
        else QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF" "COMPONENTE;QDE\r\n\"Galena; \"\"Química\"\"\";2,500000\r\nDIAZEPAM;\r\n"));
    }

    // A report without rows of its own (the cover) has no spreadsheet to export.
    void noSpreadsheetWithoutRows() {
        const Document document = pages(1);
        ReportPreview preview(document);
        auto* button = preview.findChild<QPushButton*>(QStringLiteral("exportSpreadsheetButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Exportar planilha..."));
        // pages() sets no table, so the button exists but must stay disabled.
        QVERIFY(!button->isEnabled());
    }

    // While paging, a status window says which page is being generated.
    void statusWhilePaging() {
        PreviewOutput output;
        // After two calls, the label found must show the latest page number, 2.
        output.pagingPage(1);
        output.pagingPage(2);
        QWidget* status = topLevelTitled(QStringLiteral("Status do Relatório"));
        QVERIFY(status);
        QCOMPARE(status->findChild<QLabel*>()->text(), QStringLiteral("Gerando Páginas 2"));
        // pagingDone may hide or close the window; topLevelTitled ignores hidden windows, so
        // either way passes.
        output.pagingDone();
        QVERIFY(!topLevelTitled(QStringLiteral("Status do Relatório")));
    }

    void printing_data() {
        QTest::addColumn<int>("range");  // QPrinter::PrintRange
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("printed");
        // A 'from' of 0 means setFromTo is not called. 'printed' lists the 1-based page numbers
        // the callback receives, in order.
        QTest::newRow("all") << int(QPrinter::AllPages) << 0 << 0 << 1 << false << QList<int>{1, 2, 3};
        QTest::newRow("range, two copies collated") << int(QPrinter::PageRange) << 2 << 3 << 2 << true << QList<int>{2, 3, 2, 3};
        QTest::newRow("range, two copies not collated") << int(QPrinter::PageRange) << 2 << 3 << 2 << false << QList<int>{2, 2, 3, 3};
        // Pages 2 to 9 of a three-page document print only 2 and 3.
        QTest::newRow("range past the end") << int(QPrinter::PageRange) << 2 << 9 << 1 << false << QList<int>{2, 3};
        // printing() passes 1 as the current page, counted from 0, which prints page 2.
        QTest::newRow("current page") << int(QPrinter::CurrentPage) << 0 << 0 << 1 << false << QList<int>{2};
    }

    // The pages, ranges and copies the print dialog asks for; copies the
    // printer does not make itself are made here.
    void printing() {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, printed);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
        printer.setPrintRange(QPrinter::PrintRange(range));
        if (from) printer.setFromTo(from, to);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        // A PDF printer makes no copies itself, so the two-copy rows exercise printDocument's own
        // copying: collated 2, 3, 2, 3, or grouped 2, 2, 3, 3.
        QVERIFY(!printer.supportsMultipleCopies());
        QList<int> got;
        printDocument(pages(3), printer, 1, [&](int page) { got << page; });
        QCOMPARE(got, printed);
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);
    }

    // Drawing goes by points scaled to the device: at 2 pixels a point the
    // first page's square covers pixels 20 to 39.
    void paintsAtTheDevicesScale() {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(pages(1).pages[0], painter, 2.0);
        painter.end();
        // At scale 2, pixel (30,30) is 15 pt, inside the square. Pixel (45,30) is 22.5 pt, past
        // its right edge at 20 pt. Pixel (19,19) is 9.5 pt, just before its top-left corner at 10
        // pt.
        QCOMPARE(image.pixelColor(30, 30), QColor(Qt::black));
        QCOMPARE(image.pixelColor(45, 30), QColor(Qt::white));
        QCOMPARE(image.pixelColor(19, 19), QColor(Qt::white));
    }
};

QTEST_MAIN(TstReportPreview)
#include "tst_reportpreview.moc"
