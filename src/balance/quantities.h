#pragma once

#include <QString>

namespace quenzo::data {
class Connection;
}

namespace quenzo::balance {

// A quantity rounded to the decimals of `mascara` ("0.0000", "0.000") to the
// nearest, ties to the even last digit. A tie is recognised on the value
// written with two more decimals, so 0.0012500001 counts as a tie as well.
double Arredondar_Qde(QStringView mascara, double valor);

// The divisor that converts a quantity from `unidOrig` to `unidDest`, from
// CONVUNID: 1 when the pair (in that order) has no row, 0 when its DIVISOR
// is 0 or empty. One query per call; the run keeps what it read.
double Divisor_Conversao(data::Connection& connection, const QString& unidOrig, const QString& unidDest);

// The laboratory of a store, from TABLAB; empty when the store has no row.
QString Laboratorio_Loja(data::Connection& connection, const QString& loja);

}  // namespace quenzo::balance
