#pragma once

#include <QString>
#include <stdexcept>

namespace quenzo {

// The one exception the module shows to the user. Subsystems derive from it
// when they carry more than a message (database errors carry codes).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }
    // Name of the kind of error, shown where a message names the class.
    virtual QString className() const { return QStringLiteral("Error"); }

private:
    QString message_;
};

}  // namespace quenzo
