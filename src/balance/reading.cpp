#include "balance/reading.h"

namespace quenzo::balance {

const QString& laboratoryOrders() {
    static const QString where = QStringLiteral(
        " where (upper(P.TIPOPEDIDO) = 'PEDIDO') and P.DATAPEDIDO between ? and ? "
        "and coalesce(P.LABORATORIO, '') = cast(? as varchar(60))");
    return where;
}

namespace {

const QString kOrders = QStringLiteral(
    "Select ESTACAO, NPEDIDO, LABORATORIO, DATAPEDIDO, HORAPEDIDO from PEDIDOS "
    "where (upper(TipoPedido) = 'PEDIDO') and DataPedido Between ? and ? Order by DataPedido,Estacao,NPedido");

// The details of a stretch of order dates, only of orders that may belong to
// the laboratory (the server's comparison ignores trailing blanks, so it
// keeps every order the exact test of the walk takes). The left joins keep
// the stretch's orders on the outer side, so the server walks them by date
// and finds each order's rows by key whatever its statistics say; an order
// without such rows comes once, with empty columns.
const QString kStretch = laboratoryOrders();

// Orders whose details are read at once: enough to make the queries few,
// few enough to keep a year's period small in memory.
constexpr qsizetype kStretchOrders = 1000;

using OrderKey = std::pair<QString, qint64>;  // ESTACAO, NPEDIDO as the order has them
OrderKey keyOf(const data::Row& r) { return {r[0].toString(), r[1].toInt()}; }

}  // namespace

// Formulas in NFORMULA order and their components in NFORMULA, ORDEM order
// as the order's own reloads read them; rows the reloads return in no fixed
// order (equal ORDEM, the items) come in the order the table stores them.
OrdersOfPeriod::OrdersOfPeriod(Reader& reader, const QDate& from, const QDate& to, const QString& laboratory)
    : reader_(reader),
      laboratory_(laboratory),
      formulas_(reader.connection(),
                QStringLiteral("Select P.ESTACAO, P.NPEDIDO, F.NFORMULA, F.CODLIVRO, F.LIVRO, F.QDECAPSULAS, F.QDEROTULOS "
                               "from PEDIDOS P left join PEDIFORM F on F.ESTACAO = P.ESTACAO and F.NPEDIDO = P.NPEDIDO") +
                    kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, F.NFORMULA")),
      lines_(reader.connection(),
             QStringLiteral("Select P.ESTACAO, P.NPEDIDO, C.NFORMULA, C.COMPONENTE, C.UNID, C.QDE, C.GRUPO, C.FATORCORRECAO "
                            "from PEDIDOS P left join COMPEDID C on C.ESTACAO = P.ESTACAO and C.NPEDIDO = P.NPEDIDO") +
                 kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, C.NFORMULA, C.ORDEM, C.RDB$DB_KEY")),
      items_(reader.connection(),
             QStringLiteral("Select P.ESTACAO, P.NPEDIDO, I.CODPROD, I.DESCRICAO, I.UNIDADE, I.QDE, I.CONTROLADA "
                            "from PEDIDOS P left join ITENS I on I.ESTACAO = P.ESTACAO and I.NPEDIDO = P.NPEDIDO") +
                 kStretch + QStringLiteral(" order by P.ESTACAO, P.NPEDIDO, I.RDB$DB_KEY")) {
    data::Statement orders(reader.connection(), kOrders);
    for (const data::Row& r : reader.read(orders, {from, to}).rows)
        orders_.push_back({r[0].toString(), r[1].toInt(), r[2].toString(), r[3].toDate(), r[4].toTime(), {}, {}});
}

const Order& OrdersOfPeriod::at(qsizetype i) {
    Order& order = orders_[size_t(i)];
    if (i >= readUpTo_ && walked(order)) readStretch(i);
    return order;
}

// Reads the details of the orders from `first` on, up to a whole date, and
// lets go of the stretch before.
void OrdersOfPeriod::readStretch(qsizetype first) {
    for (qsizetype i = 0; i < readUpTo_; ++i) {
        orders_[size_t(i)].formulas.clear();
        orders_[size_t(i)].items.clear();
    }
    const qsizetype count = qsizetype(orders_.size());
    const QDate from = orders_[size_t(first)].date;
    const QDate to = orders_[size_t(std::min(first + kStretchOrders, count) - 1)].date;
    qsizetype end = first;
    QHash<OrderKey, Order*> byKey;
    while (end < count && orders_[size_t(end)].date <= to) {
        Order& o = orders_[size_t(end++)];
        byKey.insert({o.station, o.orderNumber}, &o);
    }
    readUpTo_ = end;

    const QList<data::Value> params{from, to, laboratory_};
    for (const data::Row& r : reader_.read(formulas_, params).rows) {
        Order* o = byKey.value(keyOf(r));
        if (r[2].isNull() || !o) continue;
        Formula f;
        f.nformula = r[2].toInt();
        f.codlivro = r[3].toInt();
        f.livro = r[4].toString().left(3);
        f.capsulas = std::max<qint64>(r[5].toInt(), 1);  // below 1 counts as one capsule
        f.rotulos = r[6].toInt() == 0 ? 1 : r[6].toInt();  // no labels counts as one; a negative count stays
        o->formulas.append(f);
    }
    for (const data::Row& r : reader_.read(lines_, params).rows) {
        Order* o = byKey.value(keyOf(r));
        if (r[2].isNull() || !o) continue;
        for (Formula& f : o->formulas)
            if (f.nformula == r[2].toInt()) {
                f.lines.append({r[3].toString().left(40), r[4].toString().left(4), r[6].toString(), r[5].toDouble(), r[7].toDouble()});
                break;
            }
    }
    for (const data::Row& r : reader_.read(items_, params).rows) {
        Order* o = byKey.value(keyOf(r));
        if (!r[2].isNull() && o) o->items.append({r[3].toString().left(40), r[4].toString().left(4), r[6].toString(), r[5].toDouble()});
    }
}

// ---------------------------------------------------------------------------
// The store's laboratory, losses and stock counts

QString storeLaboratory(Reader& reader, const QString& loja) {
    const data::ResultRows found = reader.read(QStringLiteral("Select LABORATORIO, LOJA from TABLAB where LOJA = ?"), {loja});
    if (!found.rows.empty() && found.rows.front()[1].toString() == loja) return found.rows.front()[0].toString();
    return {};
}

// DATA is a time stamp: the whole final day belongs to the period, or a loss
// stamped after midnight on it would reach no balance at all (the next
// period starts the day after).
std::vector<Loss> lossesOfPeriod(Reader& reader, const QString& laboratory, const QDate& from, const QDate& to) {
    std::vector<Loss> losses;
    const data::ResultRows rows =
        reader.read(QStringLiteral("Select COMPONENTE, JUSTIFICATIVA, QUANTIDADE, UNIDADE, DATA from PERDAS "
                                   "where LABORATORIO = ? and DATA >= ? and DATA < ? order by DATA, COMPONENTE, RDB$DB_KEY"),
                    {laboratory, QDateTime(from, QTime(0, 0), Qt::UTC), QDateTime(to.addDays(1), QTime(0, 0), Qt::UTC)});
    for (const data::Row& r : rows.rows) losses.push_back({r[0].toString(), r[1].toString(), r[3].toString(), r[2], r[4].toDate()});
    return losses;
}

namespace {

StockCount countOf(const data::Row& r) { return StockCount{r[0].toDate(), r[1].toString(), r[2], r[3].toString().left(4)}; }

}  // namespace

// By code, so that every run lists a date's counts alike.
QList<StockCount> countsAtStart(Reader& reader, const QString& loja, const QDate& from) {
    QList<StockCount> counts;
    for (const data::Row& r : reader.read(QStringLiteral("Select DATABALANCO, CODIGO, QDE, UNID from BALANCOS "
                                                         "where LOJA = ? and DATABALANCO = ? order by CODIGO"),
                                          {loja, from})
                                  .rows)
        counts.append(countOf(r));
    return counts;
}

// A count on a date the store did not record in DATASBAL is no count of the period.
StockCounts stockCounts(Reader& reader, const QString& loja, const QDate& from, const QDate& to) {
    StockCounts counts;
    counts.atStart = countsAtStart(reader, loja, from);
    for (const data::Row& r :
         reader.read(QStringLiteral("Select B.DATABALANCO, B.CODIGO, B.QDE, B.UNID from BALANCOS B where B.LOJA = ? and B.DATABALANCO in "
                                    "(Select D.DATABALANCO from DATASBAL D where D.LOJA = ? and D.DATABALANCO between ? and ?) "
                                    "order by B.DATABALANCO, B.CODIGO"),
                     {loja, loja, from.addDays(1), to})
             .rows)
        counts.during.append(countOf(r));
    return counts;
}

}  // namespace quenzo::balance
