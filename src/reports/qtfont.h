#pragma once

#include "reports/reportdef.h"

#include <QFont>

namespace quenzo::reports {

// The Qt font of a font description at a point size, without hinting so that
// its advances scale evenly from one resolution to another.
inline QFont qtFont(const FontStyle& style, double pointSize) {
    QFont font(style.family);
    font.setPointSizeF(pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

}  // namespace quenzo::reports
