#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"

#include "data/datamodules.h"
#include "platform/text.h"

#include <QHash>

namespace quenzo::balance {

namespace {

struct ComponentLine {  // COMPEDID
    QString componente, unid, grupo;
    double qde = 0, fatorCorrecao = 0;
};

struct Formula {  // PEDIFORM
    qint64 nformula = 0, codlivro = 0;
    QString livro;
    qint64 capsulas = 1, rotulos = 1;
    QList<ComponentLine> lines;
};

struct Item {  // ITENS
    QString descricao, unidade, controlada;
    double qde = 0;
};

struct OrderDetails {
    QList<Formula> formulas;
    QList<Item> items;
};

using OrderKey = std::pair<QString, qint64>;  // ESTACAO, NPEDIDO as the order has them

// The orders of the period as the walk takes them. The detail queries join
// the same orders, so their rows carry each order's own key.
const QString kOrders = QStringLiteral(
    "Select ESTACAO, NPEDIDO, LABORATORIO, DATAPEDIDO, HORAPEDIDO from PEDIDOS "
    "where (upper(TipoPedido) = 'PEDIDO') and DataPedido Between ? and ? Order by DataPedido,Estacao,NPedido");
enum { kEstacao, kNpedido, kLaboratorio, kDataPedido, kHoraPedido };

// The details of a stretch of order dates, only of orders that may belong to
// the laboratory (the server's comparison ignores trailing blanks, so it
// keeps every order the exact test below will take).
const QString kStretch = QStringLiteral(
    " where (upper(P.TIPOPEDIDO) = 'PEDIDO') and P.DATAPEDIDO between ? and ? "
    "and coalesce(P.LABORATORIO, '') = cast(? as varchar(60))");

// Orders whose details are read at once: enough to make the queries few,
// few enough to keep a year's period small in memory.
constexpr qsizetype kStretchOrders = 1000;

// Formulas in NFORMULA order and their components in NFORMULA, ORDEM order
// as the order's own reloads read them; rows the reloads return in no fixed
// order (equal ORDEM, the items) come in the order the table stores them.
// The left joins keep the stretch's orders on the outer side, so the server
// walks them by date and finds each order's rows by key whatever its
// statistics say; an order without such rows comes once, with empty columns.
class DetailReader {
public:
    DetailReader(Lookups& lookups, data::Connection& c, const QString& laboratory)
        : lookups_(lookups),
          laboratory_(laboratory),
          formulas_(c, QStringLiteral("Select P.ESTACAO, P.NPEDIDO, F.NFORMULA, F.CODLIVRO, F.LIVRO, F.QDECAPSULAS, F.QDEROTULOS "
                                      "from PEDIDOS P left join PEDIFORM F on F.ESTACAO = P.ESTACAO and F.NPEDIDO = P.NPEDIDO") +
                           kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, F.NFORMULA")),
          lines_(c, QStringLiteral("Select P.ESTACAO, P.NPEDIDO, C.NFORMULA, C.COMPONENTE, C.UNID, C.QDE, C.GRUPO, C.FATORCORRECAO "
                                   "from PEDIDOS P left join COMPEDID C on C.ESTACAO = P.ESTACAO and C.NPEDIDO = P.NPEDIDO") +
                        kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, C.NFORMULA, C.ORDEM, C.RDB$DB_KEY")),
          items_(c, QStringLiteral("Select P.ESTACAO, P.NPEDIDO, I.CODPROD, I.DESCRICAO, I.UNIDADE, I.QDE, I.CONTROLADA "
                                   "from PEDIDOS P left join ITENS I on I.ESTACAO = P.ESTACAO and I.NPEDIDO = P.NPEDIDO") +
                        kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, I.RDB$DB_KEY")) {}

    // Reads the details of the orders from `orders[first]` on, up to a whole
    // date; returns the index of the first order not covered.
    qsizetype readFrom(const std::vector<data::Row>& orders, qsizetype first) {
        const qsizetype count = qsizetype(orders.size());
        const QDate from = orders[size_t(first)][kDataPedido].toDate();
        const QDate to = orders[size_t(std::min(first + kStretchOrders, count) - 1)][kDataPedido].toDate();
        qsizetype end = first;
        while (end < count && orders[size_t(end)][kDataPedido].toDate() <= to) ++end;

        details_.clear();
        const QList<data::Value> params{from, to, laboratory_};
        for (const data::Row& r : lookups_.read(formulas_, params).rows) {
            if (r[2].isNull()) continue;
            Formula f;
            f.nformula = r[2].toInt();
            f.codlivro = r[3].toInt();
            f.livro = r[4].toString().left(3);
            f.capsulas = std::max<qint64>(r[5].toInt(), 1);  // below 1 counts as one capsule
            f.rotulos = r[6].toInt() == 0 ? 1 : r[6].toInt();  // no labels counts as one; a negative count stays
            details_[keyOf(r)].formulas.append(f);
        }
        for (const data::Row& r : lookups_.read(lines_, params).rows) {
            if (r[2].isNull()) continue;
            const auto order = details_.find(keyOf(r));
            if (order == details_.end()) continue;
            for (Formula& f : order->formulas)
                if (f.nformula == r[2].toInt()) {
                    f.lines.append({r[3].toString().left(40), r[4].toString().left(4), r[6].toString(), r[5].toDouble(), r[7].toDouble()});
                    break;
                }
        }
        for (const data::Row& r : lookups_.read(items_, params).rows)
            if (!r[2].isNull())
                details_[keyOf(r)].items.append({r[3].toString().left(40), r[4].toString().left(4), r[6].toString(), r[5].toDouble()});
        return end;
    }

    const OrderDetails& of(const OrderKey& key) const {
        static const OrderDetails none;
        const auto found = details_.constFind(key);
        return found == details_.cend() ? none : *found;
    }

private:
    static OrderKey keyOf(const data::Row& r) { return {r[0].toString(), r[1].toInt()}; }

    Lookups& lookups_;
    QString laboratory_;
    data::Statement formulas_, lines_, items_;
    QHash<OrderKey, OrderDetails> details_;
};

// Orders taken before the change to version 12.10 used the component's
// correction factor in the quantity; the texts compare as the settings
// wrote them, "yy/mm/dd" and "hh:nn:ss".
bool beforeCutOver(const RunValues& run, const QDate& date, const QTime& time) {
    const QString day = formatDateTime(u"yy/mm/dd", date);
    if (day != run.DataVersaoAnterior) return day < run.DataVersaoAnterior;
    return formatDateTime(u"hh:nn:ss", {}, time.isValid() ? time : QTime(0, 0)) < run.HoraVersaoAnterior;
}

struct Order {
    QString estacao;
    qint64 npedido = 0;
    QDate data;
    bool beforeCutOver = false;

    QString name() const { return estacao + u'.' + QString::number(npedido); }  // "01.123"
};

void walkFormulas(RunState& s, const Order& order, const QList<Formula>& formulas) {
    for (const Formula& f : formulas) {
        const QString historico =
            f.codlivro != 0 ? QStringLiteral("Fórmula %1 do Livro %2").arg(QString::number(f.codlivro), f.livro)
                            : QStringLiteral("Fórmula: %1 do Pedido: %2").arg(QString::number(f.nformula), order.name());
        for (const ComponentLine& line : f.lines) {
            if (!line.componente.isEmpty()) {
                if (const std::optional<Componente> reg = s.lookups.byDescription(line.componente); !reg) {
                    s.Descricoes_Nao_Encontradas.record(line.componente);
                } else {
                    double fc = line.fatorCorrecao != 0 ? line.fatorCorrecao : reg->fatorCorrecao;
                    if (reg->controlled()) {
                        if (fc == 0) fc = 1;
                        const double qty = s.lookups.converter(line.qde, line.unid, reg->unid);
                        // Packaging is counted per label, not per capsule.
                        const double caps = double(f.capsulas), labels = double(f.rotulos);
                        const bool packaging = line.grupo == u"EMB";
                        const double total = order.beforeCutOver ? (packaging ? qty * fc * labels : qty * fc * caps * labels)
                                                                 : (packaging ? qty * labels : qty * caps * labels);
                        const double rounded = Arredondar_Qde(u"0.0000", total);
                        s.appendLedgerRow(QStringLiteral("Fórmula"),
                                          {{u"CODIGO", reg->codigo},
                                           {u"COMPONENTE", line.componente},
                                           {u"UNIDADE", reg->unid},
                                           {u"GRUPO", reg->grupo},
                                           {u"FORMAFARMA", QString()},
                                           {u"DATA", order.data},
                                           {u"HISTORICO", historico},
                                           {u"ENTRADASAIDA", QStringLiteral("Saida")},
                                           {u"QDE", -rounded},
                                           {u"QDESAIDA", rounded}});
                    }
                }
            }
            s.view.processPendingEvents();
        }
        s.view.processPendingEvents();
    }
}

// Items of an order without formulas: the item's own CONTROLADA decides,
// and the conversion runs from the register unit to the item's unit.
void walkItems(RunState& s, const Order& order, const QList<Item>& items) {
    for (const Item& item : items) {
        if (item.descricao.isEmpty()) continue;
        const std::optional<Componente> reg = s.lookups.byDescription(item.descricao);
        if (!reg) {
            s.Descricoes_Nao_Encontradas.record(item.descricao);
            continue;
        }
        if (upperAZ(item.controlada.left(1)) != u"S") continue;
        const double qty = s.lookups.converter(item.qde, reg->unid, item.unidade);
        const double rounded = Arredondar_Qde(u"0.000", qty);
        s.appendLedgerRow(QStringLiteral("Item de pedido"),
                          {{u"CODIGO", reg->codigo},
                           {u"COMPONENTE", item.descricao},
                           {u"UNIDADE", item.unidade},
                           {u"GRUPO", reg->grupo},
                           {u"DATA", order.data},
                           {u"HISTORICO", QStringLiteral("Pedido: ") + order.name()},
                           {u"ENTRADASAIDA", QStringLiteral("Saida")},
                           {u"QDE", -rounded},
                           {u"QDESAIDA", rounded}});
    }
}

}  // namespace

void exitsFromOrders(RunState& s) {
    data::Connection& c = s.dm.sqlcon1;
    const RunValues& run = s.ctx.run;
    data::Statement ordersOfPeriod(c, kOrders);
    const std::vector<data::Row> orders = s.lookups.read(ordersOfPeriod, {s.periodStart, s.periodEnd}).rows;

    // Without a default laboratory, the store's own (asked once: the answer
    // would be the same for every order of the run).
    const QString laboratory = orders.empty()                    ? QString()
                               : run.LaboratorioPadrao.isEmpty() ? s.lookups.Laboratorio_Loja(s.loja)
                                                                 : run.LaboratorioPadrao;
    DetailReader details(s.lookups, c, laboratory);
    qsizetype readUpTo = 0;

    for (qsizetype i = 0; i < qsizetype(orders.size()); ++i) {
        const data::Row& row = orders[size_t(i)];
        s.stepGauge();
        if (row[kLaboratorio].toString() == laboratory) {
            const QDate date = row[kDataPedido].toDate();
            const Order order{row[kEstacao].toString().left(2), row[kNpedido].toInt(), date,
                              beforeCutOver(run, date, row[kHoraPedido].toTime())};
            s.view.setProgressText(QStringLiteral("Pedido ") + order.name());
            if (i >= readUpTo) readUpTo = details.readFrom(orders, i);
            const OrderDetails& d = details.of({row[kEstacao].toString(), order.npedido});
            // An order with formulas is walked through them only.
            if (!d.formulas.isEmpty()) walkFormulas(s, order, d.formulas);
            else walkItems(s, order, d.items);
        }
        s.view.processPendingEvents();
    }
}

}  // namespace quenzo::balance
