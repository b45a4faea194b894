/*
 * Measures text in points on a fixed high-resolution image rather than the screen, and lays text
 * out over any TextMeasurer by wrapping it into lines, cutting one line to a width and shrinking
 * figures. The helpers call only width() through the interface. Each comparison allows kTolerance
 * points over the box, so rounding does not reject a text that just fits.
 */
#include "reports/textmeasurer.h"

#include "reports/qtfont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

namespace quenzo::reports {

namespace {

// Layout is measured at this resolution; glyph advances there are close
// enough to the unhinted outlines that every output agrees with them.
constexpr double kMeasureDpi = 1200.0;
constexpr double kTolerance = 0.01;

const QImage& measureDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // Dots per meter are the dpi divided by 0.0254 inches per meter, rounded to the nearest
        // whole number.
        image.setDotsPerMeterX(int(kMeasureDpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(kMeasureDpi / 0.0254 + 0.5));
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const FontStyle& font) { return QFontMetricsF(qtFont(font, font.size), &measureDevice()); }

// At 1200 dpi, 1200 px is one inch, which is 72 points.
double pixelsToPoints(double px) { return px * 72.0 / measureDevice().logicalDpiY(); }

// How many leading characters of `text` fit `width`, at least one.
qsizetype fitting(const QString& text, double width, const FontStyle& font, const TextMeasurer& m) {
    qsizetype lo = 1, hi = text.size();
    while (lo < hi) {
        // mid rounds up, so lo = mid always moves the search on; lo starts at 1, so one character
        // comes back even when it alone is too wide.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (m.width(text.left(mid), font) <= width + kTolerance) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

QString trimmedRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

}  // namespace

double FontMeasurer::width(const QString& text, const FontStyle& font) const {
    return pixelsToPoints(metrics(font).horizontalAdvance(text));
}

double FontMeasurer::lineHeight(const FontStyle& font) const { return pixelsToPoints(metrics(font).lineSpacing()); }

FontStyle shrinkFigures(const QString& text, double width, FontStyle font, const TextMeasurer& measurer) {
    static const QRegularExpression figure(QStringLiteral("^[-+(]?\\d[\\d.,/:()\\- ]*$"));
    const double natural = measurer.width(text, font);
    if (natural <= width + kTolerance || !figure.match(text).hasMatch()) return font;
    // Advances grow with the size; a tenth of a point less until it fits.
    const double smallest = font.size / 2;
    // The first guess scales the size by width/natural, floored to a tenth: a 10 pt font, 60 pt
    // natural width and a 50 pt box give 8.3 pt. The loop then steps down a tenth until the text
    // fits or the size reaches half.
    font.size = std::max(std::floor(font.size * width / natural * 10) / 10, smallest);
    while (font.size > smallest && measurer.width(text, font) > width + kTolerance) font.size = std::max(smallest, font.size - 0.1);
    return font;
}

QStringList wrapText(const QString& text, double width, const FontStyle& font, const TextMeasurer& measurer) {
    QStringList lines;
    QString paragraphs = text;
    // CRLF is replaced first, so it becomes one break, not two.
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : paragraphs.split(u'\n')) {
        QString line;
        // Runs of blanks collapse to one, and an empty paragraph still gives one empty line.
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (measurer.width(candidate, font) <= width + kTolerance) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = word;
            // The remainder of an overwide word stays in line to take the following words; a
            // single character is left whole, so the loop ends.
            while (line.size() > 1 && measurer.width(line, font) > width + kTolerance) {
                const qsizetype n = fitting(line, width, font, measurer);
                lines << line.left(n);
                line = line.mid(n);
            }
        }
        lines << line;
    }
    return lines;
}

QString cutText(const QString& text, double width, const FontStyle& font, const TextMeasurer& measurer) {
    if (text.isEmpty() || measurer.width(text, font) <= width + kTolerance) return text;
    if (measurer.width(text.left(1), font) > width + kTolerance) return {};
    // Trailing blanks of the cut are dropped.
    return trimmedRight(text.left(fitting(text, width, font, measurer)));
}

}  // namespace quenzo::reports
