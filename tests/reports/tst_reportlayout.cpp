/*
 * Tests the report layout reader and the field formatter. Layout XML goes through
 * LayoutReader::read or readFile, and the tests check the ReportSet it builds: page set-up, fonts
 * inherited by items, connections inherited by sections, total scopes and images loaded from
 * beside the layout. Broken layouts must throw a LayoutError that names the file and the right
 * line. Table-driven rows check how formatValue turns a Value and a format string into text with
 * comma decimals.
 */
#include "reports/fieldformat.h"
#include "reports/layoutreader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quenzo::reports;
using quenzo::data::Decimal;
using quenzo::data::Value;

// Lets Value travel through QTest data columns, so addColumn<Value> and QFETCH(Value, ...) in the
// format rows work.
Q_DECLARE_METATYPE(quenzo::data::Value)

namespace {

// A layout file's lines, the line the reader must blame and a piece of its message.
struct BrokenCase {
    // Becomes the data row's name.
    const char* name;
    // Joined with newlines before reading, so the entry at index i is line i+1 of the layout.
    QStringList lines;
    // The 1-based line that LayoutError::line() must report.
    int line;
    // Must appear somewhere in description(), so a short fragment is enough.
    QString message;
};

QList<BrokenCase> brokenCases() {
    const QString open = QStringLiteral(R"(<layouts><report name="R">)");
    const QString close = QStringLiteral("</report></layouts>");
    // For the full-page case, a 100-high page with 10 margins leaves 100-20=80, and a 40 header
    // plus a 40 footer use all 80. Zero room left is rejected.
    return {
        {"not XML", {open, R"(<page-header height="10">)", R"(<text x="0" y="0" w="10" h="10">A & B</text>)", "</page-header>", close},
         3, {}},
        {"unknown element", {open, R"(<page-header height="10">)", R"(<txt x="0" y="0" w="10" h="10"/>)", "</page-header>", close},
         3, "elemento inesperado <txt>"},
        {"unknown attribute", {open, R"(<page-header height="10" colour="red">)", "</page-header>", close}, 2,
         R"(atributo desconhecido "colour")"},
        {"field without a name", {open, R"(<section connection="c"><detail height="10">)", R"(<field x="0" y="0" w="10" h="10"/>)",
                                  "</detail></section>", close},
         3, R"(atributo "name" obrigatório)"},
        {"a measure with a comma", {open, R"(<summary height="10">)", R"(<text x="1,5" y="0" w="10" h="10">A</text>)", "</summary>", close},
         3, R"(valor inválido para "x")"},
        {"unknown format", {open, R"(<summary height="10">)", R"(<field connection="c" name="F" format="0,00" x="0" y="0" w="10" h="10"/>)",
                            "</summary>", close},
         3, R"(formato desconhecido "0,00")"},
        {"a field outside a section names no connection",
         {open, R"(<summary height="10">)", R"(<field name="F" x="0" y="0" w="10" h="10"/>)", "</summary>", close}, 3,
         R"(atributo "connection" obrigatório fora de uma seção)"},
        {"a group total outside a group",
         {open, R"(<summary height="10">)", R"(<total connection="c" field="F" scope="group" x="0" y="0" w="10" h="10"/>)", "</summary>",
          close},
         3, "total de grupo fora"},
        {"a group chart outside a group",
         {open, R"(<summary height="10">)", R"(<chart connection="c" x-field="X" y-field="Y" scope="group" x="0" y="0" w="10" h="10"/>)",
          "</summary>", close},
         3, "gráfico de grupo fora"},
        {"a chart of nothing", {open, R"(<section connection="c"><detail height="10">)", R"(<chart x-field="X" x="0" y="0" w="10" h="10"/>)",
                                "</detail></section>", close},
         3, R"(atributo "y-field" obrigatório)"},
        {"a chart in no colour",
         {open, R"(<section connection="c"><detail height="10">)", R"(<chart x-field="X" y-field="Y" color="azulado" x="0" y="0" w="10" h="10"/>)",
          "</detail></section>", close},
         3, R"(cor inválida: "azulado")"},
        {"two reports of one name, ignoring case",
         {"<layouts>", R"(<report name="Report1"/>)", R"(<report name="REPORT1"/>)", "</layouts>"}, 3,
         R"(relatório "REPORT1" repetido)"},
        {"the font after the bands", {open, R"(<summary height="10"/>)", R"(<font size="9"/>)", close}, 3, "<font> deve vir antes"},
        {"header and footer fill the page",
         {open, R"(<page height="100" margins="10"/>)", R"(<page-header height="40"/>)", R"(<page-footer height="40"/>)", close}, 1,
         "não deixam espaço"},
        // Measures the pager could not work with: not numbers at all, or past
        // the largest page, where its sums and line counts overflow.
        {"a measure that is not a number", {open, R"(<summary height="10">)", R"(<text x="nan" y="0" w="10" h="10">A</text>)", "</summary>", close},
         3, R"(valor inválido para "x": "nan")"},
        {"an infinite height", {open, R"(<summary height="inf"/>)", close}, 2, R"(valor inválido para "height")"},
        {"a width past the largest page", {open, R"(<summary height="10">)", R"(<box x="0" y="0" w="1e308" h="10"/>)", "</summary>", close},
         3, R"(valor inválido para "w": "1e308")"},
        {"a margin that is not a number", {open, R"(<page margins="10 nan 10 10"/>)", close}, 2, R"(valor inválido para "margins")"},
        {"a font of no size", {open, R"(<font size="0"/>)", close}, 2, "o tamanho da fonte deve ser maior que zero"},
        {"a text of no size", {open, R"(<summary height="10">)", R"(<text x="0" y="0" w="10" h="10" size="0">A</text>)", "</summary>", close},
         3, "o tamanho da fonte deve ser maior que zero"},
        {"a drawing order past the integers", {open, R"(<summary height="10">)", R"(<box x="0" y="0" w="10" h="10" z="1e30"/>)", "</summary>", close},
         3, R"(valor inválido para "z": "1e30")"},
        {"a second detail band", {open, R"(<section connection="c"><detail height="10"/>)", R"(<detail height="10"/>)", "</section>", close},
         3, "faixa repetida"},
    };
}

const QByteArray kDesign = R"(<?xml version="1.0" encoding="UTF-8"?>
<layouts>
  <report name="Report1" title="Balanço">
    <page orientation="landscape" margins="10 20 30 40"/>
    <font size="7" bold="true"/>
    <section connection="rvdsEstDet">
      <group key="COMPONENTE" repeat-header="true">
        <footer height="12"><total x="0" y="0" w="50" h="12" field="QDE" format="0.000"/></footer>
      </group>
      <detail height="12"><field x="0" y="0" w="50" h="12" name="HISTORICO" size="9" bold="false" align="right" wrap="true"/></detail>
    </section>
    <summary height="12"><total connection="rvdsEstDet" x="0" y="0" w="50" h="12" function="count"/></summary>
  </report>
  <report name="rptBal_Anual"/>
</layouts>
)";

}  // namespace

class TstReportLayout : public QObject {
    Q_OBJECT

private slots:
    // What a layout says reaches the design: page set-up, the report's font
    // under the items' own, the section's connection for its items, totals
    // counting their group in a group band and every row elsewhere.
    void readsTheDesign() {
        // The report's name is looked up in any case, as the RPTBAL_ANUAL and report1 lookups
        // show.
        const ReportSet set = LayoutReader::read(kDesign, QStringLiteral("design.rav"));
        QCOMPARE(set.reports.size(), 2);
        QVERIFY(set.find(QStringLiteral("RPTBAL_ANUAL")));
        QVERIFY(!set.find(QStringLiteral("Report2")));
        const ReportDef& r = *set.find(QStringLiteral("report1"));
        QCOMPARE(r.title, QStringLiteral("Balanço"));
        // A report with no title attribute takes its name as the title, keeping the name's
        // original case.
        QCOMPARE(set.find(QStringLiteral("rptbal_anual"))->title, QStringLiteral("rptBal_Anual"));
        // Landscape orientation puts the longer side first in page.size.
        QCOMPARE(r.page.size, QSizeF(841.89, 595.28));
        QCOMPARE(r.page.margins, QMarginsF(10, 20, 30, 40));

        const SectionDef& s = r.sections.at(0);
        QVERIFY(s.groups.at(0).repeatHeader);
        QVERIFY(!s.groups.at(0).breakBefore);
        const ItemDef& field = s.detail->items.at(0);
        // The field has no connection attribute, so it takes the one from its enclosing section.
        QCOMPARE(std::get<FieldItem>(field.kind).connection, QStringLiteral("rvdsEstDet"));
        // The item's own size and bold override the report font (size 7, bold), while alignment
        // and wrap come only from the item.
        QCOMPARE(field.style.font.size, 9.0);
        QVERIFY(!field.style.font.bold);
        QCOMPARE(field.style.align, HAlign::Right);
        QVERIFY(field.style.wrap);
        // The position where the item starts is kept so later errors can point at it.
        QCOMPARE(field.line, 10);
        const TotalItem& groupTotal = std::get<TotalItem>(s.groups.at(0).footer->items.at(0).kind);
        // A total in a group footer counts its group. The summary total below counts every row and
        // uses the count function.
        QCOMPARE(groupTotal.scope, TotalItem::Scope::Group);
        // This total sets no font attributes, so it inherits bold from the report's font element.
        QVERIFY(s.groups.at(0).footer->items.at(0).style.font.bold);
        const TotalItem& count = std::get<TotalItem>(r.summary->items.at(0).kind);
        QCOMPARE(count.scope, TotalItem::Scope::Report);
        QCOMPARE(count.function, TotalItem::Function::Count);
    }

    // An image is read with its layout, from beside the layout file; one
    // that is not there fails the layout at its line.
    void images() {
        // The directory and the logo in it go away when the test ends. The layout path capa.rav is
        // never created; only its directory is used to find images.
        QTemporaryDir dir;
        QImage logo(4, 2, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
        const QByteArray layout = "<layouts><report name=\"R\"><summary height=\"10\">\n"
                                  "<image x=\"0\" y=\"0\" w=\"40\" h=\"20\" file=\"logo.png\"/>\n"
                                  "<image x=\"0\" y=\"0\" w=\"40\" h=\"20\" file=\"carimbo.png\"/>\n"
                                  "</summary></report></layouts>";
        // The second image is missing, so reading must stop at that element's line and quote the
        // file name.
        try {
            LayoutReader::read(layout, dir.filePath(QStringLiteral("capa.rav")));
            QFAIL("a missing image was read");
        } catch (const LayoutError& e) {
            QCOMPARE(e.line(), 3);
            QVERIFY(e.description().contains(QStringLiteral("\"carimbo.png\"")));
        }
        // With both elements pointing at the existing logo, the read succeeds.
        QByteArray one = layout;
        one.replace("carimbo.png", "logo.png");
        const ReportSet set = LayoutReader::read(one, dir.filePath(QStringLiteral("capa.rav")));
        // The first summary item holds the decoded image, checked by size and its top-left pixel.
        const auto& image = std::get<ImageItem>(set.reports[0].summary->items[0].kind).image;
        QCOMPARE(image.size(), QSize(4, 2));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    }

    void brokenFile() {
        const QString file = QStringLiteral(QUENZO_REPORT_FIXTURES "/broken.rav");
        // Unlike description(), message() carries a prefix with the file path and line before the
        // text.
        try {
            LayoutReader::readFile(file);
            QFAIL("a broken file was read");
        } catch (const LayoutError& e) {
            QCOMPARE(e.file(), file);
            QCOMPARE(e.line(), 6);
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro no layout %1, linha 6: ").arg(file)), qPrintable(e.message()));
        }
    }

    void brokenLayouts_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        // Each case becomes one named row, so a failure reports which layout broke.
        for (const BrokenCase& c : brokenCases()) QTest::newRow(c.name) << c.lines << c.line << c.message;
    }

    void brokenLayouts() {
        QFETCH(QStringList, lines);
        QFETCH(int, line);
        QFETCH(QString, message);
        try {
            // The file name is only used as a label here, since read gets the bytes directly.
            LayoutReader::read(lines.join(u'\n').toUtf8(), QStringLiteral("x.rav"));
            QFAIL("a broken layout was read");
        } catch (const LayoutError& e) {
            QCOMPARE(e.file(), QStringLiteral("x.rav"));
            QCOMPARE(e.line(), line);
            // The description is printed on failure, to show the actual text next to the expected
            // fragment.
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
    }

    void fieldFormats_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");

        // Text has trailing blanks removed; accented letters pass through unchanged.
        QTest::newRow("text without trailing blanks") << Value("Morfina  ") << "" << "Morfina";
        QTest::newRow("accents kept") << Value("Solução Oral") << "" << "Solução Oral";
        // An empty format still formats dates as dd/MM/yyyy, and "dd/mm/yy" keeps two year digits.
        QTest::newRow("date, plain") << Value(QDate(2024, 3, 5)) << "" << "05/03/2024";
        QTest::newRow("date, dd/mm/yy") << Value(QDate(2024, 3, 5)) << "dd/mm/yy" << "05/03/24";
        // Decimal holds a scaled integer and its count of places: {-12500, 4} is -1.2500, and with
        // no format all four places stay.
        QTest::newRow("decimal, plain") << Value(Decimal{-12500, 4}) << "" << "-1,2500";
        // {10005, 4} is 1.0005, and three places round the trailing 5 away from zero to 1,001, or
        // to -1,001 for the negative.
        QTest::newRow("decimal rounded half away from zero") << Value(Decimal{10005, 4}) << "0.000" << "1,001";
        QTest::newRow("negative rounded") << Value(Decimal{-10005, 4}) << "0.000" << "-1,001";
        // -0.0004 rounds to zero, and the sign is dropped instead of giving -0,000.
        QTest::newRow("tiny negative is no negative zero") << Value(Decimal{-4, 4}) << "0.000" << "0,000";
        // 123456.789 with two places rounds to 123456.79, with dots grouping thousands.
        QTest::newRow("thousands") << Value(Decimal{123456789, 3}) << "#,##0.00" << "123.456,79";
        QTest::newRow("integer with decimals") << Value(7) << "0.00" << "7,00";
        // The binary double nearest 2.675 is slightly below it, so rounding the raw binary value
        // would give 2,67. Expecting 2,68 means the value is rounded as its decimal reading.
        QTest::newRow("double") << Value(2.675) << "0.00" << "2,68";
        // Text that reads as a comma-decimal number is formatted as one. Text that does not, like
        // "Zero", is returned unchanged.
        QTest::newRow("text with a comma is a number") << Value("3,5000") << "0.00" << "3,50";
        QTest::newRow("a word stays a word") << Value("Zero") << "0.0000" << "Zero";
        // A null value formats as empty text, even under a numeric format.
        QTest::newRow("NULL number") << Value() << "0.000" << "";
        // Fourteen digits get the cnpj punctuation. Already punctuated text comes out unchanged,
        // and a 13-digit string is left as it is.
        QTest::newRow("cnpj") << Value("12345678000199") << "cnpj" << "12.345.678/0001-99";
        QTest::newRow("cnpj already punctuated") << Value("12.345.678/0001-99") << "cnpj" << "12.345.678/0001-99";
        QTest::newRow("cnpj of the wrong length as it is") << Value("1234567800019") << "cnpj" << "1234567800019";
    }

    void fieldFormats() {
        QFETCH(Value, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Every format in the rows, the empty one included, must be accepted by isKnownFormat.
        QVERIFY(isKnownFormat(format));
        QCOMPARE(formatValue(value, format), text);
    }
};

QTEST_GUILESS_MAIN(TstReportLayout)
#include "tst_reportlayout.moc"
