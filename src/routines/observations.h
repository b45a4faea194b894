#pragma once

#include "data/connection.h"

#include <QString>

#include <optional>

namespace quenzo::routines {

class EstablishmentRecord;

// The store's observations (OBSBSPO, form V) for the form its
// establishment record describes: of its exercise and form kind, and for
// any other kind than exactly "Anual" of its quarter too; by NUMOBS. Form II
// prints them at its end. Without a record, those of no exercise.
data::ResultRows readObservations(data::Connection& suite, const QString& loja, const std::optional<EstablishmentRecord>& record);

}  // namespace quenzo::routines
