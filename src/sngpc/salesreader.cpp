#include "sngpc/books.h"

#include "sngpc/codes.h"

#include "balance/quantities.h"
#include "balance/reading.h"

#include "routines/reader.h"
#include "platform/text.h"

#include <QHash>

#include <algorithm>

namespace quenzo::sngpc {

namespace {

// The orders the ledger's exits walk; the details are joined to them, so
// each table is read once for the whole range.
const QString& kWhere = balance::laboratoryOrders();
const QString kOrders = QStringLiteral(
    "Select P.ESTACAO, P.NPEDIDO, P.LABORATORIO, P.DATAPEDIDO, P.MEDICO, P.CRM, P.CONSELHOPROFISSIONAL, P.UFCONSELHO, "
    "P.NOME, P.TIPODOCUMENTO, P.NUMDOCUMENTO, P.ORGAOEXPEDIDOR, P.UFEMISSAODOCUMENTO, P.VETF, P.HORAPEDIDO from PEDIDOS P");
const QString kFormulas = QStringLiteral(
    "Select F.ESTACAO, F.NPEDIDO, F.NFORMULA, F.FORMAFARMA, F.UNIDADE, F.VOLUMETOTAL, F.QDECAPSULAS, F.QDEROTULOS, "
    "F.NUMERONOTIFICACAO, F.DATAPRESCRICAO, F.USO_SNGPC from PEDIDOS P "
    "join PEDIFORM F on F.ESTACAO = P.ESTACAO and F.NPEDIDO = P.NPEDIDO");
const QString kLines = QStringLiteral(
    "Select C.ESTACAO, C.NPEDIDO, C.NFORMULA, C.COMPONENTE, C.UNID, C.QDE, C.LOTE, C.FORNECEDOR, C.DCB, C.FATORCORRECAO from PEDIDOS P "
    "join COMPEDID C on C.ESTACAO = P.ESTACAO and C.NPEDIDO = P.NPEDIDO");
const QString kItems = QStringLiteral(
    "Select I.ESTACAO, I.NPEDIDO, I.DESCRICAO, I.UNIDADE, I.QDE, I.CONTROLADA, I.NUMERONOTIFICACAO, I.DATAPRESCRICAO, "
    "I.NUMLOTEMEDICAM, I.USO from PEDIDOS P join ITENS I on I.ESTACAO = P.ESTACAO and I.NPEDIDO = P.NPEDIDO");

using OrderKey = std::pair<QString, qint64>;
OrderKey keyOf(const data::Row& r) { return {r[0].toString(), r[1].toInt()}; }

struct FormulaRows {
    data::Row formula;
    std::vector<data::Row> lines;
};
struct OrderRows {
    data::Row order;
    std::vector<FormulaRows> formulas;
    std::vector<data::Row> items;
};

// What a sale takes from its order: the prescriber, the buyer, the use
// when the formula does not say.
Sale saleOf(const data::Row& o, const QDate& date) {
    Sale s;
    s.source.kind = Source::Kind::Order;
    s.source.station = o[0].toString();
    s.source.number = o[1].toInt();
    s.source.date = date;
    s.date = date;
    const QString council = o[6].toString().trimmed();
    s.prescriber = {o[4].toString().trimmed(), o[5].toString().trimmed(), {councilOf(council), council},
                    {ufOf(o[7].toString()), o[7].toString().trimmed()}};
    // A buyer is written with the document that identifies them.
    if (!o[10].toString().trimmed().isEmpty())
        s.buyer = Buyer{o[8].toString().trimmed(),
                        {documentTypeOf(o[9].toString()), o[9].toString().trimmed()},
                        o[10].toString().trimmed(),
                        {issuerOf(o[11].toString()), o[11].toString().trimmed()},
                        {ufOf(o[12].toString()), o[12].toString().trimmed()}};
    const bool veterinary = upperAZ(o[13].toString().trimmed().left(1)) == u"S";
    s.use = {veterinary ? Use::Veterinary : Use::Human, o[13].toString().trimmed()};
    return s;
}

void setUse(Sale& s, const QString& stored) {
    if (!stored.trimmed().isEmpty()) s.use = {useOf(stored), stored.trimmed()};
}

// A formula's controlled lines, each with the quantity per pharmaceutical
// unit and the number of units whose product is the ledger's exit.
std::optional<Sale> formulaSale(Books& books, const Sale& order, const FormulaRows& f, bool beforeCutOver) {
    const data::Row& r = f.formula;
    FormulaShape shape{r[3].toString(), r[4].toString(), r[5].toDecimal(2), std::max<qint64>(r[6].toInt(), 1),
                       r[7].toInt() == 0 ? 1 : r[7].toInt()};
    Sale s = order;
    s.source.formula = r[2].toInt();
    s.notificationNumber = r[8].toString().trimmed();
    s.prescriptionDate = r[9].toDate();
    setUse(s, r[10].toString());
    std::vector<PrescribedComponent> prescribed;
    for (const data::Row& line : f.lines) {
        const QString description = line[3].toString().left(40);
        if (description.isEmpty()) continue;
        const std::optional<routines::Component> reg = books.lookups.byDescription(description);
        if (!reg || !reg->controlled()) continue;
        const RegisterExtras extras = books.extras.value(reg->code);
        // An order of the old version holds the quantity before its
        // correction factor, which the ledger's exit applies: so does the file.
        const data::Decimal quantity =
            beforeCutOver ? data::Decimal::fromDouble(line[5].toDouble() * balance::correctionFactor(line[9].toDouble(), reg->correctionFactor), 6)
                          : line[5].toDecimal(2);
        const Dosage d = dosageOf(shape, quantity, line[4].toString().left(4), books.conversions());
        const QString dcb = line[8].toString().trimmed().isEmpty() ? reg->dcb : line[8].toString();
        const QString lot = line[6].toString().trimmed();
        s.substances.push_back({prolongedUseOf(extras.usoContinuo),
                                {dcb, lot, books.suppliers.cnpjOf(line[7].toString(), reg->code, lot)},
                                d.perUnit, d.pharmaceuticalUnit, d.units, reg->substance, reg->list});
        prescribed.push_back({extras.tipoReceita, reg->list});
    }
    if (s.substances.empty()) return std::nullopt;
    s.prescriptionType = formulaPrescriptionType(prescribed);
    return s;
}

// An item sold as it is, in grams or millilitres (or units) of itself.
std::optional<Sale> itemSale(Books& books, const Sale& order, const data::Row& item) {
    const QString description = item[2].toString().left(40);
    if (description.isEmpty() || upperAZ(item[5].toString().left(1)) != u"S") return std::nullopt;
    const std::optional<routines::Component> reg = books.lookups.byDescription(description);
    if (!reg) return std::nullopt;
    Sale s = order;
    s.source.component = description;
    s.notificationNumber = item[6].toString().trimmed();
    s.prescriptionDate = item[7].toDate();
    setUse(s, item[9].toString());
    const Quantity q = quantityIn(item[4].toDecimal(2), item[3].toString().left(4), books.conversions());
    Coded<PharmaceuticalUnit> form{std::nullopt, item[3].toString().trimmed()};
    if (q.unit.value == Unit::Gram) form.value = PharmaceuticalUnit::Gram;
    if (q.unit.value == Unit::Millilitre) form.value = PharmaceuticalUnit::Millilitre;
    const RegisterExtras extras = books.extras.value(reg->code);
    const QString lot = item[8].toString().trimmed();
    s.substances.push_back({prolongedUseOf(extras.usoContinuo), {reg->dcb, lot, books.suppliers.cnpjOf({}, reg->code, lot)},
                            {{1, 0}, q.unit}, form, q.amount, reg->substance, reg->list});
    s.prescriptionType = formulaPrescriptionType({{extras.tipoReceita, reg->list}});
    return s;
}

std::vector<OrderRows> orderRows(routines::Reader& reader, const QString& laboratory, const QDate& from, const QDate& to) {
    const QList<data::Value> params{from, to, laboratory};
    std::vector<OrderRows> orders;
    QHash<OrderKey, size_t> index;
    for (data::Row& r : reader.read(kOrders + kWhere + QStringLiteral(" order by P.DATAPEDIDO, P.ESTACAO, P.NPEDIDO"), params).rows) {
        if (r[2].toString() != laboratory) continue;  // the walk's exact test
        index.insert(keyOf(r), orders.size());
        orders.push_back({std::move(r), {}, {}});
    }
    for (data::Row& r : reader.read(kFormulas + kWhere + QStringLiteral(" order by F.ESTACAO, F.NPEDIDO, F.NFORMULA"), params).rows)
        if (const auto i = index.constFind(keyOf(r)); i != index.cend()) orders[*i].formulas.push_back({std::move(r), {}});
    for (data::Row& r :
         reader.read(kLines + kWhere + QStringLiteral(" order by C.ESTACAO, C.NPEDIDO, C.NFORMULA, C.ORDEM, C.RDB$DB_KEY"), params).rows)
        if (const auto i = index.constFind(keyOf(r)); i != index.cend())
            for (FormulaRows& f : orders[*i].formulas)
                if (f.formula[2].toInt() == r[2].toInt()) {
                    f.lines.push_back(std::move(r));
                    break;
                }
    for (data::Row& r : reader.read(kItems + kWhere + QStringLiteral(" order by I.ESTACAO, I.NPEDIDO, I.RDB$DB_KEY"), params).rows)
        if (const auto i = index.constFind(keyOf(r)); i != index.cend()) orders[*i].items.push_back(std::move(r));
    return orders;
}

}  // namespace

// An order with formulas is taken through them only, as the ledger takes it.
std::vector<Sale> readSales(routines::Reader& reader, Books& books, const QDate& from, const QDate& to) {
    std::vector<Sale> sales;
    for (const OrderRows& o : orderRows(reader, books.orderLaboratory, from, to)) {
        const Sale order = saleOf(o.order, o.order[3].toDate());
        const bool before = balance::takenBeforeCutOver(books.run, o.order[3].toDate(), o.order[14].toTime());
        if (!o.formulas.empty()) {
            for (const FormulaRows& f : o.formulas)
                if (std::optional<Sale> s = formulaSale(books, order, f, before)) sales.push_back(std::move(*s));
        } else {
            for (const data::Row& item : o.items)
                if (std::optional<Sale> s = itemSale(books, order, item)) sales.push_back(std::move(*s));
        }
    }
    return sales;
}

}  // namespace quenzo::sngpc
