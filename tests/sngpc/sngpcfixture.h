#pragma once

// A window of a small pharmacy with one element of each kind, every value
// valid, and its inventory: the tests change one thing at a time.

#include "sngpc/document.h"

#include <QMetaType>

#include <functional>

namespace quenzo::test {

// One change to a fixture, for a table of cases.
using MovementChange = std::function<void(sngpc::MovementFile&)>;

inline data::Decimal dec(const char* text) { return *data::Decimal::parse(QString::fromLatin1(text)); }
inline sngpc::Quantity grams(const char* text) { return {dec(text), {sngpc::Unit::Gram, QStringLiteral("G")}}; }
inline QDate feb(int day) { return QDate(2026, 2, day); }

// "12.345.678/0001-95" is the pharmacy; "61.190.096/0001-92" its
// distributor; "98.765.432/0001-98" the store a transfer goes to.
inline const QString kPharmacy = QStringLiteral("12.345.678/0001-95");
inline const QString kDistributor = QStringLiteral("61.190.096/0001-92");
inline const QString kOtherStore = QStringLiteral("98765432000198");
inline const QString kPharmacist = QStringLiteral("529.982.247-25");

inline sngpc::LotRef clonazepamLot() { return {QStringLiteral("02236"), QStringLiteral("CLZ2601"), kDistributor}; }

inline sngpc::Entry sampleEntry() {
    sngpc::Entry e;
    e.source = {sngpc::Source::Kind::Purchase, {}, 0, 0, QStringLiteral("000123"), QStringLiteral("DISTRIBUIDORA ALFA"), {}, feb(2)};
    e.invoice = {QStringLiteral("000123"), sngpc::InvoiceOperation::Purchase, feb(2), kDistributor, kPharmacy};
    e.lines.push_back({sngpc::TherapeuticClass::SpecialControl, clonazepamLot(), grams("10"), QStringLiteral("CLONAZEPAM")});
    e.received = feb(3);
    return e;
}

inline sngpc::Sale sampleSale() {
    sngpc::Sale s;
    s.source = {sngpc::Source::Kind::Order, QStringLiteral("01"), 1234, 1, {}, {}, {}, feb(5)};
    s.prescriptionType = {sngpc::PrescriptionType::NotificationB, QStringLiteral("lista B1")};
    s.notificationNumber = QStringLiteral("SP1234567");
    s.prescriptionDate = feb(4);
    s.prescriber = {QStringLiteral("João Conceição"), QStringLiteral("123456"), {QStringLiteral("CRM"), QStringLiteral("CRM")},
                    {QStringLiteral("SP"), QStringLiteral("SP")}};
    s.use = {sngpc::Use::Human, QStringLiteral("1")};
    s.buyer = sngpc::Buyer{QStringLiteral("Maria José Araújo"), {2, QStringLiteral("RG")}, QStringLiteral("12.345.678-9"),
                           {QStringLiteral("SSP"), QStringLiteral("SSP")}, {QStringLiteral("SP"), QStringLiteral("SP")}};
    s.patient = sngpc::Patient{QStringLiteral("Ana Lúcia Araújo"), 34, sngpc::AgeUnit::Years, sngpc::Sex::Female, QString()};
    s.substances.push_back({true, clonazepamLot(), grams("0.002"), {sngpc::PharmaceuticalUnit::Capsule, QStringLiteral("CÁPSULAS / CAPS")},
                            dec("60"), QStringLiteral("CLONAZEPAM"), QStringLiteral("B1")});
    s.date = feb(5);
    return s;
}

inline sngpc::Transfer sampleTransfer() {
    sngpc::Transfer t;
    t.source = {sngpc::Source::Kind::Transfer, {}, 0, 0, QStringLiteral("456"), {}, {}, feb(6)};
    t.invoice = {QStringLiteral("456"), sngpc::InvoiceOperation::Transfer, feb(6), kPharmacy, kOtherStore};
    t.lines.push_back({sngpc::TherapeuticClass::SpecialControl, clonazepamLot(), grams("1"), QStringLiteral("CLONAZEPAM")});
    t.date = feb(6);
    return t;
}

inline sngpc::Loss sampleLoss() {
    sngpc::Loss l;
    l.source = {sngpc::Source::Kind::Loss, QStringLiteral("01"), 57, 0, {}, {}, {}, feb(7)};
    l.reason = {sngpc::LossReason::Expiry, QStringLiteral("VENCIMENTO")};
    l.line = {sngpc::TherapeuticClass::SpecialControl, clonazepamLot(), grams("0.5"), QStringLiteral("CLONAZEPAM")};
    l.date = feb(7);
    return l;
}

// 1 to 7 February 2026: 10 g bought, 0.12 g dispensed, 1 g transferred,
// 0.5 g lost, all of one lot.
inline sngpc::MovementFile sampleWindow() {
    sngpc::MovementFile f{kPharmacy, kPharmacist, feb(1), feb(7), {sampleEntry()}, {sampleSale()}, {sampleTransfer()}, {sampleLoss()}};
    return f;
}

inline sngpc::InventoryFile sampleInventory() {
    return {kPharmacy, kPharmacist, QDate(2026, 1, 31),
            {{sngpc::TherapeuticClass::SpecialControl, {QStringLiteral("02236"), QStringLiteral("CLZ2512"), kDistributor}, grams("2.5"),
              QStringLiteral("CLONAZEPAM")}}};
}

}  // namespace quenzo::test

Q_DECLARE_METATYPE(quenzo::test::MovementChange)
