/*
 * Reads report layouts from XML: a <layouts> root holds <report> elements, each with optional page
 * and font settings followed by bands, sections and groups whose children are items. One Parser
 * walks the stream, with one method per element. Each method consumes its attributes through an
 * Attributes helper that rejects any name it was never asked for. Any fault ends the read with a
 * LayoutError giving the file and line. Two members carry state across calls: the report's default
 * font, which item styles start from, and the section being read, whose connection its items
 * inherit.
 */
#include "reports/layoutreader.h"

#include "reports/fieldformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace quenzo::reports {

namespace {

QString quoted(const QString& s) { return u'"' + s + u'"'; }

// No measure passes 200 inches, the largest page a PDF can have: the pager's
// arithmetic then stays finite, and "nan" or "1e308" fail with their line.
constexpr double kLargestMeasure = 14400;
const QString kMeasureHint = QStringLiteral(" (medida em pontos, de -14400 a 14400)");

// A measure in points: a finite number no larger than the largest page.
std::optional<double> measure(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // Surrounding whitespace is ignored; an empty or non-numeric text, an infinity or a value past
    // the limit gives nothing.
    if (!ok || !std::isfinite(d) || std::fabs(d) > kLargestMeasure) return std::nullopt;
    return d;
}

class Parser {
public:
    Parser(const QByteArray& content, const QString& file) : xml_(content), file_(file) {}

    ReportSet run() {
        ReportSet set;
        set.file = file_;
        // The first start element must be the root <layouts>, and finish() rejects any attribute
        // on it.
        if (!nextChild()) fail(xml_.lineNumber(), QStringLiteral("arquivo vazio"));
        if (xml_.name() != u"layouts") failUnexpected();
        Attributes(*this).finish();
        while (nextChild()) {
            if (xml_.name() != u"report") failUnexpected();
            ReportDef report = parseReport();
            // A report whose name is already in the set fails at the second report's line.
            if (set.find(report.name))
                fail(report.line, QStringLiteral("relatório %1 repetido no arquivo").arg(quoted(report.name)));
            set.reports.append(std::move(report));
        }
        // Whatever follows the root element must still be well formed.
        while (!xml_.atEnd()) xml_.readNext();
        checkXml();
        return set;
    }

private:
    // The attributes of the element just started; every one must be consumed.
    class Attributes {
    public:
        // Takes the attributes and line of the start tag the reader is on, so it must be built
        // before the reader moves into the element's children or text.
        explicit Attributes(Parser& p) : p_(p), attrs_(p.xml_.attributes()), line_(int(p.xml_.lineNumber())) {}

        int line() const { return line_; }
        bool has(const QString& name) const { return attrs_.hasAttribute(name); }

        std::optional<QString> text(const QString& name) {
            // A name counts as used even when absent, so finish() complains only of attributes
            // that are present but never asked for.
            used_.insert(name);
            if (!attrs_.hasAttribute(name)) return std::nullopt;
            return attrs_.value(name).toString();
        }
        QString required(const QString& name) {
            const auto v = text(name);
            // An attribute holding only blanks counts as missing.
            if (!v || v->trimmed().isEmpty())
                p_.fail(line_, QStringLiteral("atributo %1 obrigatório em <%2>").arg(quoted(name), element()));
            return *v;
        }
        double number(const QString& name, std::optional<double> fallback = std::nullopt) {
            const auto v = text(name);
            if (!v) {
                // Without a fallback the attribute is required; with one, an absent attribute
                // gives the fallback unchecked.
                if (!fallback)
                    p_.fail(line_, QStringLiteral("atributo %1 obrigatório em <%2>").arg(quoted(name), element()));
                return *fallback;
            }
            const auto d = measure(*v);
            if (!d) p_.fail(line_, QStringLiteral("valor inválido para %1: %2").arg(quoted(name), quoted(*v)) + kMeasureHint);
            return *d;
        }
        // A font size: text of no size has no line height to lay it out by.
        double fontSize(double fallback) {
            const double d = number(QStringLiteral("size"), fallback);
            // The value passes number()'s range check first and must then be above zero: "0"
            // fails.
            if (d <= 0) p_.fail(line_, QStringLiteral("valor inválido para \"size\": o tamanho da fonte deve ser maior que zero"));
            return d;
        }
        int whole(const QString& name, int fallback) {
            const auto v = text(name);
            if (!v) return fallback;
            bool ok = false;
            const int i = v->trimmed().toInt(&ok);
            if (!ok) p_.fail(line_, QStringLiteral("valor inválido para %1: %2 (use um número inteiro)").arg(quoted(name), quoted(*v)));
            return i;
        }
        double size(const QString& name, std::optional<double> fallback = std::nullopt) {
            const double d = number(name, fallback);
            if (d < 0) p_.fail(line_, QStringLiteral("valor negativo para %1").arg(quoted(name)));
            return d;
        }
        bool flag(const QString& name, bool fallback) {
            const auto v = text(name);
            if (!v) return fallback;
            // Only these exact lowercase words are accepted; "True" or "1" fails.
            if (*v == u"true") return true;
            if (*v == u"false") return false;
            p_.fail(line_, QStringLiteral("valor inválido para %1: %2 (use true ou false)").arg(quoted(name), quoted(*v)));
        }
        // The index of one of the given words; 0 when the attribute is absent.
        int choice(const QString& name, const QStringList& words) {
            const auto v = text(name);
            if (!v) return 0;
            // Words are matched exactly. Callers cast the index straight to an enum, so the order
            // of the list decides the value.
            const int i = int(words.indexOf(*v));
            if (i < 0)
                p_.fail(line_, QStringLiteral("valor inválido para %1: %2 (use %3)")
                                   .arg(quoted(name), quoted(*v), words.join(QStringLiteral(", "))));
            return i;
        }
        void finish() {
            // Called once every expected attribute has been read; any other name still present is
            // an error.
            for (const QXmlStreamAttribute& a : attrs_)
                if (!used_.contains(a.name().toString()))
                    p_.fail(line_, QStringLiteral("atributo desconhecido %1 em <%2>").arg(quoted(a.name().toString()), element()));
        }

    private:
        // Gives the reader's current element, which is right only while the reader is still on
        // this start tag.
        QString element() const { return p_.xml_.name().toString(); }
        Parser& p_;
        QXmlStreamAttributes attrs_;
        int line_;
        QSet<QString> used_;
    };

    [[noreturn]] void fail(qint64 line, const QString& what) const { throw LayoutError(file_, int(line), what); }
    [[noreturn]] void failUnexpected() const {
        // A broken document is reported with the XML reader's own message before an element is
        // called unexpected, because its name may mean nothing at that point.
        checkXml();
        fail(xml_.lineNumber(), QStringLiteral("elemento inesperado <%1>").arg(xml_.name().toString()));
    }
    void checkXml() const {
        if (xml_.hasError()) fail(xml_.lineNumber(), xml_.errorString());
    }

    // Moves to the next child element of the current one; false at its end.
    bool nextChild() {
        // Stops at the current element's end tag and passes over text between tags; a malformed
        // document is reported here instead of being read as an end.
        const bool found = xml_.readNextStartElement();
        checkXml();
        return found;
    }
    void noChildren() {
        if (nextChild()) failUnexpected();
    }

    ReportDef parseReport() {
        ReportDef r;
        r.file = file_;
        Attributes a(*this);
        r.line = a.line();
        r.name = a.required(QStringLiteral("name"));
        r.title = a.text(QStringLiteral("title")).value_or(r.name);
        a.finish();
        // Each report starts from the plain FontStyle, so one report's <font> never carries into
        // the next.
        defaultFont_ = FontStyle{};
        bool bandsStarted = false;
        while (nextChild()) {
            const auto n = xml_.name();
            // Page and font settings must precede every band. Items copy the font into their
            // styles as they are read, so a later <font> could not reach them.
            if (n == u"page" || n == u"font") {
                if (bandsStarted)
                    fail(xml_.lineNumber(), QStringLiteral("<%1> deve vir antes das faixas").arg(n.toString()));
                if (n == u"page") r.page = parsePage();
                else defaultFont_ = parseFont();
                continue;
            }
            bandsStarted = true;
            // Page header, title, summary and page footer appear at most once each; sections may
            // repeat.
            if (n == u"page-header") setOnce(r.pageHeader, parseBand(BandDef::Kind::PageHeader));
            else if (n == u"title") setOnce(r.titleBand, parseBand(BandDef::Kind::Title));
            else if (n == u"section") r.sections.append(parseSection());
            else if (n == u"summary") setOnce(r.summary, parseBand(BandDef::Kind::Summary));
            else if (n == u"page-footer") setOnce(r.pageFooter, parseBand(BandDef::Kind::PageFooter));
            else failUnexpected();
        }
        // Computed once all bands are read: a page 842 high with 36-point margins, a 400-point
        // header and a 400-point footer gives 842 − 72 − 800 = −30, which fails.
        const double bodyHeight = r.page.size.height() - r.page.margins.top() - r.page.margins.bottom() -
                                  (r.pageHeader ? r.pageHeader->height : 0) - (r.pageFooter ? r.pageFooter->height : 0);
        if (bodyHeight <= 0)
            fail(r.line, QStringLiteral("o cabeçalho e o rodapé da página não deixam espaço para o corpo"));
        return r;
    }

    void setOnce(std::optional<BandDef>& slot, BandDef band) {
        // The duplicate band is parsed in full first, so a fault inside it is reported before the
        // repetition.
        if (slot) fail(band.line, QStringLiteral("faixa repetida"));
        slot = std::move(band);
    }

    PageSetup parsePage() {
        PageSetup p;
        Attributes a(*this);
        const double w = a.size(QStringLiteral("width"), p.size.width());
        const double h = a.size(QStringLiteral("height"), p.size.height());
        // Landscape puts the longer side across whatever order the sides were given in: width 595
        // and height 842 give 842 by 595. Portrait keeps them as written.
        p.size = a.choice(QStringLiteral("orientation"), {QStringLiteral("portrait"), QStringLiteral("landscape")}) == 1
                     ? QSizeF(std::max(w, h), std::min(w, h))
                     : QSizeF(w, h);
        if (const auto m = a.text(QStringLiteral("margins"))) {
            // Any run of whitespace may separate the measures; an empty attribute still yields one
            // empty part, which fails as invalid.
            const QStringList parts = m->simplified().split(u' ');
            QList<double> v;
            for (const QString& s : parts) {
                const auto d = measure(s);
                if (!d || *d < 0) fail(a.line(), QStringLiteral("valor inválido para \"margins\": %1").arg(quoted(*m)));
                v << *d;
            }
            // One measure sets all four sides; four measures go to left, top, right and bottom in
            // that order.
            if (v.size() == 1) p.margins = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 4) p.margins = QMarginsF(v[0], v[1], v[2], v[3]);
            else fail(a.line(), QStringLiteral("\"margins\" leva uma medida ou quatro (esquerda, topo, direita, base)"));
        }
        a.finish();
        noChildren();
        return p;
    }

    FontStyle parseFont() {
        Attributes a(*this);
        FontStyle f;
        f.family = a.text(QStringLiteral("family")).value_or(f.family);
        f.size = a.fontSize(f.size);
        // Unlike item styles, bold and italic here start from false, not from an earlier font.
        f.bold = a.flag(QStringLiteral("bold"), false);
        f.italic = a.flag(QStringLiteral("italic"), false);
        a.finish();
        noChildren();
        return f;
    }

    SectionDef parseSection() {
        SectionDef s;
        Attributes a(*this);
        s.line = a.line();
        s.connection = a.required(QStringLiteral("connection"));
        a.finish();
        // Items in this section's bands inherit its connection through section_. The pointer is
        // cleared before returning because s is returned by value.
        section_ = &s;
        while (nextChild()) {
            const auto n = xml_.name();
            // A <footer> here is the section's own; the same name inside <group> is that group's
            // footer.
            if (n == u"column-header") setOnce(s.columnHeader, parseBand(BandDef::Kind::ColumnHeader));
            else if (n == u"group") {
                if (s.detail) fail(xml_.lineNumber(), QStringLiteral("<group> deve vir antes de <detail>"));
                s.groups.append(parseGroup());
            } else if (n == u"detail") setOnce(s.detail, parseBand(BandDef::Kind::Detail));
            else if (n == u"no-data") setOnce(s.noData, parseBand(BandDef::Kind::NoData));
            else if (n == u"footer") setOnce(s.footer, parseBand(BandDef::Kind::SectionFooter));
            else failUnexpected();
        }
        section_ = nullptr;
        return s;
    }

    GroupDef parseGroup() {
        GroupDef g;
        Attributes a(*this);
        g.line = a.line();
        g.keyField = a.required(QStringLiteral("key"));
        g.repeatHeader = a.flag(QStringLiteral("repeat-header"), false);
        g.breakBefore = a.flag(QStringLiteral("break-before"), false);
        a.finish();
        while (nextChild()) {
            const auto n = xml_.name();
            if (n == u"header") setOnce(g.header, parseBand(BandDef::Kind::GroupHeader));
            else if (n == u"footer") setOnce(g.footer, parseBand(BandDef::Kind::GroupFooter));
            else failUnexpected();
        }
        return g;
    }

    BandDef parseBand(BandDef::Kind kind) {
        BandDef b;
        b.kind = kind;
        Attributes a(*this);
        b.line = a.line();
        // Every band needs a non-negative height; can-grow defaults to true.
        b.height = a.size(QStringLiteral("height"));
        b.canGrow = a.flag(QStringLiteral("can-grow"), true);
        // Attributes are checked before the children are read, while the reader still sits on the
        // band's tag.
        a.finish();
        while (nextChild()) b.items.append(parseItem(kind));
        return b;
    }

    TextStyle parseStyle(Attributes& a) {
        TextStyle s;
        // Starts from the report's <font> and lets each attribute override one part of it.
        s.font = defaultFont_;
        s.font.family = a.text(QStringLiteral("font")).value_or(s.font.family);
        s.font.size = a.fontSize(s.font.size);
        s.font.bold = a.flag(QStringLiteral("bold"), s.font.bold);
        s.font.italic = a.flag(QStringLiteral("italic"), s.font.italic);
        s.align = HAlign(a.choice(QStringLiteral("align"), {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}));
        // choice() gives 0 when the attribute is absent, so without this test an item lacking
        // valign would get top instead of TextStyle's own default.
        if (a.has(QStringLiteral("valign")))
            s.valign = VAlign(a.choice(QStringLiteral("valign"), {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")}));
        s.wrap = a.flag(QStringLiteral("wrap"), false);
        return s;
    }

    QRectF parseRect(Attributes& a) {
        // All four are required; x and y may be negative, w and h may not.
        return QRectF(a.number(QStringLiteral("x")), a.number(QStringLiteral("y")), a.size(QStringLiteral("w")),
                      a.size(QStringLiteral("h")));
    }

    QString format(Attributes& a, const QString& name = QStringLiteral("format")) {
        // An absent format is empty, which is the plain format; an unknown format fails at the
        // item's line.
        const QString f = a.text(name).value_or(QString());
        if (!isKnownFormat(f)) fail(a.line(), QStringLiteral("formato desconhecido %1").arg(quoted(f)));
        return f;
    }

    QColor color(Attributes& a, const QString& name, const QColor& fallback) {
        const auto text = a.text(name);
        if (!text) return fallback;
        // Accepts what QColor::fromString accepts, such as "#ff0000" or "red"; anything else
        // fails.
        const QColor c = QColor::fromString(*text);
        if (!c.isValid()) fail(a.line(), QStringLiteral("cor inválida: %1").arg(quoted(*text)));
        return c;
    }

    // The rows a total or a chart goes over: in a group's bands those of the
    // group unless it says otherwise, elsewhere every row.
    TotalItem::Scope scopeOf(Attributes& a, BandDef::Kind band) {
        const bool inGroup = band == BandDef::Kind::GroupHeader || band == BandDef::Kind::GroupFooter;
        TotalItem::Scope scope = inGroup ? TotalItem::Scope::Group : TotalItem::Scope::Report;
        if (a.has(QStringLiteral("scope")))
            scope = TotalItem::Scope(a.choice(QStringLiteral("scope"), {QStringLiteral("group"), QStringLiteral("report")}));
        // An explicit scope="group" outside a group's bands fails; the message names a chart or a
        // total according to the element being read.
        if (scope == TotalItem::Scope::Group && !inGroup)
            fail(a.line(), QStringLiteral("%1 de grupo fora do cabeçalho ou rodapé de um grupo")
                               .arg(xml_.name() == u"chart" ? QStringLiteral("gráfico") : QStringLiteral("total")));
        return scope;
    }

    // The connection an item reads: its own, or the one of the section around it.
    QString connectionOf(Attributes& a, BandDef::Kind band) {
        // A connection given on the item wins, even inside a section.
        if (auto c = a.text(QStringLiteral("connection"))) return *c;
        // Page header, title, summary and page footer belong to no section, so items in them must
        // name their connection.
        const bool inSection = band != BandDef::Kind::PageHeader && band != BandDef::Kind::Title &&
                               band != BandDef::Kind::Summary && band != BandDef::Kind::PageFooter;
        if (!inSection || !section_)
            fail(a.line(), QStringLiteral("atributo \"connection\" obrigatório fora de uma seção"));
        return section_->connection;
    }

    TotalItem parseTotal(Attributes& a, BandDef::Kind band) {
        TotalItem t;
        t.connection = connectionOf(a, band);
        t.function = TotalItem::Function(a.choice(
            QStringLiteral("function"), {QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("min"),
                                         QStringLiteral("max"), QStringLiteral("avg")}));
        // Only count may leave out the field.
        t.field = t.function == TotalItem::Function::Count ? a.text(QStringLiteral("field")).value_or(QString())
                                                           : a.required(QStringLiteral("field"));
        t.format = format(a);
        t.scope = scopeOf(a, band);
        return t;
    }

    ChartItem parseChart(Attributes& a, BandDef::Kind band) {
        ChartItem c;
        c.connection = connectionOf(a, band);
        c.xField = a.required(QStringLiteral("x-field"));
        c.yField = a.required(QStringLiteral("y-field"));
        c.markField = a.text(QStringLiteral("mark-field")).value_or(QString());
        c.xFormat = format(a, QStringLiteral("x-format"));
        // The y values use the plain "format" attribute and the x values use "x-format".
        c.yFormat = format(a);
        c.steps = a.flag(QStringLiteral("steps"), c.steps);
        c.width = a.size(QStringLiteral("width"), c.width);
        c.color = color(a, QStringLiteral("color"), c.color);
        c.markColor = color(a, QStringLiteral("mark-color"), c.markColor);
        c.scope = scopeOf(a, band);
        return c;
    }

    ItemDef parseItem(BandDef::Kind band) {
        ItemDef item;
        const auto n = xml_.name().toString();
        Attributes a(*this);
        item.line = a.line();
        item.z = a.whole(QStringLiteral("z"), 0);
        // A line has no x, y, w or h: its box comes from its end points, so it checks its own
        // attributes and returns early.
        if (n == u"line") {
            LineItem l;
            l.from = QPointF(a.number(QStringLiteral("x1")), a.number(QStringLiteral("y1")));
            l.to = QPointF(a.number(QStringLiteral("x2")), a.number(QStringLiteral("y2")));
            l.width = a.size(QStringLiteral("width"), l.width);
            l.stretch = a.flag(QStringLiteral("stretch"), false);
            // Normalized so that reversed end points still give a positive box: from (100,20) to
            // (10,20) gives x 10, y 20, width 90, height 0.
            item.rect = QRectF(l.from, l.to).normalized();
            item.kind = l;
            a.finish();
            noChildren();
            return item;
        }
        item.rect = parseRect(a);
        if (n == u"box") {
            BoxItem b;
            b.width = a.size(QStringLiteral("width"), b.width);
            b.fill = color(a, QStringLiteral("fill"), b.fill);
            b.stretch = a.flag(QStringLiteral("stretch"), false);
            item.kind = b;
        } else if (n == u"image") {
            ImageItem img;
            const QString name = a.required(QStringLiteral("file"));
            // The file name is resolved against the layout file's folder, not the working
            // directory.
            if (!img.image.load(QFileInfo(file_).dir().filePath(name))) fail(a.line(), QStringLiteral("imagem %1 não encontrada ou ilegível").arg(quoted(name)));
            item.kind = img;
        } else if (n == u"text") {
            item.style = parseStyle(a);
            // Attributes are checked before readElementText(), which moves the reader past the end
            // tag.
            a.finish();
            // A nested element inside the text is turned into an XML error, which checkXml()
            // reports.
            const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            checkXml();
            item.kind = StaticText{text};
            // Returns before noChildren(), because the end tag was already consumed and reading on
            // would take the next sibling.
            return item;
        } else if (n == u"field") {
            item.style = parseStyle(a);
            FieldItem f;
            f.connection = connectionOf(a, band);
            f.field = a.required(QStringLiteral("name"));
            f.format = format(a);
            item.kind = f;
        } else if (n == u"total") {
            item.style = parseStyle(a);
            item.kind = parseTotal(a, band);
        } else if (n == u"chart") {
            item.style = parseStyle(a);
            item.kind = parseChart(a, band);
        } else if (n == u"page-number") {
            item.style = parseStyle(a);
            item.kind = PageVariable{a.text(QStringLiteral("pattern")).value_or(QStringLiteral("{page}"))};
        } else {
            failUnexpected();
        }
        // Runs after the kind-specific readers, which consume their own attributes, style
        // attributes included.
        a.finish();
        noChildren();
        return item;
    }

    QXmlStreamReader xml_;
    // The layout file name, used in every error and as the base for image paths.
    QString file_;
    // The current report's default font, set by parseReport and read by parseStyle.
    FontStyle defaultFont_;
    // The section whose bands are being read, or null outside one; read by connectionOf.
    const SectionDef* section_ = nullptr;
};

}  // namespace

ReportSet LayoutReader::readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened throws a plain Error carrying the system's reason, not a
    // LayoutError.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler o arquivo de layout %1: %2").arg(path, file.errorString()));
    return read(file.readAll(), path);
}

// The file name given is used only in messages and to locate images; the content is parsed from
// the bytes.
ReportSet LayoutReader::read(const QByteArray& content, const QString& file) { return Parser(content, file).run(); }

}  // namespace quenzo::reports
