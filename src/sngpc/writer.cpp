#include "sngpc/writer.h"

#include "sngpc/identifiers.h"

#include <QHash>

namespace quenzo::sngpc {

namespace {

// Characters of Windows-1252 and typography that ISO-8859-1 lacks and whose
// unaccented form is not a letter of it.
const QHash<char32_t, QString>& transliterations() {
    static const QHash<char32_t, QString> table = {
        {0x2018, QStringLiteral("'")},   {0x2019, QStringLiteral("'")},  {0x201A, QStringLiteral("'")},
        {0x201B, QStringLiteral("'")},   {0x2032, QStringLiteral("'")},  {0x201C, QStringLiteral("\"")},
        {0x201D, QStringLiteral("\"")},  {0x201E, QStringLiteral("\"")}, {0x201F, QStringLiteral("\"")},
        {0x2033, QStringLiteral("\"")},  {0x2012, QStringLiteral("-")},  {0x2013, QStringLiteral("-")},
        {0x2014, QStringLiteral("-")},   {0x2015, QStringLiteral("-")},  {0x2212, QStringLiteral("-")},
        {0x2022, QStringLiteral("-")},   {0x2026, QStringLiteral("...")}, {0x20AC, QStringLiteral("EUR")},
        {0x2039, QStringLiteral("<")},   {0x203A, QStringLiteral(">")},  {0x2122, QStringLiteral("TM")},
        {0x0152, QStringLiteral("OE")},  {0x0153, QStringLiteral("oe")}, {0x0192, QStringLiteral("f")},
        {0x02C6, QStringLiteral("^")},   {0x02DC, QStringLiteral("~")},  {0x2020, QStringLiteral("+")},
        {0x2021, QStringLiteral("+")},   {0x2030, QStringLiteral("o/oo")},
    };
    return table;
}

QString transliterated(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xA0) return QStringLiteral(" ");
    if (c <= 0xFF) return QString(QChar(char16_t(c)));
    if (const auto found = transliterations().constFind(c); found != transliterations().cend()) return *found;
    // The letters of the compatibility decomposition that ISO-8859-1 has:
    // "ő" gives "o", "ﬁ" gives "fi".
    QString out;
    for (QChar d : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD))
        if (d.unicode() <= 0xFF && d.category() != QChar::Mark_NonSpacing && !d.isSurrogate()) out += d;
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&') out += QStringLiteral("&amp;");
        else if (c == u'<') out += QStringLiteral("&lt;");
        else if (c == u'>') out += QStringLiteral("&gt;");
        else out += c;
    }
    return out;
}

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString decimal(const data::Decimal& d) { return d.withScale(6).toString(); }

template <typename T>
QString code(const Coded<T>& c) {
    if (!c.value) return c.stored;
    if constexpr (std::is_same_v<T, QString>) return *c.value;
    else return QString::number(static_cast<int>(*c.value));
}

template <typename T>
QString number(T value) { return QString::number(static_cast<int>(value)); }

class Xml {
public:
    explicit Xml(const char* root) : root_(QString::fromLatin1(root)) {
        out_ = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<%1 xmlns=\"urn:sngpc-schema\">\n").arg(root_);
        depth_ = 1;
    }

    void open(const char* name) {
        indent();
        out_ += u'<' + QLatin1String(name) + QStringLiteral(">\n");
        ++depth_;
    }
    void close(const char* name) {
        --depth_;
        indent();
        out_ += QStringLiteral("</") + QLatin1String(name) + QStringLiteral(">\n");
    }
    void empty(const char* name) {
        indent();
        out_ += u'<' + QLatin1String(name) + QStringLiteral("/>\n");
    }
    void leaf(const char* name, const QString& text) {
        indent();
        out_ += u'<' + QLatin1String(name) + u'>' + escaped(fileText(text)) + QStringLiteral("</") + QLatin1String(name) +
                QStringLiteral(">\n");
    }

    QByteArray bytes() {
        out_ += QStringLiteral("</") + root_ + QStringLiteral(">\n");
        return out_.toLatin1();  // fileText left only ISO-8859-1
    }

private:
    void indent() { out_ += QString(depth_ * 2, u' '); }

    QString root_;
    QString out_;
    int depth_ = 0;
};

void lotRef(Xml& x, const LotRef& lot) {
    x.leaf("codigoInsumo", digitsOnly(lot.dcb));
    x.leaf("numeroLoteInsumo", lot.lot);
    x.leaf("insumoCNPJFornecedor", digitsOnly(lot.supplierCnpj));
}

void quantity(Xml& x, const char* amount, const char* unit, const Quantity& q) {
    x.leaf(amount, decimal(q.amount));
    x.leaf(unit, code(q.unit));
}

void ingredient(Xml& x, const char* name, const IngredientLine& line, bool withClass) {
    x.open(name);
    if (withClass) x.leaf("classeTerapeutica", number(line.therapeuticClass));
    lotRef(x, line.lot);
    quantity(x, "quantidadeInsumo", "tipoUnidade", line.quantity);
    x.close(name);
}

void invoice(Xml& x, const char* name, const Invoice& i) {
    x.open(name);
    x.leaf("numeroNotaFiscal", invoiceNumber(i.number));
    x.leaf("tipoOperacaoNotaFiscal", number(i.operation));
    x.leaf("dataNotaFiscal", date(i.date));
    x.leaf("cnpjOrigem", digitsOnly(i.originCnpj));
    x.leaf("cnpjDestino", digitsOnly(i.destinationCnpj));
    x.close(name);
}

// An entry or a transfer: its invoice, its lines and its day.
struct Invoiced {
    const char* element;
    const char* invoice;
    const char* line;
    bool therapeuticClass;
    const char* day;
};

void invoiced(Xml& x, const Invoiced& names, const Invoice& i, const std::vector<IngredientLine>& lines, const QDate& day) {
    x.open(names.element);
    invoice(x, names.invoice, i);
    for (const IngredientLine& line : lines) ingredient(x, names.line, line, names.therapeuticClass);
    x.leaf(names.day, date(day));
    x.close(names.element);
}

void entry(Xml& x, const Entry& e) {
    invoiced(x, {"entradaInsumos", "notaFiscalEntradaInsumo", "insumoEntrada", true, "dataRecebimentoInsumo"}, e.invoice, e.lines,
             e.received);
}

void sale(Xml& x, const Sale& s) {
    x.open("saidaInsumoVendaAoConsumidor");
    x.leaf("tipoReceituarioInsumo", code(s.prescriptionType));
    x.leaf("numeroNotificacaoInsumo", s.notificationNumber);
    x.leaf("dataPrescricaoInsumo", date(s.prescriptionDate));
    x.open("prescritorInsumo");
    x.leaf("nomePrescritor", s.prescriber.name);
    x.leaf("numeroRegistroProfissional", s.prescriber.registration);
    x.leaf("conselhoProfissional", code(s.prescriber.council));
    x.leaf("UFConselho", code(s.prescriber.uf));
    x.close("prescritorInsumo");
    x.leaf("usoInsumo", code(s.use));
    if (s.buyer) {
        x.open("compradorInsumo");
        x.leaf("nomeComprador", s.buyer->name);
        x.leaf("tipoDocumento", code(s.buyer->documentType));
        x.leaf("numeroDocumento", s.buyer->documentNumber);
        x.leaf("orgaoExpedidor", code(s.buyer->issuer));
        x.leaf("UFEmissaoDocumento", code(s.buyer->uf));
        x.close("compradorInsumo");
    }
    if (s.patient) {
        x.open("pacienteInsumo");
        x.leaf("nome", s.patient->name);
        x.leaf("idade", QString::number(s.patient->age));
        x.leaf("unidadeIdade", number(s.patient->ageUnit));
        x.leaf("sexo", number(s.patient->sex));
        x.leaf("cid", s.patient->cid);
        x.close("pacienteInsumo");
    }
    for (const SaleSubstance& sub : s.substances) {
        x.open("substanciaInsumoVendaAoConsumidor");
        x.leaf("usoProlongado", !sub.prolongedUse ? QString() : *sub.prolongedUse ? QStringLiteral("S") : QStringLiteral("N"));
        x.open("insumoVendaAoConsumidor");
        lotRef(x, sub.lot);
        x.close("insumoVendaAoConsumidor");
        quantity(x, "quantidadeDeInsumoPorUnidadeFarmacotecnica", "unidadeDeMedidaDoInsumo", sub.perUnit);
        x.leaf("unidadeFarmacotecnica", code(sub.pharmaceuticalUnit));
        x.leaf("quantidadeDeUnidadesFarmacotecnicas", decimal(sub.units));
        x.close("substanciaInsumoVendaAoConsumidor");
    }
    x.leaf("dataVendaInsumo", date(s.date));
    x.close("saidaInsumoVendaAoConsumidor");
}

void transfer(Xml& x, const Transfer& t) {
    invoiced(x, {"saidaInsumoTransferencia", "notaFiscalTransferenciaInsumo", "insumoTransferencia", false, "dataTransferenciaInsumo"},
             t.invoice, t.lines, t.date);
}

void loss(Xml& x, const Loss& l) {
    x.open("saidaInsumoPerda");
    x.leaf("motivoPerdaInsumo", code(l.reason));
    x.open("substanciaInsumoPerda");
    x.open("insumoPerda");
    lotRef(x, l.line.lot);
    x.close("insumoPerda");
    quantity(x, "quantidadeInsumoPerda", "tipoUnidadePerda", l.line.quantity);
    x.close("substanciaInsumoPerda");
    x.leaf("dataPerdaInsumo", date(l.date));
    x.leaf("insumoCNPJFornecedor", digitsOnly(l.line.lot.supplierCnpj));
    x.close("saidaInsumoPerda");
}

}  // namespace

QString fileText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) out += transliterated(c);
    return out.trimmed();
}

namespace {

// A document: the header's identifiers and dates, then the body, whose
// medicamentos are always empty and whose insumos are empty without
// ingredients.
template <typename Ingredients>
QByteArray document(const char* root, const QString& cnpj, const QString& cpf,
                    std::initializer_list<std::pair<const char*, QDate>> dates, bool noIngredients, Ingredients ingredients) {
    Xml x(root);
    x.open("cabecalho");
    x.leaf("cnpjEmissor", digitsOnly(cnpj));
    x.leaf("cpfTransmissor", digitsOnly(cpf));
    for (const auto& [name, day] : dates) x.leaf(name, date(day));
    x.close("cabecalho");
    x.open("corpo");
    x.empty("medicamentos");
    if (noIngredients) {
        x.empty("insumos");
    } else {
        x.open("insumos");
        ingredients(x);
        x.close("insumos");
    }
    x.close("corpo");
    return x.bytes();
}

}  // namespace

QByteArray movementXml(const MovementFile& file) {
    const bool none = file.entries.empty() && file.sales.empty() && file.transfers.empty() && file.losses.empty();
    return document("mensagemSNGPC", file.cnpj, file.cpf, {{"dataInicio", file.start}, {"dataFim", file.end}}, none, [&](Xml& x) {
        for (const Entry& e : file.entries) entry(x, e);
        for (const Sale& s : file.sales) sale(x, s);
        for (const Transfer& t : file.transfers) transfer(x, t);
        for (const Loss& l : file.losses) loss(x, l);
    });
}

QByteArray inventoryXml(const InventoryFile& file) {
    return document("mensagemSNGPCInventario", file.cnpj, file.cpf, {{"data", file.date}}, file.lots.empty(), [&](Xml& x) {
        for (const IngredientLine& lot : file.lots) {
            x.open("entradaInsumos");
            ingredient(x, "insumoEntrada", lot, true);
            x.close("entradaInsumos");
        }
    });
}

}  // namespace quenzo::sngpc
