#pragma once

#include "data/value.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace quenzo::sngpc {

// The SNGPC files of the controlled ingredients as plain data: what the
// writer puts into the XML, and where each part came from in the suite, so
// that a finding can name the order, invoice or loss to correct.

// tipoUnidade, unidadeDeMedidaDoInsumo, tipoUnidadePerda
enum class Unit { Gram = 1, Millilitre = 2, Unit = 3 };
// unidadeFarmacotecnica
enum class PharmaceuticalUnit { Gram = 1, Capsule = 2, Tablet = 3, Millilitre = 4 };
// tipoReceituarioInsumo
enum class PrescriptionType {
    SpecialControl = 1,        // receita de controle especial em 2 vias
    NotificationB = 2,         // notificação de receita B
    SpecialNotification = 3,   // notificação de receita especial
    NotificationA = 4,         // notificação de receita A
    Antimicrobial = 5,         // receita de antimicrobiano em 2 vias
};
// motivoPerdaInsumo
enum class LossReason {
    Theft = 1,
    Damage = 2,
    Expiry = 3,
    Seizure = 4,
    ProcessLoss = 5,
    QualityControlSample = 6,
    ExcludedFromLists = 7,
    QualityDeviation = 8,
    ManufacturerRecall = 9,
    ReturnToSupplier = 10,
};
enum class TherapeuticClass { Antimicrobial = 1, SpecialControl = 2 };  // classeTerapeutica
enum class InvoiceOperation { Purchase = 1, Transfer = 2, Sale = 3 };    // tipoOperacaoNotaFiscal
enum class Use { Human = 1, Veterinary = 2 };                           // usoInsumo
enum class Sex { Male = 1, Female = 2 };
enum class AgeUnit { Years = 1, Months = 2 };

// A value of one of the file's code lists and the suite's text it was read
// from. No value when the text maps to none: the check lists it, and the
// writer writes the text as stored, which the schema then refuses.
template <typename T>
struct Coded {
    std::optional<T> value;
    QString stored;
};

// A quantity in the file's unit, or, when the suite's unit reaches none of
// the three, in the suite's unit with no file unit.
struct Quantity {
    data::Decimal amount;
    Coded<Unit> unit;
};

// Where an element came from in the suite.
struct Source {
    enum class Kind { None, Order, Purchase, Transfer, Loss, Stock };
    Kind kind = Kind::None;
    QString station;     // ESTACAO of the order or the loss
    qint64 number = 0;   // NPEDIDO, or the loss's CODIGO
    qint64 formula = 0;  // NFORMULA; 0 for an order as a whole
    QString invoice;     // NOTAFISCAL
    QString supplier;    // the supplier's name
    QString component;   // the register's description of the ingredient
    QDate date;

    // "Pedido 01.1234 de 05/02/2026, fórmula 2", "Nota fiscal 123 de
    // 05/02/2026 (DISTRIBUIDORA X)", "Perda 01.57 de 05/02/2026", each
    // followed by ", COMPONENT" when it names one.
    QString describe() const;
};

// codigoInsumo, numeroLoteInsumo, insumoCNPJFornecedor, as stored: the
// writer writes the DCB and the CNPJ without their punctuation.
struct LotRef {
    QString dcb, lot, supplierCnpj;
};

// insumoEntrada (an entry's line, an inventory lot) and insumoTransferencia
// (which has no therapeutic class).
struct IngredientLine {
    TherapeuticClass therapeuticClass = TherapeuticClass::SpecialControl;
    LotRef lot;
    Quantity quantity;
    QString component;  // the register's description, for findings
};

// notaFiscalEntradaInsumo, notaFiscalTransferenciaInsumo
struct Invoice {
    QString number;  // NOTAFISCAL as stored
    InvoiceOperation operation = InvoiceOperation::Purchase;
    QDate date;
    QString originCnpj, destinationCnpj;
};

struct Entry {  // entradaInsumos: one per purchase invoice
    Source source;
    Invoice invoice;
    std::vector<IngredientLine> lines;
    QDate received;
};

struct Prescriber {
    QString name, registration;
    Coded<QString> council;  // CRM, CRMV, CRO, CRF, RMS
    Coded<QString> uf;
};

struct Buyer {
    QString name;
    Coded<int> documentType;
    QString documentNumber;
    Coded<QString> issuer;  // orgaoExpedidor
    Coded<QString> uf;
};

struct Patient {
    QString name;
    int age = 0;
    AgeUnit ageUnit = AgeUnit::Years;
    Sex sex = Sex::Female;
    QString cid;
};

// substanciaInsumoVendaAoConsumidor: one controlled ingredient of a formula.
struct SaleSubstance {
    std::optional<bool> prolongedUse;  // "S", "N", or empty when unknown
    LotRef lot;
    Quantity perUnit;                  // per pharmaceutical unit
    Coded<PharmaceuticalUnit> pharmaceuticalUnit;
    data::Decimal units;               // quantidadeDeUnidadesFarmacotecnicas
    QString component;                 // the register's description
    QString list;                      // its list under Portaria 344, for findings
};

struct Sale {  // saidaInsumoVendaAoConsumidor: one per dispensed prescription
    Source source;
    Coded<PrescriptionType> prescriptionType;  // stored: the lists it was worked out from
    QString notificationNumber;
    QDate prescriptionDate;
    Prescriber prescriber;
    Coded<Use> use;
    std::optional<Buyer> buyer;
    std::optional<Patient> patient;
    std::vector<SaleSubstance> substances;
    QDate date;
};

struct Transfer {  // saidaInsumoTransferencia
    Source source;
    Invoice invoice;
    std::vector<IngredientLine> lines;  // their therapeutic class is not written
    QDate date;
};

struct Loss {  // saidaInsumoPerda: one lot each
    Source source;
    Coded<LossReason> reason;  // stored: MOTIVO
    IngredientLine line;       // the lot's supplier is written again at the end
    QDate date;
};

// mensagemSNGPC: the movements of one window of 1 to 7 days.
struct MovementFile {
    QString cnpj;  // cnpjEmissor
    QString cpf;   // cpfTransmissor
    QDate start, end;
    std::vector<Entry> entries;
    std::vector<Sale> sales;
    std::vector<Transfer> transfers;
    std::vector<Loss> losses;
};

// mensagemSNGPCInventario: the stock of every controlled ingredient's lot on
// a date.
struct InventoryFile {
    QString cnpj, cpf;
    QDate date;
    std::vector<IngredientLine> lots;
};

}  // namespace quenzo::sngpc
