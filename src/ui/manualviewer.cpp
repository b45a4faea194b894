#include "ui/manualviewer.h"

#include "platform/platform.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quenzo::ui {

namespace {

// A heading's name in a link, as the chapters' hosts name it: lower case,
// blanks as hyphens, other signs left out ("Calcular o balanço" is
// "calcular-o-balanço").
QString headingSlug(const QString& heading) {
    QString slug;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_') slug += c;
        else if (c == u' ') slug += u'-';
    }
    return slug;
}

// Markdown gives its headings no anchors: a link's section is found among
// the headings by name, and the page scrolled to it once laid out.
class ManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        QTextBrowser::doSetSource(name, type);
        if (!name.hasFragment()) return;
        const QString section = name.fragment();
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() == 0 || headingSlug(block.text()) != section) continue;
            const auto scroll = [this, block] {
                verticalScrollBar()->setValue(int(document()->documentLayout()->blockBoundingRect(block).top()));
            };
            scroll();
            QTimer::singleShot(0, this, scroll);  // once shown, the page has its height
            return;
        }
    }
};

}  // namespace

QString manualFolder() {
    // An installed program finds its own copy first, so that a build tree
    // left on the machine never stands in for the manual of the package.
    const QString installed = platform::current().programFolder() + QStringLiteral(QUENZO_INSTALLED_MANUAL);
    for (const QString& folder : {installed, QStringLiteral(QUENZO_SOURCE_MANUAL)})
        if (QFileInfo::exists(folder + QStringLiteral("/index.md"))) return QDir(folder).canonicalPath();
    return {};
}

ManualViewer::ManualViewer(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manual do QUENZO"));
    browser_ = new ManualBrowser(this);
    browser_->setObjectName(QStringLiteral("manualBrowser"));
    browser_->setOpenExternalLinks(true);
    auto* back = new QPushButton(QStringLiteral("Voltar"), this);
    auto* contents = new QPushButton(QStringLiteral("Sumário"), this);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    back->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(contents, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("index.md")); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(buttons);
    resize(760, 560);
}

void ManualViewer::openPage(const QString& page) {
    const QString folder = manualFolder();
    if (folder.isEmpty()) {
        browser_->setMarkdown(QStringLiteral("# Manual não encontrado\n\nO manual do QUENZO deveria estar em `%1`. "
                                             "Reinstale o pacote do QUENZO.")
                                  .arg(QDir::cleanPath(platform::current().programFolder() + QStringLiteral(QUENZO_INSTALLED_MANUAL))));
        return;
    }
    QUrl url = QUrl::fromLocalFile(folder + u'/' + page.section(u'#', 0, 0));
    if (page.contains(u'#')) url.setFragment(page.section(u'#', 1));
    browser_->setSource(url, QTextDocument::MarkdownResource);
}

}  // namespace quenzo::ui
