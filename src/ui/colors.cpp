/*
 * Turns a colour stored in the settings file into a QColor, taken either from its RGB bytes or
 * from the current application palette.
 */
#include "ui/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace quenzo::ui {

QColor colorFromSetting(qint32 value) {
    const auto bits = static_cast<quint32>(value);
    // The low byte is red: 0x000000FF gives pure red, and 0x00FF0000 gives pure blue.
    if (!(bits & 0x80000000u)) return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));

    // The system colours of the suite's platform, by index, as this system's palette names them.
    const QPalette palette = QGuiApplication::palette();
    // Only the lowest byte picks the entry; bits 8 to 30 are not looked at here.
    switch (bits & 0xFF) {
    case 5: return palette.color(QPalette::Base);
    case 7:
    case 8: return palette.color(QPalette::WindowText);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Mid);
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    // Indices with no case here, such as 0x80000063, fall back to the window colour.
    default: return palette.color(QPalette::Window);
    }
}

}  // namespace quenzo::ui
