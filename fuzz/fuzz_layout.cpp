// The report layout reader on any file content. It either gives reports
// whose every measure is a finite number the pager can work with, or throws
// a LayoutError that names a line of the file; anything else escaping, or a
// sanitizer report, is a fault. Every report it accepts is then paged over a
// few rows of every field it names, as a run would do next: paging must end,
// with finite positions. Images are looked up beside a layout path that does
// not exist, so the run reads no file of the machine.

#include "check.h"

#include "reports/layoutreader.h"
#include "reports/paginator.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>

using namespace quenzo::reports;

namespace {

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

void checkFont(const FontStyle& f, int line) {
    FUZZ_CHECK(std::isfinite(f.size) && f.size > 0, "font size %g at line %d", f.size, line);
}

void checkBand(const std::optional<BandDef>& band) {
    if (!band) return;
    FUZZ_CHECK(std::isfinite(band->height) && band->height >= 0, "band height %g at line %d", band->height, band->line);
    for (const ItemDef& item : band->items) {
        FUZZ_CHECK(finite(item.rect) && item.rect.width() >= 0 && item.rect.height() >= 0, "item at line %d", item.line);
        if (const auto* l = std::get_if<LineItem>(&item.kind))
            FUZZ_CHECK(std::isfinite(l->width) && l->width >= 0, "line width %g at line %d", l->width, item.line);
        if (const auto* b = std::get_if<BoxItem>(&item.kind))
            FUZZ_CHECK(std::isfinite(b->width) && b->width >= 0, "border width %g at line %d", b->width, item.line);
        if (item.isText()) checkFont(item.style.font, item.line);
    }
}

// Characters half the font size wide, lines 1.25 times its size high.
class FixedMeasurer : public TextMeasurer {
public:
    double width(const QString& text, const FontStyle& font) const override { return double(text.size()) * font.size / 2; }
    double lineHeight(const FontStyle& font) const override { return font.size * 1.25; }
};

template <typename F>
void forEachBand(const ReportDef& r, F f) {
    for (const auto* band : {&r.pageHeader, &r.titleBand, &r.summary, &r.pageFooter}) f(*band);
    for (const SectionDef& s : r.sections) {
        for (const auto* band : {&s.columnHeader, &s.detail, &s.noData, &s.footer}) f(*band);
        for (const GroupDef& g : s.groups) {
            f(g.header);
            f(g.footer);
        }
    }
}

// Pages the report over rows that change every group at every row and carry a
// text to wrap, a decimal and a date, under every connection and field name
// the report uses.
void page(const ReportDef& r) {
    QSet<QString> connectionNames;
    QStringList fields;
    for (const SectionDef& s : r.sections) {
        connectionNames.insert(s.connection);
        for (const GroupDef& g : s.groups) fields << g.keyField;
    }
    forEachBand(r, [&](const std::optional<BandDef>& band) {
        if (!band) return;
        for (const ItemDef& item : band->items) {
            if (const auto* f = std::get_if<FieldItem>(&item.kind)) {
                connectionNames.insert(f->connection);
                fields << f->field;
            } else if (const auto* t = std::get_if<TotalItem>(&item.kind)) {
                connectionNames.insert(t->connection);
                fields << t->field;
            } else if (const auto* c = std::get_if<ChartItem>(&item.kind)) {
                connectionNames.insert(c->connection);
                fields << c->xField << c->yField << c->markField;
            }
        }
    });
    fields.removeDuplicates();
    const QList<quenzo::data::Value> kinds = {QStringLiteral("1"), quenzo::data::Decimal{12345, 2},
                                              QStringLiteral("um texto longo que quebra em várias linhas 0123456789012345678901234567890"),
                                              QDate(2009, 3, 15)};
    QList<QList<quenzo::data::Value>> rows;
    for (const auto& value : kinds) rows.append(QList<quenzo::data::Value>(fields.size(), value));
    MemorySource source(fields, rows);
    DataConnections data;
    for (const QString& name : connectionNames) data.add(name, source);

    checkReport(r, data);
    const FixedMeasurer measurer;
    const Document doc = Paginator(r, data, measurer).run();
    FUZZ_CHECK(!doc.pages.isEmpty(), "no page");
    for (const Page& p : doc.pages)
        for (const Primitive& primitive : p.primitives)
            std::visit([](const auto& q) {
                if constexpr (std::is_same_v<std::decay_t<decltype(q)>, LinePrimitive>)
                    FUZZ_CHECK(finite(q.from) && finite(q.to), "a line at no finite place");
                else if constexpr (std::is_same_v<std::decay_t<decltype(q)>, PolylinePrimitive>)
                    FUZZ_CHECK(std::all_of(q.points.begin(), q.points.end(), [](const QPointF& p) { return finite(p); }),
                               "a polyline at no finite place");
                else
                    FUZZ_CHECK(finite(q.rect), "a primitive at no finite place");
            }, primitive);
}

void checkDesign(const ReportDef& r) {
    FUZZ_CHECK(!r.name.trimmed().isEmpty(), "report without a name at line %d", r.line);
    const PageSetup& p = r.page;
    FUZZ_CHECK(std::isfinite(p.size.width()) && std::isfinite(p.size.height()) && p.size.width() >= 0 && p.size.height() >= 0,
               "page %gx%g", p.size.width(), p.size.height());
    for (const double m : {p.margins.left(), p.margins.top(), p.margins.right(), p.margins.bottom()})
        FUZZ_CHECK(std::isfinite(m) && m >= 0, "margin %g", m);
    forEachBand(r, checkBand);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Colours and images need the GUI types of Qt, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ReportSet set = LayoutReader::read(content, QStringLiteral("/nonexistent/layout.rav"));
        for (qsizetype i = 0; i < set.reports.size(); ++i) {
            checkDesign(set.reports[i]);
            page(set.reports[i]);
            for (qsizetype j = 0; j < i; ++j)
                FUZZ_CHECK(set.reports[i].name.compare(set.reports[j].name, Qt::CaseInsensitive) != 0, "two reports %s",
                           qPrintable(set.reports[i].name));
        }
    } catch (const LayoutError& e) {
        // XML breaks lines at LF, CR LF and a lone CR alike.
        const int lines = int(content.count('\n') + content.count('\r') - content.count("\r\n")) + 1;
        FUZZ_CHECK(e.line() >= 1 && e.line() <= lines, "error at line %d of %d lines: %s", e.line(), lines,
                   qPrintable(e.message()));
        FUZZ_CHECK(!e.description().isEmpty(), "error at line %d without a description", e.line());
    }
    return 0;
}
