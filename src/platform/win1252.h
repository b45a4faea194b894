#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quenzo::platform {

// The suite's databases and files hold Windows-1252 text.
QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) { return fromWin1252(bytes.constData(), bytes.size()); }

// Characters outside Windows-1252 become '?'.
QByteArray toWin1252(QStringView text);

}  // namespace quenzo::platform
