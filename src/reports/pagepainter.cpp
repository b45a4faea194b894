#include "reports/pagepainter.h"

#include "platform/error.h"
#include "reports/qtfont.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace quenzo::reports {

namespace {

QRectF scaled(const QRectF& r, double s) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); }

QPen pen(double width, double scale) {
    QPen p(Qt::black, width * scale);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

}  // namespace

void paintPage(const Page& page, QPainter& painter, double scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A font's point size is turned into pixels by the device's resolution;
    // the wanted size in pixels is the page's points times `scale`.
    const double pointsPerPixel = 72.0 / painter.device()->logicalDpiY();
    for (const Primitive& p : page.primitives) {
        if (const auto* t = std::get_if<TextPrimitive>(&p)) {
            if (t->text.isEmpty()) continue;
            painter.setFont(qtFont(t->font, t->font.size * scale * pointsPerPixel));
            painter.setPen(Qt::black);
            const Qt::Alignment h = t->align == HAlign::Right    ? Qt::AlignRight
                                    : t->align == HAlign::Center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
            painter.drawText(scaled(t->rect, scale), int(h | Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextSingleLine, t->text);
        } else if (const auto* l = std::get_if<LinePrimitive>(&p)) {
            painter.setPen(pen(l->width, scale));
            painter.drawLine(l->from * scale, l->to * scale);
        } else if (const auto* r = std::get_if<RectPrimitive>(&p)) {
            if (r->fill.isValid()) painter.fillRect(scaled(r->rect, scale), r->fill);
            if (r->width > 0) {
                painter.setPen(pen(r->width, scale));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(scaled(r->rect, scale));
            }
        } else if (const auto* i = std::get_if<ImagePrimitive>(&p)) {
            painter.drawImage(scaled(i->rect, scale), i->image);
        } else if (const auto* pl = std::get_if<PolylinePrimitive>(&p)) {
            QPen linePen = pen(pl->width, scale);
            linePen.setColor(pl->color);
            // Round joins: a line of many short segments reads as one.
            linePen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(linePen);
            QPolygonF points;
            for (const QPointF& point : pl->points) points << point * scale;
            painter.drawPolyline(points);
        }
    }
    painter.restore();
}

QPageLayout paperLayout(const Document& document, const QMarginsF& marginsMm) {
    const QSizeF s = document.pageSize;
    const QPageSize paper(QSizeF(std::min(s.width(), s.height()), std::max(s.width(), s.height())), QPageSize::Point,
                          QString(), QPageSize::FuzzyMatch);
    return QPageLayout(paper, s.width() > s.height() ? QPageLayout::Landscape : QPageLayout::Portrait, marginsMm,
                       QPageLayout::Millimeter);
}

void writePdf(const Document& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("QUENZO"));
    writer.setResolution(600);
    writer.setPageLayout(paperLayout(document));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
    const double scale = writer.resolution() / 72.0;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(document.pages[i], painter, scale);
    }
    if (!painter.end()) throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
}

}  // namespace quenzo::reports
