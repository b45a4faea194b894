#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace quenzo::platform {

enum class Icon { None, Information, Warning, Error };

// A message box: text, optional caption, icon and one OK button.
struct Message {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    bool operator==(const Message&) const = default;
};

// Where message boxes go: modal dialogs in the window, standard error on the
// command line, a list in tests. show() returns once the user has seen it.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const Message& message) = 0;
};

class ConsoleMessageSink : public MessageSink {
public:
    void show(const Message& message) override;
};

// Keeps every message in order, for tests and for callers that report later.
class RecordingMessageSink : public MessageSink {
public:
    void show(const Message& message) override { messages.append(message); }
    QStringList texts() const;
    QList<Message> messages;
};

// The sink in force (the console's unless another is installed).
MessageSink& messageSink();
void showMessage(const QString& text, const QString& caption = {}, Icon icon = Icon::None);
// Shows an error that reached the top of an operation.
void showUncaught(const std::exception& error);

class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

}  // namespace quenzo::platform
