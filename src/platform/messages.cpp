#include "platform/messages.h"

#include "platform/error.h"

#include <cstdio>

namespace quenzo::platform {

namespace {
MessageSink*& installed() {
    static MessageSink* sink = nullptr;
    return sink;
}
}  // namespace

void ConsoleMessageSink::show(const Message& message) {
    QString text = message.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString head = message.caption.isEmpty() ? QString() : message.caption + QStringLiteral(": ");
    std::fprintf(stderr, "%s%s\n", qPrintable(head), qPrintable(text));
    std::fflush(stderr);
}

QStringList RecordingMessageSink::texts() const {
    QStringList out;
    for (const Message& m : messages) out << m.text;
    return out;
}

MessageSink& messageSink() {
    static ConsoleMessageSink console;
    MessageSink* s = installed();
    return s ? *s : console;
}

void showMessage(const QString& text, const QString& caption, Icon icon) {
    messageSink().show({text, caption, icon});
}

void showUncaught(const std::exception& error) {
    const auto* known = dynamic_cast<const Error*>(&error);
    showMessage(known ? known->message() : QString::fromLocal8Bit(error.what()), {}, Icon::Error);
}

ScopedMessageSink::ScopedMessageSink(MessageSink& sink) : previous_(installed()) { installed() = &sink; }
ScopedMessageSink::~ScopedMessageSink() { installed() = previous_; }

}  // namespace quenzo::platform
