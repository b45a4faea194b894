/*
 * Shows a paged document in a modal preview dialog with page navigation, zoom, printing, PDF
 * saving and spreadsheet export. It also provides the preview output, which shows a status window
 * during paging and opens the preview on delivery. PageView paints the current page scaled by the
 * preview's zoom. ReportPreview keeps the page and zoom and calls refresh after each change to
 * sync the page box and to resize and repaint the view. printDocument turns the chosen range and
 * copy count into an ordered list of page indexes and paints each one at printer resolution.
 */
#include "reports/reportpreview.h"

#include "platform/error.h"
#include "platform/messages.h"
#include "reports/csv.h"
#include "reports/pagepainter.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quenzo::reports {

namespace {

// Used on both sides of the page in the view's size hint and subtracted from the viewport when
// fitting the zoom.
constexpr int kGap = 12;  // grey border around the page, in pixels

}  // namespace

// A small window that says which page is being generated or printed.
class StatusWindow : public QDialog {
public:
    explicit StatusWindow(QWidget* parent) : QDialog(parent), line_(new QLabel(this)) {
        setWindowTitle(QStringLiteral("Status do Relatório"));
        setModal(false);
        auto* layout = new QVBoxLayout(this);
        line_->setMinimumWidth(260);
        line_->setAlignment(Qt::AlignCenter);
        layout->addWidget(line_);
    }
    // `pattern` holds %p where the page number goes.
    void say(const QString& pattern, int page) {
        // Every "%p" in the pattern is replaced, so "Gerando Páginas %p" with page 3 reads
        // "Gerando Páginas 3".
        line_->setText(QString(pattern).replace(QStringLiteral("%p"), QString::number(page)));
        if (!isVisible()) show();
        // Pending events are processed so the label repaints while the caller is still looping;
        // user input is left queued, so clicks cannot re-enter the preview in the middle of a run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel* line_;
};

void printDocument(const Document& document, QPrinter& printer, int currentPage, const std::function<void(int)>& status) {
    const int count = int(document.pages.size());
    int first = 0, last = count - 1;
    // A dialog range of 3 to 5 over 10 pages gives indexes 2 to 4; a "to" page of 0 runs to the
    // last page, and a "to" page past the end is cut at count - 1.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(printer.toPage() > 0 ? printer.toPage() - 1 : last, count - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = std::clamp(currentPage, 0, count - 1);
    }
    // Covers a range that starts after the last page, and a document with no pages when printing
    // all pages (last is -1).
    if (first > last) return;
    // Copies the driver does not make are made here, collated or not as asked.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    // With 2 copies of indexes 0 and 1, collating gives 0,1,0,1 and not collating gives 0,0,1,1;
    // when the driver makes the copies, copies is 1 and the order is just 0,1.
    QList<int> order;
    for (int c = 0; c < (collate ? copies : 1); ++c)
        for (int p = first; p <= last; ++p)
            for (int k = 0; k < (collate ? 1 : copies); ++k) order << p;

    QPainter painter;
    if (!painter.begin(&printer)) throw Error(QStringLiteral("Não foi possível iniciar a impressão."));
    // Pages are measured in points, so at 600 dpi each point is 8.33 device pixels, which prints
    // at true size.
    const double scale = printer.resolution() / 72.0;  // 100 %
    for (int i = 0; i < order.size(); ++i) {
        // A new sheet is started only between pages, because the first sheet already exists once
        // the painter has begun.
        if (i > 0) printer.newPage();
        // The status is given a 1-based page number, as the user sees it.
        if (status) status(order[i] + 1);
        paintPage(document.pages[order[i]], painter, scale);
    }
    painter.end();
}

// ---------------------------------------------------------------------------

class ReportPreview::PageView : public QWidget {
public:
    explicit PageView(ReportPreview& preview) : preview_(preview) {}

    // At 96 logical dpi and 100 % zoom, one point is 1.333 pixels.
    double pixelsPerPoint() const { return logicalDpiX() / 72.0 * preview_.zoom(); }
    QSize pageSize() const {
        const QSizeF s = preview_.document_.pageSize * pixelsPerPoint();
        // Sizes are rounded up so the page is never clipped: A4 at 96 dpi and 100 % gives 595.28 ×
        // 1.333 = 793.7 → 794 by 1122.5 → 1123.
        return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
    }
    // refresh resizes the view to this hint, since the scroll area does not resize the view
    // itself.
    QSize sizeHint() const override { return pageSize() + QSize(2 * kGap, 2 * kGap); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QSize page = pageSize();
        // The page is centred when the view is wider than it, but never comes closer than kGap to
        // the left edge.
        const QPoint origin(std::max(kGap, (width() - page.width()) / 2), kGap);
        // A dark rectangle offset by 3 pixels is painted first, so the white page on top appears
        // to cast a shadow.
        painter.fillRect(QRect(origin + QPoint(3, 3), page), QColor(0x40, 0x40, 0x40));
        painter.fillRect(QRect(origin, page), Qt::white);
        // A document with no pages shows one blank white page.
        if (preview_.document_.pages.isEmpty()) return;
        // Moving the origin to the page's corner lets paintPage draw in page coordinates scaled
        // only by pixelsPerPoint.
        painter.translate(origin);
        paintPage(preview_.document_.pages[preview_.page()], painter, pixelsPerPoint());
    }

private:
    ReportPreview& preview_;
};

ReportPreview::ReportPreview(const Document& document, QWidget* parent)
    : QDialog(parent), document_(document),
      chooseFile_([](QWidget* parent, const QString& caption, const QString& filter) {
          return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
      }),
      view_(new PageView(*this)), scroll_(new QScrollArea(this)),
      pageBox_(new QSpinBox(this)), pageCount_(new QLabel(this)), zoomBox_(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Visualização do Relatório"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);

    auto button = [this](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        // Without this, the dialog would make a button its default, and Enter in the page box
        // would press it.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* bar = new QHBoxLayout;
    bar->addWidget(button(QStringLiteral("Imprimir..."), &ReportPreview::print));
    bar->addWidget(button(QStringLiteral("Salvar como PDF..."), &ReportPreview::saveAsPdf));
    QPushButton* spreadsheet = button(QStringLiteral("Exportar planilha..."), &ReportPreview::exportSpreadsheet);
    spreadsheet->setObjectName(QStringLiteral("exportSpreadsheetButton"));
    // Disabled when the table has no columns, the same case in which the folder output writes no
    // spreadsheet.
    spreadsheet->setEnabled(!document_.table.columns.isEmpty());
    bar->addWidget(spreadsheet);
    bar->addSpacing(16);
    auto navigation = [&](const QString& text, auto slot) {
        QPushButton* b = button(text, slot);
        b->setFixedWidth(36);
        return b;
    };
    bar->addWidget(navigation(QStringLiteral("|<"), [this] { setPage(0); }));
    bar->addWidget(navigation(QStringLiteral("<"), [this] { setPage(page_ - 1); }));
    bar->addWidget(new QLabel(QStringLiteral("Página"), this));
    // The range has at least one page, so the spin box stays usable for an empty document.
    pageBox_->setRange(1, std::max(1, int(document_.pages.size())));
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { setPage(value - 1); });
    bar->addWidget(pageBox_);
    pageCount_->setText(QStringLiteral("de %1").arg(document_.pages.size()));
    bar->addWidget(pageCount_);
    bar->addWidget(navigation(QStringLiteral(">"), [this] { setPage(page_ + 1); }));
    bar->addWidget(navigation(QStringLiteral(">|"), [this] { setPage(int(document_.pages.size()) - 1); }));
    bar->addSpacing(16);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    // Each entry stores its scale factor as item data; 100 % is index 2, which is chosen below.
    for (int percent : {50, 75, 100, 125, 150, 200, 300}) zoomBox_->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Negative data marks the fitted zooms, worked out from the viewport in zoomChosen: -1 fits
    // the width, -2 fits the whole page.
    zoomBox_->addItem(QStringLiteral("Largura da página"), -1.0);
    zoomBox_->addItem(QStringLiteral("Página inteira"), -2.0);
    zoomBox_->setCurrentIndex(2);
    // activated fires only on a user choice, and fires again when the same fit is chosen, so a fit
    // is recomputed after the window is resized.
    connect(zoomBox_, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    bar->addWidget(zoomBox_);
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("Fechar"), &QDialog::accept));

    scroll_->setWidget(view_);
    // The view keeps the size refresh gives it, so scroll bars appear once the zoomed page is
    // larger than the viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    resize(900, 700);
    refresh();
}

void ReportPreview::setPage(int page) {
    const int count = int(document_.pages.size());
    // An empty document clamps to page 0, the index that PageView and the page box expect.
    page_ = std::clamp(page, 0, std::max(0, count - 1));
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    // Zoom is kept between 10 % and 800 %, which also bounds the fitted zooms.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::zoomChosen(int index) {
    const double chosen = zoomBox_->itemData(index).toDouble();
    if (chosen > 0) return setZoom(chosen);
    // Fit the page's width, or the whole page, into the visible area.
    const QSize area = scroll_->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    const double points = view_->logicalDpiX() / 72.0;
    const double byWidth = area.width() / (document_.pageSize.width() * points);
    const double byHeight = area.height() / (document_.pageSize.height() * points);
    // Fitting the whole page takes the smaller factor so that both dimensions fit; in the example
    // above, that is 0.51.
    setZoom(chosen == -1.0 ? byWidth : std::min(byWidth, byHeight));
}

void ReportPreview::refresh() {
    // Blocking signals stops setValue from calling setPage again.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    view_->resize(view_->sizeHint());
    view_->update();
}

void ReportPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Relatórios"));
    // A full-page printer puts the painter's origin at the paper's corner, matching the document's
    // own coordinates.
    printer.setFullPage(true);
    // The printer's own margins are 0.2 cm; the forms keep theirs inside the page.
    printer.setPageLayout(paperLayout(document_, QMarginsF(2, 2, 2, 2)));
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintToFile);
    // The page range the dialog accepts runs from 1 to the page count, or up to 1 when there are
    // no pages.
    dialog.setMinMax(1, std::max(1, int(document_.pages.size())));
    if (dialog.exec() != QDialog::Accepted) return;
    // The status window lives on the stack, so it closes when printing returns or fails.
    StatusWindow status(this);
    try {
        printDocument(document_, printer, page_, [&](int page) { status.say(QStringLiteral("Printing page %p"), page); });
    } catch (const Error& e) {
        // A failure, such as the printer failing to start, is shown as a message, and the preview
        // stays open.
        platform::showMessage(e.message());
    }
}

void ReportPreview::saveAs(const QString& caption, const QString& filter, const QString& extension,
                           const std::function<void(const QString&)>& write) {
    QString path = chooseFile_(this, caption, filter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    // The check ignores case, so "Relatorio.PDF" is kept as it is and "Relatorio" becomes
    // "Relatorio.pdf".
    if (!path.endsWith(extension, Qt::CaseInsensitive)) path += extension;
    try {
        write(path);
    } catch (const Error& e) {
        platform::showMessage(e.message());
    }
}

void ReportPreview::saveAsPdf() {
    saveAs(QStringLiteral("Salvar como PDF"), QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"), QStringLiteral(".pdf"),
           [this](const QString& path) { writePdf(document_, path); });
}

void ReportPreview::exportSpreadsheet() {
    saveAs(QStringLiteral("Exportar planilha"), QStringLiteral("Planilha (CSV) (*.csv)"), QStringLiteral(".csv"),
           [this](const QString& path) { writeCsv(document_.table, path); });
}

// ---------------------------------------------------------------------------

PreviewOutput::~PreviewOutput() { delete status_; }

void PreviewOutput::pagingPage(int page) {
    // The status window is created on the first page of a paging run and reused for the pages
    // after it.
    if (!status_) status_ = new StatusWindow(parent_);
    status_->say(QStringLiteral("Gerando Páginas %p"), page);
}

void PreviewOutput::pagingDone() {
    delete status_;
    // Nulling the pointer lets the next paging run create a fresh window.
    status_ = nullptr;
}

void PreviewOutput::deliver(const Document& document, const ReportObject&, const QString&) {
    ReportPreview preview(document, parent_);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    // exec blocks until the preview is closed, so deliver returns only once the user is done with
    // the document.
    preview.exec();
}

}  // namespace quenzo::reports
