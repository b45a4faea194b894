/*
 * Writes a paged document as plain text: a heading with the title, page size and page count, then
 * each page's primitives, one indented line apiece, in drawing order. Every measure goes through
 * one rounding helper, so the text changes only when a position moves by at least a tenth of a
 * point.
 */
#include "reports/document.h"

#include <QStringList>

namespace quenzo::reports {

namespace {

// Rounds to one decimal with std::round, halves away from zero: 12.25 gives 12.3. A small negative
// such as -0.04 rounds to -0.0, which is written as 0.0 so the sign of zero never shows.
QString n(double v) {
    const QString s = QString::number(std::round(v * 10) / 10, 'f', 1);
    return s == u"-0.0" ? QStringLiteral("0.0") : s;
}

QString font(const FontStyle& f) {
    return QStringLiteral("%1 %2%3%4").arg(f.family, n(f.size), f.bold ? QStringLiteral(" bold") : QString(),
                                           f.italic ? QStringLiteral(" italic") : QString());
}

QString rect(const QRectF& r) { return QStringLiteral("%1 %2 %3 %4").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height())); }

}  // namespace

QString dumpDocument(const Document& document) {
    // The multi-argument arg() takes only texts, so the page count, an integer, fills %4 in a call
    // of its own.
    QString out = QStringLiteral("document \"%1\" %2 x %3, %4 page(s)\n")
                      .arg(document.title, n(document.pageSize.width()), n(document.pageSize.height()))
                      .arg(document.pages.size());
    for (int i = 0; i < document.pages.size(); ++i) {
        out += QStringLiteral("page %1\n").arg(i + 1);
        for (const Primitive& p : document.pages[i].primitives) {
            if (const auto* t = std::get_if<TextPrimitive>(&p)) {
                // Indexed by the alignment's integer value, in the left, center, right order the
                // layout reader's choice list gives it.
                static constexpr const char* kAlign[] = {"left", "center", "right"};
                out += QStringLiteral("  text %1 %2 %3 [%4]\n").arg(rect(t->rect), QLatin1String(kAlign[int(t->align)]), font(t->font), t->text);
            } else if (const auto* l = std::get_if<LinePrimitive>(&p)) {
                out += QStringLiteral("  line %1 %2 %3 %4 w%5\n").arg(n(l->from.x()), n(l->from.y()), n(l->to.x()), n(l->to.y()), n(l->width));
            } else if (const auto* r = std::get_if<RectPrimitive>(&p)) {
                // The fill colour's name is added only for a valid colour; an unfilled box ends at
                // its width.
                out += QStringLiteral("  rect %1 w%2%3\n").arg(rect(r->rect), n(r->width),
                                                             r->fill.isValid() ? u' ' + r->fill.name() : QString());
            } else if (const auto* im = std::get_if<ImagePrimitive>(&p)) {
                out += QStringLiteral("  image %1 %2x%3\n").arg(rect(im->rect)).arg(im->image.width()).arg(im->image.height());
            } else if (const auto* pl = std::get_if<PolylinePrimitive>(&p)) {
                QStringList points;
                // Each point is written as "x,y", and the points are separated by blanks.
                for (const QPointF& point : pl->points) points << n(point.x()) + u',' + n(point.y());
                out += QStringLiteral("  polyline w%1 %2 %3\n").arg(n(pl->width), pl->color.name(), points.join(u' '));
            }
        }
    }
    return out;
}

}  // namespace quenzo::reports
