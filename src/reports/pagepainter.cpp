#include "reports/pagepainter.h"

#include "platform/error.h"
#include "reports/qtfont.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace quenzo::reports {

namespace {

QRectF scaled(const QRectF& r, double s) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); }

// Qt writes an XMP packet of its own only when given none, and its packet has
// no room for a subject, keywords or an author. PDF/A wants every entry of
// the information dictionary Qt writes (title, creator, producer, creation
// date) in the packet as well, with the same value.
QByteArray xmpMetadata(const DocumentInfo& info, const QString& title, const QString& creator, const QDateTime& created) {
    auto escaped = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    auto alternative = [&](const char* property, const QString& value) {
        return "      <" + QByteArray(property) + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + escaped(value) +
               "</rdf:li></rdf:Alt></" + property + ">\n";
    };
    // With its offset from UTC, as the dictionary has it ("Z" for none).
    const QByteArray date = created.toOffsetFromUtc(created.offsetFromUtc()).toString(Qt::ISODate).toLatin1();
    QByteArray xmp = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                     "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                     "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                     "    <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                     "      <dc:format>application/pdf</dc:format>\n";
    xmp += alternative("dc:title", title);
    if (!info.subject.isEmpty()) xmp += alternative("dc:description", info.subject);
    if (!info.author.isEmpty())
        xmp += "      <dc:creator><rdf:Seq><rdf:li>" + escaped(info.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    xmp += "    </rdf:Description>\n"
           "    <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
           "      <xmp:CreatorTool>" + escaped(creator) + "</xmp:CreatorTool>\n"
           "      <xmp:CreateDate>" + date + "</xmp:CreateDate>\n"
           "      <xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n"
           "    </rdf:Description>\n"
           "    <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
           "      <pdf:Producer>Qt " + escaped(QString::fromLatin1(qVersion())) + "</pdf:Producer>\n";
    if (!info.keywords.isEmpty()) xmp += "      <pdf:Keywords>" + escaped(info.keywords) + "</pdf:Keywords>\n";
    xmp += "    </rdf:Description>\n"
           "    <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
           "      <pdfaid:part>1</pdfaid:part>\n"
           "      <pdfaid:conformance>B</pdfaid:conformance>\n"
           "    </rdf:Description>\n"
           "  </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
    return xmp;
}

// The PDF of the document, its XMP packet dated `created`.
QByteArray pdfBytes(const Document& document, const QDateTime& created) {
    const QString title = document.info.title.isEmpty() ? document.title : document.info.title;
    const QString creator = QStringLiteral("QUENZO");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setTitle(title);
    writer.setCreator(creator);
    writer.setDocumentXmpMetadata(xmpMetadata(document.info, title, creator, created));
    writer.setResolution(600);
    writer.setPageLayout(paperLayout(document));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    const double scale = writer.resolution() / 72.0;
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(document.pages[i], painter, scale);
    }
    if (!painter.end()) return {};
    return buffer.data();
}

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
    // Qt dates the information dictionary itself as painting begins; the XMP
    // packet, made before, must carry the same second. On the rare run that
    // crosses into the next second, the file is made again.
    QByteArray pdf;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime created = now.addMSecs(-now.time().msec());
        pdf = pdfBytes(document, created);
        if (pdf.contains("/CreationDate (D:" + created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1())) break;
    }
    QSaveFile file(path);
    if (pdf.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(path));
}

}  // namespace quenzo::reports
