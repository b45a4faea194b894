#include "ui/messageboxsink.h"

#include <QMessageBox>

namespace quenzo::ui {

void MessageBoxSink::show(const platform::Message& message) {
    QMessageBox box(parent_);
    box.setWindowTitle(message.caption.isEmpty() ? QStringLiteral("QUENZO") : message.caption);
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    switch (message.icon) {
    case platform::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case platform::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case platform::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case platform::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace quenzo::ui
