#pragma once

#include "data/value.h"
#include "reports/reportdef.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <variant>

namespace quenzo::reports {

// One line of text in its box, drawn with its alignment; never wrapped again.
struct TextPrimitive {
    QRectF rect;
    QString text;
    FontStyle font;
    HAlign align = HAlign::Left;
    // Page number and count: "{page}" and "{pages}" are put into `text` once
    // paging is done.
    QString pattern;
};

struct LinePrimitive {
    QPointF from, to;
    double width = 0.5;
};

struct RectPrimitive {
    QRectF rect;
    double width = 0.5;  // 0: no border
    QColor fill;         // invalid: not filled
};

struct ImagePrimitive {
    QRectF rect;
    QImage image;
};

// Connected line segments through its points, in a colour.
struct PolylinePrimitive {
    QPolygonF points;
    double width = 0.5;
    QColor color = Qt::black;
};

using Primitive = std::variant<TextPrimitive, LinePrimitive, RectPrimitive, ImagePrimitive, PolylinePrimitive>;

struct Page {
    QList<Primitive> primitives;  // in drawing order
};

// The rows behind a report, for a spreadsheet: the fields of the data
// connection its main section pages (the first section with a detail band,
// the one that shows a line per row) and the values of each of its rows, in
// the order they were paged. Empty, without columns, for a report without
// sections, such as a cover.
struct DataTable {
    QStringList columns;
    QList<QList<data::Value>> rows;  // one value per column
    bool operator==(const DataTable&) const = default;
};

// What a document's PDF file says about itself, beyond its pages: given by
// whoever runs the report, since only the routine knows the store and the
// period it is about.
struct DocumentInfo {
    QString title;  // the layout's title when empty
    QString subject;
    QString keywords;
    QString author;
    bool operator==(const DocumentInfo&) const = default;
};

// The paged report, in points: what every output draws. Built by the pager,
// read-only afterwards.
struct Document {
    QString title;  // the layout's
    QSizeF pageSize;
    QList<Page> pages;
    DataTable table;
    DocumentInfo info;
};

// The document as text, one primitive a line with its rectangle rounded to
// 0.1 point: for checked-in references and for reading in a review.
QString dumpDocument(const Document& document);

}  // namespace quenzo::reports
