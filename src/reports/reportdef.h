#pragma once

// The design of a report as a layout file describes it: plain data, no
// behaviour. Measures are in points (1/72 inch); positions of items are
// relative to the top left corner of their band, and bands to the left
// margin of the page.

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>

namespace quenzo::reports {

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 8.0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontStyle&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// How a text item lays out its text in its box.
struct TextStyle {
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    // Wrapping text breaks at blanks into as many lines as it needs (growing
    // its band when the band may grow); otherwise the text is cut at the
    // right edge of the box.
    bool wrap = false;
};

struct StaticText {
    QString text;
};

// A column of a data connection, written with a format (see fieldformat.h).
struct FieldItem {
    QString connection;
    QString field;
    QString format;
};

// A value computed over rows of a data connection: over the rows of the
// innermost group around the band, or over every row of the connection.
struct TotalItem {
    enum class Function { Sum, Count, Min, Max, Average };
    enum class Scope { Group, Report };
    QString connection;
    QString field;
    QString format;
    Function function = Function::Sum;
    Scope scope = Scope::Report;
};

// Page number and page count: "{page}" and "{pages}" in a pattern.
struct PageVariable {
    QString pattern;
};

struct LineItem {
    QPointF from, to;
    double width = 0.5;
    // Stretches with the band when the band grows (cell borders of a table row).
    bool stretch = false;
};

struct BoxItem {
    double width = 0.5;  // 0: no border
    QColor fill;         // invalid: no fill
    bool stretch = false;
};

struct ImageItem {
    QImage image;  // read with the layout, from beside the layout file
};

// A chart of a value over rows of a data connection, like a total over the
// rows of the innermost group around the band or over every row: a line
// through the points (x, y) in row order, the rows whose mark field holds
// something marked on it, the least and greatest y beside the vertical axis
// and the first and last x under the horizontal one. The vertical axis
// always takes in zero, drawn across, so that what goes below it shows at a
// glance. Dates on x are placed by their day; rows whose x or y is no
// number or date are left out.
struct ChartItem {
    QString connection;
    QString xField, yField;
    QString markField;  // empty: no marks
    QString xFormat, yFormat;
    // A value that holds until the next row (a running balance) is drawn in
    // steps: level to the next row's x, then up or down to its y.
    bool steps = false;
    double width = 1.0;
    QColor color{0x1f, 0x4e, 0x79};
    QColor markColor{0xc0, 0x00, 0x00};
    TotalItem::Scope scope = TotalItem::Scope::Report;
};

struct ItemDef {
    using Kind = std::variant<StaticText, FieldItem, TotalItem, PageVariable, LineItem, BoxItem, ImageItem, ChartItem>;
    Kind kind;
    QRectF rect;  // lines keep their two points in LineItem
    TextStyle style;
    int z = 0;
    int line = 0;  // in the layout file, for errors

    bool isText() const { return std::holds_alternative<StaticText>(kind) || std::holds_alternative<FieldItem>(kind) ||
                                 std::holds_alternative<TotalItem>(kind) || std::holds_alternative<PageVariable>(kind); }
};

struct BandDef {
    enum class Kind { PageHeader, Title, ColumnHeader, GroupHeader, GroupFooter, Detail, NoData, SectionFooter, Summary,
                      PageFooter };
    Kind kind = Kind::Detail;
    double height = 0;
    bool canGrow = true;
    QList<ItemDef> items;
    int line = 0;
};

struct GroupDef {
    QString keyField;
    std::optional<BandDef> header, footer;
    // The header is drawn again at the top of every page the group runs onto.
    bool repeatHeader = false;
    // Each group starts on a page of its own.
    bool breakBefore = false;
    int line = 0;
};

// Rows of one data connection: a column header (drawn at the start and again
// on every page the rows run onto), groups from the outermost in, the detail
// band once per row, a band for when there is no row, and a closing band.
struct SectionDef {
    QString connection;
    std::optional<BandDef> columnHeader;
    QList<GroupDef> groups;
    std::optional<BandDef> detail, noData, footer;
    int line = 0;
};

struct PageSetup {
    QSizeF size{595.28, 841.89};  // A4 portrait
    QMarginsF margins{28.35, 28.35, 28.35, 28.35};
};

struct ReportDef {
    QString name;
    QString title;  // the document's title; the name when the layout gives none
    QString file;   // the layout file it was read from
    PageSetup page;
    std::optional<BandDef> pageHeader, titleBand, summary, pageFooter;
    QList<SectionDef> sections;
    int line = 0;
};

// Every report of one layout file.
struct ReportSet {
    QString file;
    QList<ReportDef> reports;

    // The report of that name, ignoring letter case; null when there is none.
    const ReportDef* find(const QString& name) const {
        for (const ReportDef& r : reports)
            if (r.name.compare(name, Qt::CaseInsensitive) == 0) return &r;
        return nullptr;
    }
};

}  // namespace quenzo::reports
