#pragma once

#include "data/connection.h"
#include "routines/deadline.h"
#include "routines/period.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quenzo::routines {

// A store's establishment and form identification record (DADOSGER, one row
// per store), read once by a routine: every column as stored, which the
// forms print in their header and foot, and the fields the rules read, each
// cut to the width its column has.
class EstablishmentRecord {
public:
    // A DADOSGER row, its values in the table's column order.
    explicit EstablishmentRecord(data::Row row);

    // The store's record, in one query with the store bound; none when the
    // store has none.
    static std::optional<EstablishmentRecord> read(data::Connection& suite, const QString& loja);
    // The stores that have a record, by CNPJ.
    static QStringList stores(data::Connection& suite);

    // Every column as stored, in the table's order.
    const data::Row& row() const { return row_; }

    const QString& cnpj() const { return cnpj_; }          // CGC
    const QString& firm() const { return firm_; }          // FIRMA
    const QString& formKind() const { return formKind_; }  // ANUALTRIMESTRAL: "Anual" or "Trimestral"
    const QString& quarter() const { return quarter_; }    // TRIMESTRE: "Primeiro" to "Quarto"
    const QString& exercise() const { return exercise_; }  // EXERCICIO: the year
    const QString& pharmacist() const { return pharmacist_; }  // FARMACEUTICO, who signs the forms

    // Exactly "Anual" is the annual form; anything else the quarterly one,
    // as the editor stores it and every routine reads it.
    bool annual() const { return formKind_ == u"Anual"; }

    // The reporting period the record names: the whole exercise for the
    // annual form, its quarter otherwise; none when it names no quarter,
    // and marked when the exercise is no year.
    ExercisePeriod period() const;
    // The form the store files: the record's period, or without a usable
    // year (or, for the quarterly form, quarter) the latest period of its
    // kind that ended before `today`.
    FilingPeriod filingPeriod(const QDate& today) const;
    // When that form is due, as seen on `today`.
    FilingDeadline deadline(const QDate& today) const;

private:
    data::Row row_;
    QString cnpj_, firm_, formKind_, quarter_, exercise_, pharmacist_;
};

}  // namespace quenzo::routines
