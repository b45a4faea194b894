#pragma once

#include <QColor>

namespace quenzo::ui {

// A colour of the settings file: 0x00BBGGRR, or, with the top bit set, the
// system colour whose index stands in the lowest byte.
QColor colorFromSetting(qint32 value);

}  // namespace quenzo::ui
