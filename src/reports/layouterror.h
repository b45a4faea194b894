#pragma once

#include "platform/error.h"

namespace quenzo::reports {

// A layout file that cannot be used: where the fault is and what it is.
class LayoutError : public Error {
public:
    LayoutError(const QString& file, int line, const QString& what)
        : Error(QStringLiteral("Erro no layout %1, linha %2: %3").arg(file).arg(line).arg(what)),
          file_(file), line_(line), what_(what) {}

    const QString& file() const { return file_; }
    int line() const { return line_; }
    const QString& description() const { return what_; }
    QString className() const override { return QStringLiteral("LayoutError"); }

private:
    QString file_;
    int line_;
    QString what_;
};

}  // namespace quenzo::reports
