#pragma once

#include <QDialog>

class QTextBrowser;

namespace quenzo::ui {

// The folder of the user's manual, read offline: the copy installed with the
// programs (share/quenzo/manual beside their bin folder), else the source
// tree's when the programs run from their build. Empty when neither is there.
QString manualFolder();

// The manual in a window of its own beside the module's, its chapters linked
// as in the source (Markdown with its pictures).
class ManualViewer : public QDialog {
    Q_OBJECT
public:
    explicit ManualViewer(QWidget* parent);
    // Opens `page` ("primeiro-uso.md", with an optional "#section") of the
    // manual; says where the manual should be when it is not found.
    void openPage(const QString& page);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace quenzo::ui
