#pragma once

#include "routines/invoices.h"
#include "routines/lookups.h"
#include "routines/missinglist.h"
#include "routines/reader.h"
#include "data/value.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace quenzo::balance {

// The routines' shared code the balance's phases use by name.
using routines::Component;
using routines::Invoice;
using routines::Lookups;
using routines::MissingList;
using routines::PurchaseLine;
using routines::Reader;

// The condition on PEDIDOS P of the orders the exits walk: of type
// "PEDIDO", dated between the first two parameters, of the laboratory of
// the third (the server compares without trailing blanks; the exact test
// is made on the rows).
const QString& laboratoryOrders();

// An order of the period as the exits read it, with its formulas and items.
struct ComponentLine {  // COMPEDID
    QString substance, unit, group;
    double quantity = 0, correctionFactor = 0;
};

struct Formula {  // PEDIFORM
    qint64 nformula = 0, codlivro = 0;
    QString livro;
    qint64 capsulas = 1, rotulos = 1;
    QList<ComponentLine> lines;
};

struct Item {  // ITENS
    QString description, unit, controlledFlag;
    double quantity = 0;
};

struct Order {  // PEDIDOS
    QString station;
    qint64 orderNumber = 0;
    QString laboratory;
    QDate date;
    QTime time;
    QList<Formula> formulas;
    QList<Item> items;
};

// The orders of type "PEDIDO" taken in the period, by date, station and
// number, read a stretch of dates at a time: their details only for orders
// of `laboratory`, the only ones the exits walk.
class OrdersOfPeriod {
public:
    OrdersOfPeriod(Reader& reader, const QDate& from, const QDate& to, const QString& laboratory);

    qsizetype count() const { return qsizetype(orders_.size()); }
    // The i-th order; the details of an order of the laboratory are read
    // with those of its stretch when it is reached (orders are taken in turn).
    const Order& at(qsizetype i);
    // Whether the exits walk the order: exactly of the laboratory.
    bool walked(const Order& order) const { return order.laboratory == laboratory_; }

private:
    void readStretch(qsizetype first);

    Reader& reader_;
    QString laboratory_;
    std::vector<Order> orders_;
    qsizetype readUpTo_ = 0;
    data::Statement formulas_, lines_, items_;
};

// The store's laboratory (TABLAB); empty when the store has none.
QString storeLaboratory(Reader& reader, const QString& loja);

// A loss of the period (PERDAS) as stored.
struct Loss {
    QString substance, reason, unit;
    data::Value quantity;
    QDate date;
};
// The losses of `laboratory` taken from the first day to the last, whole
// days, by date and description.
std::vector<Loss> lossesOfPeriod(Reader& reader, const QString& laboratory, const QDate& from, const QDate& to);

// One product's stock count (BALANCOS), in its own unit.
struct StockCount {
    QDate date;
    QString code;
    data::Value quantity;
    QString unit;  // 4
};
// The store's counts of the period's first day, and of the count dates
// (DATASBAL) after it up to the period's end; each date's by code.
struct StockCounts {
    QList<StockCount> atStart;
    QList<StockCount> during;  // by date
};
StockCounts stockCounts(Reader& reader, const QString& loja, const QDate& from, const QDate& to);
// Only those of the period's first day, by code: the opening stock.
QList<StockCount> countsAtStart(Reader& reader, const QString& loja, const QDate& from);

}  // namespace quenzo::balance
