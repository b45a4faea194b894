#include "startup/application.h"

#include "platform/error.h"
#include "platform/messages.h"

namespace quenzo::startup {

void showUncaught(const std::exception& error) {
    const auto* known = dynamic_cast<const Error*>(&error);
    platform::showMessage(known ? known->message() : QString::fromLocal8Bit(error.what()), {}, platform::Icon::Error);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showUncaught(e);
    }
    return false;
}

}  // namespace quenzo::startup
