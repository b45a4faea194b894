#pragma once

#include "reports/textmeasurer.h"

namespace quenzo::test {

// Every character half the font size wide, lines 1.25 times the size high:
// layouts in tests can be worked out by hand.
class FixedMeasurer : public reports::TextMeasurer {
public:
    double width(const QString& text, const reports::FontStyle& font) const override { return text.size() * font.size / 2; }
    double lineHeight(const reports::FontStyle& font) const override { return font.size * 1.25; }
};

}  // namespace quenzo::test
