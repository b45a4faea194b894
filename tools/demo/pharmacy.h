#pragma once

#include "catalog.h"
#include "options.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quenzo::demo {

enum class Unit { G, MG, KG, ML, L, UN };
QString unitText(Unit unit);
// Size of the unit in grams, millilitres or units.
double unitSize(Unit unit);
Unit registerUnit(const RegisterItem& item);

struct Supplier {
    QString code;  // four digits, as FORNECED and the invoices keep it
    QString name;
    QString cnpj;    // punctuated, as its invoices give it
    QString state;
    bool controlled;             // holds the special authorisation to sell controlled substances
    bool cnpjRegistered = true;  // FORNECED holds the CNPJ
    bool cnpjMistyped = false;   // FORNECED holds it with its last digit mistyped

    // The CNPJ as FORNECED holds it: empty when not registered.
    QString registeredCnpj() const;
};
const QList<Supplier>& suppliers();
// The distributor of the one urgent purchase of a controlled substance that
// ran short, registered in a hurry without its CNPJ; the pharmacy buys
// nothing else from it.
int urgentSupplier();
// A branch of a licensed distributor, registered with a check digit of its
// CNPJ mistyped; one purchase of a controlled substance comes from it.
int mistypedSupplier();
// The supplier the pharmacy buys the n-th register item from: controlled
// substances from the licensed distributors, the rest from the specialist
// of their kind.
int supplierOf(int registerIndex);
const QStringList& makers();

struct FormulaLine {
    int item;             // in the register; -1 when the description is not registered
    QString description;  // as typed at the counter
    double quantity;      // in `unit`, two decimals as COMPEDID keeps it
    Unit unit;
    double correctionFactor; // the line's own factor; 0: the register's
    // Of a controlled substance: the lot weighed and its supplier.
    QString batch = {};
    int batchSupplier = -1;
};

struct Formula {
    int formulaNumber = 0;
    QString dosageForm, use, dosage, volumeUnit;
    int capsules = 0;
    int labels = 1;
    double volume = 0;
    QString book;
    int bookCode = 0;
    double price = 0;
    QList<FormulaLine> lines;
    // The prescription: its date, and the number of the notification the
    // lists A, B, C2 and C3 need (empty for the others).
    QDate prescribedOn;
    QString notification;
};

struct OrderItem {
    int item;
    double quantity;
    Unit unit;
    double price;  // per unit
    // Of a controlled substance: as on a formula.
    QString batch = {};
    int batchSupplier = -1;
    QDate prescribedOn = {};
    QString notification = {};
};

struct Order {
    int orderNumber = 0;
    QDate date;
    QTime time;
    QString type;
    QString laboratory;
    int customer = 0;
    int prescriber = 0;
    QString council = QStringLiteral("CRM"), councilState = QStringLiteral("SP");  // of the prescriber
    bool delivery = false;
    QList<Formula> formulas;
    QList<OrderItem> items;
};

struct PurchaseLine {
    int item;             // in the register; -1 for a product the register lacks
    QString description;
    QString code;
    double quantity;
    Unit unit;
    double unitPrice;
    QString batch;
    QDate madeOn, expiresOn;
    int maker;
    // Part of the quantity delivered under a second lot; 0: one lot.
    QString secondBatch = {};
    double secondQuantity = 0;
};

struct Invoice {
    int code = 0;
    QString number;
    int supplier = 0;
    QDate issuedOn, receivedOn;
    QString nfeKey;
    QList<PurchaseLine> lines;
};

struct Loss {
    int code = 0;
    int item;
    QDate date;
    QTime time;
    double quantity;
    Unit unit;
    QString laboratory;
    QString reason;  // JUSTIFICATIVA
    QString cause;   // MOTIVO, as the staff types it
    QString batch;
    int supplier;
};

struct Count {
    QDate date;
    int item;
    double quantity;
    Unit unit;
};

// A quarter of one store, made up in memory before anything is written.
struct Pharmacy {
    int registerSize = 0;
    QList<Order> orders;
    QList<Invoice> invoices;
    QList<Loss> losses;
    QList<Count> counts;
    QList<QDate> countDates;    // counts inside the period
    QList<QDate> balanceDates;  // the count dates DATASBAL gets: the period start too, unless another store holds it
    QStringList observations;
    QString otherLaboratory;

    // Figures for the summary.
    int formulas = 0;
    int formulaLines = 0;
    int controlledLines = 0;
    int itemLines = 0;
    int ordersCounted = 0;        // type PEDIDO of the store's laboratory
    int ordersBeforeCutOver = 0;  // among those
    int controlledInBalance = 0;  // controlled substances the balance will list
};

// The description of a line the register does not hold, and of a purchase
// whose code the register does not hold: problems real databases have.
inline const QString kMisspeltDescription = QStringLiteral("CLORIDRATO DE SIBUTRAMNA");
inline const QString kUnregisteredPurchase = QStringLiteral("DIAZEPAM MICRONIZADO");

// What other stores already hold that the pharmacy must not repeat.
struct Occupied {
    // "supplier|number" of other stations' invoices: purchase lines are found
    // by invoice number and supplier alone.
    QSet<QString> invoices;
    // Count dates of other stores: DATASBAL admits each date once.
    QSet<QDate> countDates;
};

Pharmacy buildPharmacy(const DemoOptions& options, const Occupied& occupied = {});

// Names for the people on orders, deliveries and prescriptions.
QString personName(int index);
QString prescriberName(int index);
QString prescriberCrm(int index);

}  // namespace quenzo::demo
