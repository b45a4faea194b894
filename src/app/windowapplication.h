#pragma once

#include <QApplication>

namespace quenzo::app {

// The window program's application object. An error that no routine
// catches stops the operation that raised it and is shown to the user; the
// module goes on.
class WindowApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quenzo::app
