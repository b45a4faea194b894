/*
 * An event filter, owned by the field it watches, takes Enter and Return and moves the focus: to
 * the fixed widget when one was given, or else it sends a Tab press to the field itself. Other
 * events pass through.
 */
#include "ui/enterrule.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace quenzo::ui {

namespace {

class EnterRule : public QObject {
public:
    EnterRule(QWidget* field, QWidget* jumpTo) : QObject(field), jumpTo_(jumpTo) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (jumpTo_) {
            jumpTo_->setFocus(Qt::TabFocusReason);
        } else {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(watched, &tab);
        }
        return true;
    }

private:
    // A guarded pointer: if the jump target is destroyed it reads null, and Enter falls back to
    // the Tab press.
    QPointer<QWidget> jumpTo_;
};

}  // namespace

void installEnterRule(QWidget* field, QWidget* jumpTo) { field->installEventFilter(new EnterRule(field, jumpTo)); }

}  // namespace quenzo::ui
