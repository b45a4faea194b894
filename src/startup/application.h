#pragma once

#include <QApplication>

namespace quenzo::startup {

// The application object. An error that no routine catches stops the
// operation that raised it and is shown to the user; the module goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that reached the top of an operation.
void showUncaught(const std::exception& error);

}  // namespace quenzo::startup
