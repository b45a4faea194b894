#include "fixedmeasurer.h"
#include "reports/layoutreader.h"
#include "reports/paginator.h"

#include <QTest>

using namespace quenzo::reports;
using quenzo::data::Decimal;
using quenzo::data::Value;

Q_DECLARE_METATYPE(quenzo::data::Value)

namespace {

// A 200 x 200 page with 10 pt margins, a page header "PH" and a page footer
// "PF{page}/{pages}" of 20 pt each: the body runs from y 30 to 170, 140 pt,
// which holds 14 bands of 10 pt.
ReportSet layout(const QString& bands) {
    const QString xml = QStringLiteral(R"(<layouts><report name="R"><page width="200" height="200" margins="10"/>
<page-header height="20"><text x="0" y="0" w="100" h="10">PH</text></page-header>
%1
<page-footer height="20"><page-number x="0" y="0" w="100" h="10" pattern="PF{page}/{pages}"/></page-footer>
</report></layouts>)")
                            .arg(bands);
    return LayoutReader::read(xml.toUtf8(), QStringLiteral("test.rav"));
}

// Rows from a compact description: "A:3 B.x:2" is three rows of group A and
// two of group B with inner key x; N numbers the rows D1, D2, ...
MemorySource rows(const QString& description) {
    QList<QList<Value>> out;
    for (const QString& token : description.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList keyCount = token.split(u':');
        const QStringList keys = keyCount[0].split(u'.');
        for (int i = 0; i < keyCount[1].toInt(); ++i)
            out.append({QStringLiteral("D%1").arg(out.size() + 1), keys[0], keys.value(1)});
    }
    return MemorySource({QStringLiteral("N"), QStringLiteral("G"), QStringLiteral("K")}, out);
}

// Each page as its lines of text, top to bottom ("PH", "CH", "D1"...), the
// texts of one line run together, consecutive detail lines shortened to
// "D1-D13"; pages separated by " | ".
QString plan(const Document& document) {
    QStringList pages;
    for (const Page& page : document.pages) {
        QStringList lines;
        double lastTop = -1;
        for (const Primitive& p : page.primitives) {
            const auto* t = std::get_if<TextPrimitive>(&p);
            if (!t) continue;
            if (!lines.isEmpty() && qFuzzyCompare(t->rect.top() + 1, lastTop + 1)) lines.last() += t->text;
            else lines << t->text;
            lastTop = t->rect.top();
        }
        QStringList compact;
        for (const QString& line : lines) {
            static const QRegularExpression detail(QStringLiteral("^D(\\d+)$"));
            const auto m = detail.match(line);
            const auto previous = compact.isEmpty() ? QRegularExpressionMatch()
                                                    : QRegularExpression(QStringLiteral("^D(\\d+)(?:-D(\\d+))?$")).match(compact.last());
            if (m.hasMatch() && previous.hasMatch()) {
                const int last = (previous.captured(2).isEmpty() ? previous.captured(1) : previous.captured(2)).toInt();
                if (m.captured(1).toInt() == last + 1) {
                    compact.last() = QStringLiteral("D%1-D%2").arg(previous.captured(1), m.captured(1));
                    continue;
                }
            }
            compact << line;
        }
        pages << compact.join(u' ');
    }
    return pages.join(QStringLiteral(" | "));
}

Document paginate(const ReportSet& set, DataSource& source) {
    DataConnections data;
    data.add(QStringLiteral("rvdsTeste"), source);
    checkReport(set.reports.first(), data);
    const quenzo::test::FixedMeasurer measurer;
    return Paginator(set.reports.first(), data, measurer).run();
}

const QString kColumnHeader = QStringLiteral(R"(<column-header height="10"><text x="0" y="0" w="100" h="10">CH</text></column-header>)");
const QString kDetail = QStringLiteral(R"(<detail height="10"><field x="0" y="0" w="100" h="10" name="N"/></detail>)");

QString group(const QString& attributes, const QString& prefix = QStringLiteral("H"), const QString& key = QStringLiteral("G")) {
    return QStringLiteral(R"(<group key="%2" %1><header height="10"><text x="0" y="0" w="10" h="10">%3</text><field x="10" y="0" w="10" h="10" name="%2"/></header></group>)")
        .arg(attributes, key, prefix);
}

QString groupWithFooter(const QString& key, const QString& headerPrefix, const QString& footerPrefix,
                        const QString& attributes = {}) {
    return QStringLiteral(R"(<group key="%1" %4><header height="10"><text x="0" y="0" w="10" h="10">%2</text><field x="10" y="0" w="10" h="10" name="%1"/></header>
<footer height="10"><text x="0" y="0" w="10" h="10">%3</text><field x="10" y="0" w="10" h="10" name="%1"/><total x="20" y="0" w="20" h="10" function="count"/></footer></group>)")
        .arg(key, headerPrefix, footerPrefix, attributes);
}

QString section(const QString& content) { return QStringLiteral(R"(<section connection="rvdsTeste">%1</section>)").arg(content); }

// Layouts, rows and the pages they must give.
struct PagingCase {
    const char* name;
    QString bands;
    QString date;
    QString expected;
};

QString summary(const QString& text) {
    return QStringLiteral(R"(<summary height="10"><text x="0" y="0" w="100" h="10">%1</text></summary>)").arg(text);
}

QList<PagingCase> pagingCases() {
    const QString repeat = QStringLiteral(R"(repeat-header="true")");
    return {
        {"a row that would cross the page footer starts the next page, under the column header again",
         section(kColumnHeader + kDetail), "A:30", "PH CH D1-D13 PF1/3 | PH CH D14-D26 PF2/3 | PH CH D27-D30 PF3/3"},
        {"the title only on the first page",
         QStringLiteral(R"(<title height="10"><text x="0" y="0" w="100" h="10">TIT</text></title>)") + section(kColumnHeader + kDetail),
         "A:14", "PH TIT CH D1-D12 PF1/2 | PH CH D13-D14 PF2/2"},
        {"an empty connection: column header, no-data band, section footer, summary",
         section(kColumnHeader + kDetail + R"(<no-data height="10"><text x="0" y="0" w="100" h="10">NADA</text></no-data>)" +
                 R"(<footer height="10"><text x="0" y="0" w="100" h="10">FIM</text></footer>)") +
             summary("SUM"),
         "", "PH CH NADA FIM SUM PF1/1"},
        {"a group footer closes before the next group header", section(groupWithFooter("G", "H", "F") + kDetail), "A:3 B:2",
         "PH HA D1-D3 FA3 HB D4-D5 FB2 PF1/1"},
        {"nested groups: a change outside closes and reopens the inner group",
         section(groupWithFooter("G", "O", "o") + groupWithFooter("K", "I", "i") + kDetail), "A.x:2 A.y:1 B.y:1",
         "PH OA Ix D1-D2 ix2 Iy D3 iy1 oA3 OB Iy D4 iy1 oB1 PF1/1"},
        {"a group header that fits without its first row goes with it to the next page",
         section(kColumnHeader + group({}) + kDetail), "A:11 B:2", "PH CH HA D1-D11 PF1/2 | PH CH HB D12-D13 PF2/2"},
        {"a group header marked to repeat is drawn again on the next page", section(kColumnHeader + group(repeat) + kDetail),
         "A:20", "PH CH HA D1-D12 PF1/2 | PH CH HA D13-D20 PF2/2"},
        {"a group header not marked to repeat is not", section(kColumnHeader + group({}) + kDetail), "A:20",
         "PH CH HA D1-D12 PF1/2 | PH CH D13-D20 PF2/2"},
        {"a group footer on the next page under its repeated header",
         section(kColumnHeader + groupWithFooter("G", "H", "F", repeat) + kDetail), "A:12",
         "PH CH HA D1-D12 PF1/2 | PH CH HA FA12 PF2/2"},
        {"a group that breaks before starts a page of its own",
         section(kColumnHeader + group(QStringLiteral(R"(break-before="true")")) + kDetail), "A:2 B:2",
         "PH CH HA D1-D2 PF1/2 | PH CH HB D3-D4 PF2/2"},
        {"a summary that does not fit goes to a page without the column header", section(kColumnHeader + kDetail) + summary("SUM"),
         "A:13", "PH CH D1-D13 PF1/2 | PH SUM PF2/2"},
        {"a band taller than a page is cut once, not sent on forever",
         section(R"(<detail height="300"><field x="0" y="0" w="100" h="10" name="N"/><text x="0" y="250" w="100" h="10">LOST</text></detail>)"),
         "A:2", "PH D1 PF1/2 | PH D2 PF2/2"},
        {"sections one after the other; the second's header is not repeated for the first",
         section(kColumnHeader + kDetail) +
             section(R"(<column-header height="10"><text x="0" y="0" w="100" h="10">OBS</text></column-header>)" + kDetail),
         "A:14", "PH CH D1-D13 PF1/3 | PH CH D14 OBS D1-D11 PF2/3 | PH OBS D12-D14 PF3/3"},
    };
}

const QString kDecimalGroups =
    section(R"(<group key="G"><header height="10"><field x="0" y="0" w="50" h="10" name="G" format="0.0"/></header></group>)" + kDetail);

QString wrappingDetail(const QString& wrap, const QString& canGrow) {
    return section(QStringLiteral(R"(<detail height="10" can-grow="%2"><box x="0" y="0" w="30" h="10" stretch="true"/>
                                     <field x="0" y="0" w="20" h="10" name="T" valign="top" wrap="%1"/></detail>)")
                       .arg(wrap, canGrow));
}

const QString kTotals = section(R"(<group key="G"><footer height="10">
                                     <field x="0" y="0" w="10" h="10" name="G"/>
                                     <total x="10" y="0" w="40" h="10" field="Q" format="0.00"/>
                                     <total x="50" y="0" w="40" h="10" field="Q" function="count"/>
                                     <total x="90" y="0" w="40" h="10" field="Q" function="max" format="0.0"/>
                                   </footer></group>)") +
                        R"(<summary height="10">
                             <total x="0" y="0" w="40" h="10" connection="rvdsTeste" field="Q" format="#,##0.000"/>
                             <total x="50" y="0" w="40" h="10" connection="rvdsTeste" function="count"/></summary>)";

// A chart of Y over X with the rows where M holds something marked, in a
// group header of 60 pt: at y 30 the first group's, at y 90 the second's.
QString chartLayout(const QString& attributes) {
    return section(QStringLiteral(R"(<group key="G"><header height="60">
                                       <chart x="0" y="0" w="100" h="50" x-field="X" y-field="Y" mark-field="M" size="8" %1/>
                                     </header></group>)")
                       .arg(attributes));
}

// The page's primitives as dumpDocument writes them, but the page header and footer.
QStringList body(const Document& document) {
    QStringList lines = dumpDocument(document).split(u'\n', Qt::SkipEmptyParts).mid(2);
    lines.removeIf([](const QString& l) { return l.endsWith(QStringLiteral("[PH]")) || l.endsWith(QStringLiteral("[PF1/1]")); });
    return lines;
}

}  // namespace

class TstPaginator : public QObject {
    Q_OBJECT

private slots:
    void paging_data() {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");

        for (const PagingCase& c : pagingCases()) QTest::newRow(c.name) << c.bands << c.date << c.expected;
    }

    void paging() {
        QFETCH(QString, bands);
        QFETCH(QString, data);
        QFETCH(QString, expected);
        MemorySource source = rows(data);
        QCOMPARE(plan(paginate(layout(bands), source)), expected);
    }

    // Group keys are compared as values: 1.5 stored with one or two decimals
    // is one group.
    void groupKeysAreComparedAsValues() {
        MemorySource source({QStringLiteral("N"), QStringLiteral("G")},
                            {{"D1", Decimal{15, 1}}, {"D2", Decimal{150, 2}}, {"D3", Decimal{2, 0}}});
        const auto document = paginate(layout(kDecimalGroups), source);
        QCOMPARE(plan(document), QStringLiteral("PH 1,5 D1-D2 2,0 D3 PF1/1"));
    }

    // A text wider than its box: wrapped into lines at blanks (a word longer
    // than the box at the last character that fits) or cut at the box's
    // edge; a figure is drawn smaller instead. A growing band grows with its tallest text, and its stretching
    // borders with it; a fixed band keeps the lines that fit.
    void textWiderThanItsBox_data() {
        QTest::addColumn<QString>("wrap");
        QTest::addColumn<QString>("canGrow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("bandHeight");
        QTest::addColumn<double>("size");

        // Size 8: 4 pt a character, lines of 10 pt; the box is 20 x 10, five characters.
        QTest::newRow("fits") << "false" << "true" << "ABCDE" << QStringList{"ABCDE"} << 10.0 << 8.0;
        QTest::newRow("cut") << "false" << "true" << "ABCDEFGH" << QStringList{"ABCDE"} << 10.0 << 8.0;
        QTest::newRow("cut before a blank") << "false" << "true" << "ABCD EFG" << QStringList{"ABCD"} << 10.0 << 8.0;
        QTest::newRow("wrapped, band grows") << "true" << "true" << "ABCDE FGHIJ KL" << QStringList{"ABCDE", "FGHIJ", "KL"} << 30.0 << 8.0;
        QTest::newRow("long word broken") << "true" << "true" << "ABCDEFGHIJKL" << QStringList{"ABCDE", "FGHIJ", "KL"} << 30.0 << 8.0;
        QTest::newRow("line breaks kept") << "true" << "true" << "AB\r\nCD" << QStringList{"AB", "CD"} << 20.0 << 8.0;
        QTest::newRow("wrapped in a fixed band") << "true" << "false" << "ABCDE FGHIJ KL" << QStringList{"ABCDE"} << 10.0 << 8.0;
        // A figure that loses digits is a wrong figure: it gets a smaller font instead.
        QTest::newRow("a number shrinks, not cut") << "false" << "true" << "-1234,50" << QStringList{"-1234,50"} << 10.0 << 5.0;
        QTest::newRow("nor wrapped") << "true" << "true" << "12.345/6" << QStringList{"12.345/6"} << 10.0 << 5.0;
        QTest::newRow("down to half its size") << "false" << "true" << "1234567890123" << QStringList{"1234567890"} << 10.0 << 4.0;
    }

    void textWiderThanItsBox() {
        QFETCH(QString, wrap);
        QFETCH(QString, canGrow);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(double, bandHeight);
        QFETCH(double, size);
        MemorySource source({QStringLiteral("T")}, {{text}, {QStringLiteral("NEXT")}});
        const auto document = paginate(layout(wrappingDetail(wrap, canGrow)), source);
        QStringList got;
        double nextTop = -1, boxHeight = -1, gotSize = -1;
        for (const Primitive& p : document.pages[0].primitives) {
            if (const auto* t = std::get_if<TextPrimitive>(&p); t && t->rect.top() >= 30 && t->text != u"PF1/1") {
                if (t->text == u"NEXT") nextTop = t->rect.top();
                else got << t->text;
                if (gotSize < 0) gotSize = t->font.size;
            }
            if (const auto* r = std::get_if<RectPrimitive>(&p); r && boxHeight < 0) boxHeight = r->rect.height();
        }
        QCOMPARE(got, lines);
        QCOMPARE(nextTop, 30 + bandHeight);
        QCOMPARE(boxHeight, bandHeight);
        QCOMPARE(gotSize, size);
    }

    // Charts over the rows of their group, laid out by hand with characters
    // of 4 pt and lines of 10 pt: the least and greatest y right-aligned,
    // level with their place, in a gutter 3 pt wider than the wider of them, the plot from half a line
    // under the band's top to a line and a half above its bottom, the first
    // and last x under it; zero always on the vertical axis, drawn across.
    void charts_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QList<QList<Value>>>("rows");  // G, X, Y, M
        QTest::addColumn<QStringList>("expected");

        // Gutter 7: the plot's frame is 17..110 across, 35..70 down, and its
        // points 4 pt inside it: x 1..4 on 21..106, y 0..4 on 66..39. The
        // second group's one point, all below zero, stands in the middle of
        // its plot (gutter 11: 25..106 across, 126..99 down).
        QTest::newRow("in steps, a count marked; each group its own rows")
            << R"(steps="true" format="0")"
            << QList<QList<Value>>{{"A", 1, 2, Value()}, {"A", 2, 4, "C"}, {"A", 4, 0, ""}, {"B", 3, -2, Value()}}
            << QStringList{"  rect 17.0 35.0 93.0 35.0 w0.5",
                           "  polyline w0.5 #808080 17.0,66.0 110.0,66.0",
                           "  text 10.0 34.0 4.0 10.0 right DejaVu Sans 8.0 [4]",
                           "  text 10.0 61.0 4.0 10.0 right DejaVu Sans 8.0 [0]",
                           "  text 17.0 75.0 46.5 10.0 left DejaVu Sans 8.0 [1]",
                           "  text 63.5 75.0 46.5 10.0 right DejaVu Sans 8.0 [4]",
                           "  polyline w1.0 #1f4e79 21.0,52.5 49.3,52.5 49.3,39.0 106.0,39.0 106.0,66.0",
                           "  rect 47.8 37.5 3.0 3.0 w0.0 #c00000",
                           "  rect 21.0 95.0 89.0 35.0 w0.5",
                           "  polyline w0.5 #808080 21.0,99.0 110.0,99.0",
                           "  text 10.0 94.0 8.0 10.0 right DejaVu Sans 8.0 [0]",
                           "  text 10.0 121.0 8.0 10.0 right DejaVu Sans 8.0 [-2]",
                           "  text 21.0 135.0 44.5 10.0 left DejaVu Sans 8.0 [3]",
                           "  polyline w1.0 #1f4e79 65.5,126.0"};
        // Gutter 19 ("-5,0"): points on 33..106 across; zero halfway down,
        // labelled. A row without a y is left out.
        QTest::newRow("dates across, below and above zero, straight")
            << R"(format="0.0" x-format="dd/mm" width="2" color="#008000" mark-color="blue")"
            << QList<QList<Value>>{{"A", QDate(2024, 1, 1), 5, "C"}, {"A", QDate(2024, 1, 6), Value(), "C"}, {"A", QDate(2024, 1, 11), -5, Value()}}
            << QStringList{"  rect 29.0 35.0 81.0 35.0 w0.5",
                           "  polyline w0.5 #808080 29.0,52.5 110.0,52.5",
                           "  text 10.0 34.0 16.0 10.0 right DejaVu Sans 8.0 [5,0]",
                           "  text 10.0 61.0 16.0 10.0 right DejaVu Sans 8.0 [-5,0]",
                           "  text 10.0 47.5 16.0 10.0 right DejaVu Sans 8.0 [0,0]",
                           "  text 29.0 75.0 40.5 10.0 left DejaVu Sans 8.0 [01/01]",
                           "  text 69.5 75.0 40.5 10.0 right DejaVu Sans 8.0 [11/01]",
                           "  polyline w2.0 #008000 33.0,39.0 106.0,66.0",
                           "  rect 30.0 36.0 6.0 6.0 w0.0 #0000ff"};
    }

    void charts() {
        QFETCH(QString, attributes);
        QFETCH(QList<QList<Value>>, rows);
        MemorySource source({QStringLiteral("G"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("M")}, rows);
        QTEST(body(paginate(layout(chartLayout(attributes)), source)), "expected");
    }

    // A chart names its fields like a field item: one the data lack fails
    // the report at the chart's line.
    void chartFieldsAreChecked() {
        MemorySource source({QStringLiteral("G"), QStringLiteral("X"), QStringLiteral("Y")}, {});
        try {
            paginate(layout(chartLayout({})), source);
            QFAIL("a chart of an unknown field was paged");
        } catch (const LayoutError& e) {
            QCOMPARE(e.line(), 4);
            QVERIFY2(e.description().contains(QStringLiteral(R"(campo "M" desconhecido)")), qPrintable(e.description()));
        }
    }

    void table_data() {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("firstColumn");
        const QString other = QStringLiteral(R"(<section connection="rvdsOutra">%1</section>)");
        const QString otherDetail = QStringLiteral(R"(<detail height="10"><field x="0" y="0" w="100" h="10" name="X" connection="rvdsOutra"/></detail>)");
        const QStringList sixteen = {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13", "D14", "D15", "D16"};
        QTest::newRow("every row, across pages and groups") << section(kColumnHeader + group({}) + kDetail) << "A:10 B:6"
                                                            << QStringList{"N", "G", "K"} << sixteen;
        QTest::newRow("a section without a detail band is not the main one")
            << other.arg(kColumnHeader) + section(kDetail) << "A:2" << QStringList{"N", "G", "K"} << QStringList{"D1", "D2"};
        QTest::newRow("the first section with a detail band")
            << other.arg(otherDetail) + section(kDetail) << "A:2" << QStringList{"X", "Y"} << QStringList{"x1", "x2", "x3"};
        QTest::newRow("no rows: the columns only") << section(kColumnHeader + kDetail) << "" << QStringList{"N", "G", "K"}
                                                   << QStringList{};
        QTest::newRow("no section: no table") << summary(QStringLiteral("S")) << "A:2" << QStringList{} << QStringList{};
    }

    // The document keeps the rows behind the report for a spreadsheet: those
    // of its main section, every field of its connection, in paging order.
    void table() {
        QFETCH(QString, bands);
        QFETCH(QString, data);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, firstColumn);
        MemorySource source = rows(data);
        MemorySource otherSource({QStringLiteral("X"), QStringLiteral("Y")}, {{"x1", 1}, {"x2", Value()}, {"x3", Decimal{25, 1}}});
        DataConnections connections;
        connections.add(QStringLiteral("rvdsTeste"), source);
        connections.add(QStringLiteral("rvdsOutra"), otherSource);
        const ReportSet set = layout(bands);
        checkReport(set.reports.first(), connections);
        const quenzo::test::FixedMeasurer measurer;
        const DataTable table = Paginator(set.reports.first(), connections, measurer).run().table;
        QCOMPARE(table.columns, columns);
        QStringList first;
        for (int r = 0; r < table.rows.size(); ++r) {
            QCOMPARE(table.rows[r].size(), columns.size());
            first << table.rows[r][0].toString();
            DataSource& from = columns.first() == u"X" ? otherSource : source;
            for (int c = 0; c < columns.size(); ++c) QCOMPARE(table.rows[r][c], from.value(r, columns[c]));
        }
        QCOMPARE(first, firstColumn);
    }

    // Totals of a group count only that group's rows; totals of the report
    // every row; texts with a decimal comma are numbers, "Zero" counts 0.
    void totals() {
        MemorySource source({QStringLiteral("G"), QStringLiteral("Q")},
                            {{"A", "1,5000"}, {"A", "Zero"}, {"B", Decimal{2250, 3}}, {"B", Value()}});
        const auto document = paginate(layout(kTotals), source);
        QCOMPARE(plan(document), QStringLiteral("PH A1,5021,5 B2,2512,3 3,7504 PF1/1"));
    }
};

QTEST_GUILESS_MAIN(TstPaginator)
#include "tst_paginator.moc"
