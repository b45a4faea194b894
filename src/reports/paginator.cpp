/*
 * Turns a report definition and its data connections into a Document of pages. Each band is first
 * laid out into primitives with x on the page and y from the band's top, then copied onto the
 * current page at the running position; a band that passes the body's bottom starts a new page.
 * Pager carries the page state between these steps: the running y, whether the page has body
 * content yet, the open groups and the section whose column header repeats. Page numbers are
 * filled in only after the last page exists, because "{pages}" needs the final count. checkReport
 * rejects unknown connections and fields with the layout line, and the run dereferences sources
 * without checking them.
 */
#include "reports/paginator.h"

#include "reports/fieldformat.h"
#include "reports/layouterror.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quenzo::reports {

namespace {

// Tolerance in points for height comparisons, so a band that overshoots the body's bottom only by
// rounding still fits on the page.
constexpr double kEpsilon = 0.001;

QString quoted(const QString& s) { return u'"' + s + u'"'; }

// Names are compared ignoring case, so "Saldo" finds a field "SALDO".
bool hasField(DataSource& source, const QString& field) {
    const QStringList names = source.fieldNames();
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.compare(field, Qt::CaseInsensitive) == 0; });
}

// What a band stands for: the section's row it shows and the rows of the
// innermost group around it. Bands outside a section read every connection
// at its first row.
struct Context {
    // Null for bands outside a section; textOf then reads every connection at row 0.
    DataSource* source = nullptr;
    // -1 when the band shows no particular row; textOf falls back to row 0.
    int row = -1;
    // The inclusive rows of the innermost group. With -1 for both, rowsOf gives (-1, -1), and the
    // loops that stop at row < 0 cover no rows.
    int first = -1, last = -1;
};

// A band laid out: its height and its primitives, with x on the page and y
// from the band's top.
struct LaidBand {
    // The laid-out height, which is the definition's height plus whatever the band grew to fit
    // wrapped text.
    double height = 0;
    QList<Primitive> primitives;
};

// Both operands are brought to the larger scale before their units are added, e.g. 1.5 (15, scale
// 1) + 2.25 (225, scale 2) gives 150 + 225 = 375 at scale 2, that is 3.75.
data::Decimal add(const data::Decimal& a, const data::Decimal& b) {
    const int scale = std::max(a.scale, b.scale);
    return {a.withScale(scale).units + b.withScale(scale).units, scale};
}

class Pager {
public:
    Pager(const ReportDef& report, const DataConnections& data, const TextMeasurer& measurer,
          const std::function<void(int)>& onPage)
        : report_(report), data_(data), measurer_(measurer), onPage_(onPage) {}

    // The order matters: the first page must exist before the title is placed, sections run in
    // definition order, the last page's footer is drawn by finishPage, and numbers are filled only
    // once the page count is final.
    Document run() {
        doc_.title = report_.title;
        doc_.pageSize = report_.page.size;
        // The first section with a detail band is the one whose rows are also exported as the
        // document's table.
        const auto main = std::find_if(report_.sections.begin(), report_.sections.end(),
                                       [](const SectionDef& s) { return s.detail.has_value(); });
        tableSection_ = main != report_.sections.end() ? &*main : nullptr;
        // For example, a page 842 pt high with a 28.35 pt bottom margin and a 20 pt page footer
        // leaves body content ending at 793.65.
        bodyBottom_ = report_.page.size.height() - report_.page.margins.bottom() -
                      (report_.pageFooter ? report_.pageFooter->height : 0);
        startPage();
        if (report_.titleBand) place(layout(*report_.titleBand, {}), true);
        for (const SectionDef& s : report_.sections) runSection(s);
        if (report_.summary) place(layout(*report_.summary, {}), true);
        finishPage();
        fillPageNumbers();
        // doc_ is moved out, so a Pager serves one run only.
        return std::move(doc_);
    }

private:
    // Keeps the group's rows, so a repeated header and the closing footer read the same rows as
    // the first header.
    struct OpenGroup {
        const GroupDef* group;
        Context context;
    };
    // A band to place and, for a group header, the group it opens.
    struct Step {
        LaidBand band;
        std::optional<OpenGroup> opens;
    };

    // ---- Pages

    void startPage() {
        // The callback gets the 1-based number of the page just started.
        doc_.pages.append(Page{});
        if (onPage_) onPage_(int(doc_.pages.size()));
        // The page header is drawn with its full height as room, so it is never cut. It cannot
        // grow, because layout turns off can-grow for page headers.
        y_ = report_.page.margins.top();
        if (report_.pageHeader) {
            const LaidBand header = layout(*report_.pageHeader, {});
            drawBand(header, y_, header.height);
            y_ += report_.pageHeader->height;
        }
        // Cleared before the repeated headers, which are placed as non-content, so a page holding
        // only them still counts as empty.
        hasBody_ = false;
        // repeatSection_ is set only after a row is placed, so a page started by the first row's
        // own bands does not get a second column header.
        if (repeatSection_ && repeatSection_->columnHeader) place(layout(*repeatSection_->columnHeader, repeatContext_), false);
        // Groups were appended outermost first, so their headers repeat in nesting order.
        for (const OpenGroup& g : openGroups_)
            if (g.group->repeatHeader && g.group->header) place(layout(*g.group->header, g.context), false);
    }

    void finishPage() {
        if (!report_.pageFooter) return;
        const LaidBand footer = layout(*report_.pageFooter, {});
        // The footer is drawn at bodyBottom_, in exactly the height that was reserved for it.
        drawBand(footer, bodyBottom_, footer.height);
    }

    void newPage() {
        finishPage();
        startPage();
    }

    // For example, the pattern "Folha {page} de {pages}" on the second page of five becomes "Folha
    // 2 de 5".
    void fillPageNumbers() {
        const QString count = QString::number(doc_.pages.size());
        for (int i = 0; i < doc_.pages.size(); ++i)
            for (Primitive& p : doc_.pages[i].primitives)
                if (auto* t = std::get_if<TextPrimitive>(&p); t && !t->pattern.isEmpty())
                    t->text = QString(t->pattern).replace(QStringLiteral("{page}"), QString::number(i + 1)).replace(QStringLiteral("{pages}"), count);
    }

    // ---- Placing bands

    // Places a band at the current position, on a new page when it would pass
    // the body's bottom and this page already has body content. Repeated
    // headers are not content, so a band that does not fit under them is cut
    // instead of sent on to page after page.
    void place(const LaidBand& band, bool content) {
        // Without body content the band stays on this page and is cut, rather than moving it on to
        // page after page.
        if (y_ + band.height > bodyBottom_ + kEpsilon && hasBody_) newPage();
        // room can be negative when y_ already lies past the bottom. Clamping it at zero keeps y_
        // from moving further.
        const double room = bodyBottom_ - y_;
        drawBand(band, y_, room);
        // For example, with y_ at 780, a bottom at 793.65 and a 30 pt band on a page without body,
        // room is 13.65: the band is cut there and y_ becomes 793.65.
        y_ += std::min(band.height, std::max(room, 0.0));
        // Zero-height bands, such as a group that has no header, do not mark the page as having
        // body.
        if (content && band.height > 0) hasBody_ = true;
    }

    // Bands that belong together (a group header and its first detail row)
    // start a new page together when they do not fit on this one.
    void placeTogether(std::vector<Step>& steps) {
        // The combined height is tested once, so all the bands move together. Each place call
        // still tests its own band, so a run taller than a page can break partway.
        const double height =
            std::accumulate(steps.begin(), steps.end(), 0.0, [](double h, const Step& s) { return h + s.band.height; });
        if (y_ + height > bodyBottom_ + kEpsilon && hasBody_) newPage();
        for (Step& s : steps) {
            place(s.band, true);
            // A group is opened only after its header is placed, so a page break made for the
            // header itself does not repeat that header.
            if (s.opens) openGroups_.append(*s.opens);
        }
    }

    // Copies a band's primitives onto the page at `top`, leaving out what
    // lies below `room`.
    void drawBand(const LaidBand& band, double top, double room) {
        // Bands always go onto the last page, which is the one startPage appended.
        QList<Primitive>& out = doc_.pages.last().primitives;
        // Cutting applies only when the band is taller than the room left.
        const bool cut = band.height > room + kEpsilon;
        // Each primitive is a copy, so the laid band can be placed again unchanged, as repeated
        // headers are.
        for (Primitive p : band.primitives) {
            if (auto* t = std::get_if<TextPrimitive>(&p)) {
                // A text whose line would cross the room is dropped whole, never drawn as half a
                // line.
                if (cut && t->rect.bottom() > room + kEpsilon) continue;
                t->rect.translate(0, top);
            } else if (auto* r = std::get_if<RectPrimitive>(&p)) {
                // Boxes are clipped at the room rather than dropped.
                if (cut && r->rect.top() >= room) continue;
                if (cut) r->rect.setBottom(std::min(r->rect.bottom(), room));
                r->rect.translate(0, top);
            } else if (auto* l = std::get_if<LinePrimitive>(&p)) {
                // A line is dropped only when both ends lie below the room. Otherwise its ends are
                // clamped to the room.
                if (cut && std::min(l->from.y(), l->to.y()) > room + kEpsilon) continue;
                l->from.ry() = top + (cut ? std::min(l->from.y(), room) : l->from.y());
                l->to.ry() = top + (cut ? std::min(l->to.y(), room) : l->to.y());
            } else if (auto* i = std::get_if<ImagePrimitive>(&p)) {
                // Images and polylines, like texts, are dropped whole when they pass the room.
                if (cut && i->rect.bottom() > room + kEpsilon) continue;
                i->rect.translate(0, top);
            } else if (auto* pl = std::get_if<PolylinePrimitive>(&p)) {
                if (cut && pl->points.boundingRect().bottom() > room + kEpsilon) continue;
                pl->points.translate(0, top);
            }
            out.append(std::move(p));
        }
    }

    // ---- Sections and groups

    void runSection(const SectionDef& section) {
        // The source is used without a null check; it is checkReport that rejects an unknown
        // connection.
        DataSource* source = data_.find(section.connection);
        const int rows = source->rowCount();
        const Context base{source};
        const bool tabled = &section == tableSection_;
        if (tabled) doc_.table.columns = source->fieldNames();
        // With no rows, the column header and the no-data band are kept together, groups never
        // open, and the footer follows.
        if (rows == 0) {
            std::vector<Step> steps;
            if (section.columnHeader) steps.push_back({layout(*section.columnHeader, base), {}});
            if (section.noData) steps.push_back({layout(*section.noData, base), {}});
            placeTogether(steps);
            if (section.footer) place(layout(*section.footer, base), true);
            return;
        }

        const int levels = int(section.groups.size());
        // changed[r] is the outermost group level whose key changes at row r (see changedLevels).
        const std::vector<int> changed = changedLevels(section, *source, rows);
        // The last row of the group of `level` that starts at `first`.
        auto groupLast = [&](int level, int first) {
            int r = first + 1;
            while (r < rows && changed[size_t(r)] > level) ++r;
            return r - 1;
        };

        // Groups left by an earlier section were already closed by its closeGroups(0).
        openGroups_.clear();
        for (int r = 0; r < rows; ++r) {
            const int level = changed[size_t(r)];
            // Footers of the groups that end here are placed before this row's new headers.
            closeGroups(level);
            // A break is taken when any group that opens at this row asks for one. hasBody_
            // prevents an empty page at the start.
            const bool breakBefore = std::any_of(section.groups.begin() + level, section.groups.end(),
                                                 [](const GroupDef& g) { return g.breakBefore; });
            if (breakBefore && hasBody_) newPage();

            std::vector<Step> steps;
            Context row{source, r};
            // Only the first row carries the column header; later pages get it through
            // repeatSection_.
            if (r == 0 && section.columnHeader) steps.push_back({layout(*section.columnHeader, row), {}});
            for (int l = level; l < levels; ++l) {
                const GroupDef& g = section.groups[l];
                const Context group{source, r, r, groupLast(l, r)};
                // A group without a header still gets an empty step, so that it opens and its
                // footer and repeated header still work.
                steps.push_back({g.header ? layout(*g.header, group) : LaidBand{}, OpenGroup{&g, group}});
            }
            if (section.detail) steps.push_back({layout(*section.detail, row), {}});
            placeTogether(steps);
            if (tabled) doc_.table.rows.append(rowValues(*source, r));
            repeatSection_ = &section;
            // A new page repeats the column header with the row just placed as its context.
            repeatContext_ = row;
        }
        closeGroups(0);
        repeatSection_ = nullptr;
        // Groups are closed first, so their footers come before the section footer, which reads
        // the last row.
        if (section.footer) place(layout(*section.footer, Context{source, rows - 1}), true);
    }

    // Values follow the table's column order, which is the source's own field order.
    QList<data::Value> rowValues(DataSource& source, int row) const {
        QList<data::Value> values;
        for (const QString& field : doc_.table.columns) values.append(source.value(row, field));
        return values;
    }

    // For each row, the outermost group level whose key differs from the row
    // before (the number of levels when none does); 0 for the first row.
    // Keys are compared as values, so 1 and 1.0 of a decimal are one group.
    static std::vector<int> changedLevels(const SectionDef& section, DataSource& source, int rows) {
        const int levels = int(section.groups.size());
        std::vector<int> changed(size_t(rows), levels);
        // For example, with row keys (A,1), (A,1), (A,2), (B,2), the result is [0,2,1,0].
        if (rows > 0) changed[0] = 0;
        QList<data::Value> previous(levels);
        for (int r = 0; r < rows; ++r) {
            for (int l = 0; l < levels; ++l) {
                const data::Value key = source.value(r, section.groups[l].keyField);
                // The changed == levels test keeps the outermost changed level. previous is
                // updated at every level regardless, so later rows compare against this row.
                if (r > 0 && changed[size_t(r)] == levels && !(key == previous[l])) changed[size_t(r)] = l;
                previous[l] = key;
            }
        }
        return changed;
    }

    // Closes the open groups from the innermost out to `level`, each with its
    // footer over its own rows.
    void closeGroups(int level) {
        // Groups are popped innermost first. The footer's row is the group's last row, so its
        // fields show that row.
        while (openGroups_.size() > level) {
            const OpenGroup g = openGroups_.last();
            if (g.group->footer) {
                Context c = g.context;
                c.row = c.last;
                place(layout(*g.group->footer, c), true);
            }
            openGroups_.removeLast();
        }
    }

    // ---- Laying out one band

    // A text item's lines as they will be drawn.
    struct Lines {
        QStringList lines;
        double lineHeight = 0;
        FontStyle font;
    };

    // Every text item of the band broken into its lines, and how much the
    // band must grow to hold the tallest of them.
    std::vector<Lines> measureTexts(const BandDef& band, const Context& context, bool canGrow, double& growth) const {
        std::vector<Lines> texts(size_t(band.items.size()));
        growth = 0;
        for (int i = 0; i < band.items.size(); ++i) {
            const ItemDef& item = band.items[i];
            if (!item.isText()) continue;
            Lines& t = texts[size_t(i)];
            t.font = item.style.font;
            t.lineHeight = measurer_.lineHeight(t.font);
            // A page variable gets one empty line that fillPageNumbers fills later, so it never
            // makes a band grow.
            if (std::holds_alternative<PageVariable>(item.kind)) {
                t.lines = QStringList{QString()};
                continue;
            }
            const QString text = textOf(item, context);
            // An empty text gets no lines, so placeText draws nothing for it.
            if (text.isEmpty()) continue;
            // The font returned by shrinkFigures is the one that is wrapped, cut, stored and
            // drawn.
            t.font = shrinkFigures(text, item.rect.width(), t.font, measurer_);
            const FontStyle& font = t.font;
            if (item.style.wrap) {
                t.lines = wrapText(text, item.rect.width(), font, measurer_);
                if (!canGrow) {
                    // Without growth only the lines that fit are kept, but always at least one.
                    // For example, 20 pt at 9.2 pt per line keeps 2 lines.
                    const int fit = std::max(1, int(std::floor((item.rect.height() + kEpsilon) / t.lineHeight)));
                    t.lines = t.lines.mid(0, fit);
                }
            } else {
                QString oneLine = text;
                // CRLF is replaced first, so it becomes one space, not two.
                oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
                t.lines = QStringList{cutText(oneLine, item.rect.width(), font, measurer_)};
            }
            if (canGrow) growth = std::max(growth, t.lines.size() * t.lineHeight - item.rect.height());
        }
        return texts;
    }

    // A text item's lines in its box, aligned as its style says.
    static void placeText(const ItemDef& item, const Lines& t, const QRectF& r, bool canGrow, QList<Primitive>& out) {
        const double block = t.lines.size() * t.lineHeight;
        const double boxHeight = canGrow ? std::max(r.height(), block) : r.height();
        double top = r.top();
        // For example, a 20 pt box with a 9.2 pt block in the middle starts the block 5.4 pt down.
        if (item.style.valign == VAlign::Middle) top += (boxHeight - block) / 2;
        else if (item.style.valign == VAlign::Bottom) top += boxHeight - block;
        // The page pattern travels on the primitive so that fillPageNumbers can fill it once the
        // page count is known.
        const auto* page = std::get_if<PageVariable>(&item.kind);
        for (int l = 0; l < t.lines.size(); ++l)
            out.append(TextPrimitive{QRectF(r.left(), top + l * t.lineHeight, r.width(), t.lineHeight), t.lines[l], t.font,
                                     item.style.align, page ? page->pattern : QString()});
    }

    LaidBand layout(const BandDef& band, const Context& context) const {
        // Page headers and footers never grow, since their space is fixed when the page starts and
        // in bodyBottom_.
        const bool canGrow =
            band.canGrow && band.kind != BandDef::Kind::PageHeader && band.kind != BandDef::Kind::PageFooter;
        double growth = 0;
        const std::vector<Lines> texts = measureTexts(band, context, canGrow, growth);

        LaidBand out;
        out.height = band.height + growth;
        std::vector<int> order(size_t(band.items.size()));
        std::iota(order.begin(), order.end(), 0);
        // The sort is stable, so items with equal z keep their file order. Items later in the
        // order are drawn over earlier ones.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return band.items[a].z < band.items[b].z; });
        // Items are shifted by the left margin only; y stays band-relative until drawBand adds the
        // band's top.
        const double left = report_.page.margins.left();
        for (int i : order) {
            const ItemDef& item = band.items[i];
            const QRectF r = item.rect.translated(left, 0);
            if (item.isText()) {
                placeText(item, texts[size_t(i)], r, canGrow, out.primitives);
            } else if (const auto* box = std::get_if<BoxItem>(&item.kind)) {
                QRectF b = r;
                // A stretching box grows by the band's whole growth, so it still reaches the
                // band's bottom.
                if (box->stretch) b.setHeight(b.height() + growth);
                out.primitives.append(RectPrimitive{b, box->width, box->fill});
            } else if (const auto* line = std::get_if<LineItem>(&item.kind)) {
                // A stretching line keeps its ends on the band's bottom edge there.
                auto moved = [&](QPointF p) {
                    // For example, a line from y 0 to y 20 in a 20 pt band with 10 pt of growth
                    // ends at y 30. Its end at 0 stays.
                    if (line->stretch && p.y() >= band.height - kEpsilon) p.ry() += growth;
                    return p + QPointF(left, 0);
                };
                out.primitives.append(LinePrimitive{moved(line->from), moved(line->to), line->width});
            } else if (const auto* image = std::get_if<ImageItem>(&item.kind)) {
                out.primitives.append(ImagePrimitive{r, image->image});
            } else if (const auto* c = std::get_if<ChartItem>(&item.kind)) {
                out.primitives.append(chart(*c, r, item.style.font, context));
            }
        }
        return out;
    }

    // The rows a total or a chart of `scope` goes over.
    std::pair<int, int> rowsOf(DataSource& source, TotalItem::Scope scope, const Context& context) const {
        // Report scope covers every row of the connection, even inside a section.
        if (scope == TotalItem::Scope::Group) return {context.first, context.last};
        return {0, source.rowCount() - 1};
    }

    // A chart's point: where it is drawn and the values its labels print.
    struct Point {
        double x, y;
        data::Value xValue, yValue;
        bool marked;
    };

    // The chart's points from its rows: dates and numbers on x, numbers on
    // y; a row without both is left out.
    std::vector<Point> chartPoints(const ChartItem& c, const Context& context) const {
        DataSource* source = data_.find(c.connection);
        const auto [first, last] = rowsOf(*source, c.scope, context);
        std::vector<Point> points;
        // The row >= 0 guard turns group bounds of -1 into no rows.
        for (int row = first; row <= last && row >= 0; ++row) {
            const data::Value x = source->value(row, c.xField), y = source->value(row, c.yField);
            std::optional<double> xNumber;
            // Dates become Julian day numbers, so x spacing is proportional to days.
            if (x.type() == data::Value::Type::Date) xNumber = double(x.toDate().toJulianDay());
            else if (const auto n = numberOf(x)) xNumber = n->toDouble();
            const auto yNumber = numberOf(y);
            if (!xNumber || !yNumber) continue;
            // A row is marked when its mark field formats to a non-empty text.
            const bool marked = !c.markField.isEmpty() && !formatValue(source->value(row, c.markField), {}).isEmpty();
            points.push_back({*xNumber, yNumber->toDouble(), x, y, marked});
        }
        return points;
    }

    // A chart laid out in `r`: the least and greatest y in a gutter on the
    // left, level with where they are drawn, the first and last x in a line
    // below, the plot with its frame and zero line between them, then the
    // line and the marks over it.
    QList<Primitive> chart(const ChartItem& c, const QRectF& r, const FontStyle& font, const Context& context) const {
        const std::vector<Point> points = chartPoints(c, context);
        QList<Primitive> out;
        const double lineHeight = measurer_.lineHeight(font);
        const auto byY = [](const Point& a, const Point& b) { return a.y < b.y; };
        const auto byX = [](const Point& a, const Point& b) { return a.x < b.x; };
        const data::Value zero = data::Decimal{0, 0};
        const Point* least = points.empty() ? nullptr : &*std::min_element(points.begin(), points.end(), byY);
        const Point* greatest = points.empty() ? nullptr : &*std::max_element(points.begin(), points.end(), byY);
        // low and high always include zero, so the zero line lies within the plot. For example, ys
        // from 5 to 40 give low 0 and high 40, with "0" as the low label.
        const double low = std::min(0.0, least ? least->y : 0.0);
        const double high = std::max(0.0, greatest ? greatest->y : 0.0);
        const QString lowText = formatValue(least && least->y < 0 ? least->yValue : zero, c.yFormat);
        const QString highText = formatValue(greatest && greatest->y > 0 ? greatest->yValue : zero, c.yFormat);
        // The gutter is the wider label plus 3 pt; labels are drawn in gutter − 3, leaving the
        // gap.
        const double gutter = std::max(measurer_.width(lowText, font), measurer_.width(highText, font)) + 3;
        // Half a line is left above the plot for the top label, which is centred on its y, and a
        // line below for the x labels.
        const QRectF plot(r.left() + gutter, r.top() + lineHeight / 2, std::max(r.width() - gutter, 0.0),
                          std::max(r.height() - 1.5 * lineHeight, 0.0));
        const double xLow = points.empty() ? 0 : std::min_element(points.begin(), points.end(), byX)->x;
        const double xHigh = points.empty() ? 0 : std::max_element(points.begin(), points.end(), byX)->x;
        // The line and its marks keep clear of the frame, where they could
        // not be told from it.
        const double insetX = std::min(4.0, plot.width() / 4), insetY = std::min(4.0, plot.height() / 4);
        const QRectF inner = plot.adjusted(insetX, insetY, -insetX, -insetY);
        const auto place = [&](double x, double y) {
            // A single x value lands in the middle. When high equals low (all values zero),
            // everything lands on the bottom. For example, inner left 50 and width 100 with x from
            // 0 to 10 place x 5 at 100.
            const double across = xHigh > xLow ? (x - xLow) / (xHigh - xLow) : 0.5;
            const double up = high > low ? (y - low) / (high - low) : 0;
            return QPointF(inner.left() + across * inner.width(), inner.bottom() - up * inner.height());
        };

        out.append(RectPrimitive{plot, 0.5, {}});
        const double zeroY = place(xLow, 0).y();
        out.append(PolylinePrimitive{QPolygonF{{plot.left(), zeroY}, {plot.right(), zeroY}}, 0.5, QColor(0x80, 0x80, 0x80)});
        const auto label = [&](const QString& text, double x, double y, double width, HAlign align) {
            out.append(TextPrimitive{QRectF(x, y - lineHeight / 2, width, lineHeight), text, font, align, {}});
        };
        label(highText, r.left(), place(xLow, high).y(), gutter - 3, HAlign::Right);
        label(lowText, r.left(), place(xLow, low).y(), gutter - 3, HAlign::Right);
        // A zero label is added only when zero lies strictly between the low and high labels.
        if (low < 0 && high > 0) label(formatValue(zero, c.yFormat), r.left(), zeroY, gutter - 3, HAlign::Right);
        if (points.empty()) return out;

        const Point& firstX = *std::min_element(points.begin(), points.end(), byX);
        const Point& lastX = *std::max_element(points.begin(), points.end(), byX);
        const double below = plot.bottom() + lineHeight;
        label(formatValue(firstX.xValue, c.xFormat), plot.left(), below, plot.width() / 2, HAlign::Left);
        // The last x label is added only when it differs from the first, which would otherwise
        // print twice.
        if (xHigh > xLow) label(formatValue(lastX.xValue, c.xFormat), plot.center().x(), below, plot.width() / 2, HAlign::Right);

        QPolygonF line;
        for (size_t i = 0; i < points.size(); ++i) {
            // Points are taken in row order. A step adds a corner at the new x and the old y, so
            // the line runs across and then up or down.
            if (c.steps && i > 0) line << place(points[i].x, points[i - 1].y);
            line << place(points[i].x, points[i].y);
        }
        out.append(PolylinePrimitive{line, c.width, c.color});
        // Marks are three line widths wide, but never under 3 pt.
        const double mark = std::max(c.width * 3, 3.0);
        for (const Point& p : points)
            if (p.marked) out.append(RectPrimitive{QRectF(place(p.x, p.y) - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)), 0, c.markColor});
        return out;
    }

    QString textOf(const ItemDef& item, const Context& context) const {
        if (const auto* s = std::get_if<StaticText>(&item.kind)) return s->text;
        if (const auto* f = std::get_if<FieldItem>(&item.kind)) {
            DataSource* source = data_.find(f->connection);
            // A field reads the band's row only when it names the band's connection; every other
            // field reads row 0.
            const int row = source == context.source && context.row >= 0 ? context.row : 0;
            return formatValue(source->value(row, f->field), f->format);
        }
        if (const auto* t = std::get_if<TotalItem>(&item.kind)) return formatValue(total(*t, context), t->format);
        return {};
    }

    data::Value total(const TotalItem& t, const Context& context) const {
        DataSource* source = data_.find(t.connection);
        const auto [first, last] = rowsOf(*source, t.scope, context);
        qint64 count = 0;
        std::optional<data::Decimal> sum, min, max;
        for (int r = first; r <= last && r >= 0; ++r) {
            // With no field a total counts rows.
            if (t.field.isEmpty()) {
                ++count;
                continue;
            }
            const data::Value v = source->value(r, t.field);
            // Null values are skipped. Non-null values that are not numbers still raise count,
            // which Average then divides by.
            if (v.isNull()) continue;
            ++count;
            const auto n = numberOf(v);
            if (!n) continue;
            sum = add(sum.value_or(data::Decimal{}), *n);
            // Min and max compare as doubles but keep the Decimal, so its scale survives for
            // formatting.
            if (!min || n->toDouble() < min->toDouble()) min = n;
            if (!max || n->toDouble() > max->toDouble()) max = n;
        }
        switch (t.function) {
        case TotalItem::Function::Count: return count;
        // Sum over no numbers is the default Decimal; Min, Max and Average are null values then.
        case TotalItem::Function::Sum: return sum.value_or(data::Decimal{});
        case TotalItem::Function::Min: return min ? data::Value(*min) : data::Value();
        case TotalItem::Function::Max: return max ? data::Value(*max) : data::Value();
        case TotalItem::Function::Average: return sum && count ? data::Value(sum->toDouble() / double(count)) : data::Value();
        }
        return {};
    }

    const ReportDef& report_;
    const DataConnections& data_;
    const TextMeasurer& measurer_;
    // Held by reference, so the callback must outlive the Pager. Paginator::run passes its own
    // member.
    const std::function<void(int)>& onPage_;

    Document doc_;
    double y_ = 0;
    double bodyBottom_ = 0;
    bool hasBody_ = false;
    // The section whose rows go into the document's table.
    const SectionDef* tableSection_ = nullptr;
    // What a new page repeats: the column header of the section whose rows
    // are running, and the open groups.
    const SectionDef* repeatSection_ = nullptr;
    Context repeatContext_;
    QList<OpenGroup> openGroups_;
};

// Group-scoped totals and charts must use their section's connection, because group rows are
// indexes into it. Outside sections there is no section to check against. Empty field names, such
// as a count without a field or a chart without marks, are not checked.
void checkItems(const ReportDef& report, const BandDef& band, const DataConnections& data, const SectionDef* section) {
    for (const ItemDef& item : band.items) {
        QString connection;
        QStringList fields;
        std::optional<TotalItem::Scope> scope;
        QString what;
        if (const auto* f = std::get_if<FieldItem>(&item.kind)) connection = f->connection, fields = {f->field};
        else if (const auto* t = std::get_if<TotalItem>(&item.kind))
            connection = t->connection, fields = {t->field}, scope = t->scope, what = QStringLiteral("total");
        else if (const auto* c = std::get_if<ChartItem>(&item.kind))
            connection = c->connection, fields = {c->xField, c->yField, c->markField}, scope = c->scope, what = QStringLiteral("gráfico");
        else continue;
        if (scope == TotalItem::Scope::Group && section && connection.compare(section->connection, Qt::CaseInsensitive) != 0)
            throw LayoutError(report.file, item.line,
                              QStringLiteral("%1 de grupo sobre a conexão %2, que não é a da seção").arg(what, quoted(connection)));
        DataSource* source = data.find(connection);
        if (!source) throw LayoutError(report.file, item.line, QStringLiteral("conexão de dados desconhecida %1").arg(quoted(connection)));
        for (const QString& field : fields)
            if (!field.isEmpty() && !hasField(*source, field))
                throw LayoutError(report.file, item.line,
                                  QStringLiteral("campo %1 desconhecido na conexão %2").arg(quoted(field), quoted(connection)));
    }
}

}  // namespace

void checkReport(const ReportDef& report, const DataConnections& data) {
    // Bands outside sections are checked with no section, so group scope is not tested for them.
    for (const auto* band : {&report.pageHeader, &report.titleBand, &report.summary, &report.pageFooter})
        if (*band) checkItems(report, **band, data, nullptr);
    for (const SectionDef& s : report.sections) {
        DataSource* source = data.find(s.connection);
        if (!source) throw LayoutError(report.file, s.line, QStringLiteral("conexão de dados desconhecida %1").arg(quoted(s.connection)));
        for (const GroupDef& g : s.groups) {
            // Group keys must exist, since changedLevels reads them from every row.
            if (!hasField(*source, g.keyField))
                throw LayoutError(report.file, g.line,
                                  QStringLiteral("campo %1 desconhecido na conexão %2").arg(quoted(g.keyField), quoted(s.connection)));
            for (const auto* band : {&g.header, &g.footer})
                if (*band) checkItems(report, **band, data, &s);
        }
        for (const auto* band : {&s.columnHeader, &s.detail, &s.noData, &s.footer})
            if (*band) checkItems(report, **band, data, &s);
    }
}

// A fresh Pager is made on each call, which lets run be const and repeatable.
Document Paginator::run() const { return Pager(report_, data_, measurer_, onPageStarted).run(); }

}  // namespace quenzo::reports
