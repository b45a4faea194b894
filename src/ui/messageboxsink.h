#pragma once

#include "platform/messages.h"

class QWidget;

namespace quenzo::ui {

// Message boxes of the window: modal, one OK button, caption "QUENZO" when
// the message names none.
class MessageBoxSink : public platform::MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
    void show(const platform::Message& message) override;

private:
    QWidget* parent_;
};

}  // namespace quenzo::ui
