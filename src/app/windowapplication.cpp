#include "app/windowapplication.h"

#include "app/program.h"

namespace quenzo::app {

bool WindowApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showUncaught(e);
    }
    return false;
}

}  // namespace quenzo::app
