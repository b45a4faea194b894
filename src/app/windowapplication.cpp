/*
 * Catches a std::exception escaping event delivery, shows it, and reports the event as unhandled.
 */
#include "app/windowapplication.h"

#include "platform/messages.h"

namespace quenzo::app {

bool WindowApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        platform::showUncaught(e);
    }
    return false;
}

}  // namespace quenzo::app
