#pragma once

#include "reports/document.h"
#include "reports/reportengine.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace quenzo::reports {

class StatusWindow;

// Prints the pages the printer's settings ask for (all, a range, the current
// page), copies and collation included when the driver does not make the
// copies itself, at 100 % from the paper's corner. `status` is told the
// number of each page as it goes to the printer.
void printDocument(const Document& document, QPrinter& printer, int currentPage,
                   const std::function<void(int page)>& status = {});

// The report preview: one page at a time at a zoom, page navigation, printing
// through the system's print dialog, saving as PDF and exporting the rows
// behind the report as a spreadsheet (its button, object name
// "exportSpreadsheetButton", is disabled for a report without rows of its own).
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(const Document& document, QWidget* parent = nullptr);

    int page() const { return page_; }  // 0-based
    double zoom() const { return zoom_; }  // 1.0 is 100 %
    void setPage(int page);
    void setZoom(double zoom);

    // Asks for the name of a file to save: the caption and the file-type
    // filter in, the chosen path out, empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    // The system's save dialog by default; a test gives one that answers at once.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

public slots:
    void print();
    void saveAsPdf();
    void exportSpreadsheet();

private:
    class PageView;
    void zoomChosen(int index);
    void refresh();
    // Asks for a path, gives it `extension` when it has none, and writes it with `write`.
    void saveAs(const QString& caption, const QString& filter, const QString& extension,
                const std::function<void(const QString& path)>& write);

    const Document& document_;
    FileChooser chooseFile_;
    int page_ = 0;
    double zoom_ = 1.0;
    PageView* view_;
    QScrollArea* scroll_;
    QSpinBox* pageBox_;
    QLabel* pageCount_;
    QComboBox* zoomBox_;
};

// The window's output: a status window while paging, then the preview,
// modal and maximised; returns when the preview is closed.
class PreviewOutput : public ReportOutput {
public:
    explicit PreviewOutput(QWidget* parent = nullptr) : parent_(parent) {}
    ~PreviewOutput() override;
    void pagingPage(int page) override;
    void pagingDone() override;
    void deliver(const Document& document, const ReportObject& object, const QString& reportName) override;

private:
    QWidget* parent_;
    StatusWindow* status_ = nullptr;
};

}  // namespace quenzo::reports
