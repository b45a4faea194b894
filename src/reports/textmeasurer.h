#pragma once

#include "reports/reportdef.h"

#include <QString>
#include <QStringList>

namespace quenzo::reports {

// Widths and line heights of texts, in points. The pager lays text out with
// it once; every output then draws the same lines.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const QString& text, const FontStyle& font) const = 0;
    virtual double lineHeight(const FontStyle& font) const = 0;
};

// Measures with the fonts' own metrics, unhinted, on a fixed high-resolution
// device, so that the layout does not depend on the screen. Needs a
// QGuiApplication.
class FontMeasurer : public TextMeasurer {
public:
    double width(const QString& text, const FontStyle& font) const override;
    double lineHeight(const FontStyle& font) const override;
};

// The lines of `text` in a box `width` points wide: broken at hard line
// breaks, then at blanks, and a word wider than the box at the last character
// that fits.
QStringList wrapText(const QString& text, double width, const FontStyle& font, const TextMeasurer& measurer);

// Figures (numbers, dates, CNPJs, codes: digits and punctuation only) must
// never lose characters: one wider than `width` gets a smaller font that
// shows it whole, down to half the size. Other texts keep their font.
FontStyle shrinkFigures(const QString& text, double width, FontStyle font, const TextMeasurer& measurer);

// The longest beginning of `text` (one line) that fits `width`.
QString cutText(const QString& text, double width, const FontStyle& font, const TextMeasurer& measurer);

}  // namespace quenzo::reports
