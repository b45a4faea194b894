#pragma once

#include "reports/reportdef.h"

#include <QFont>

namespace quenzo::reports {

// The Qt font of a font description at a point size, without hinting so that
// its advances scale evenly from one resolution to another.
inline QFont qtFont(const FontSpec& spec, double pointSize) {
    QFont font(spec.family);
    font.setPointSizeF(pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

}  // namespace quenzo::reports
