#pragma once

#include "routines/establishmentrecord.h"
#include "routines/forms.h"
#include "routines/routinecontext.h"

#include <optional>
#include <vector>

namespace quenzo::balance {

// The store's balance lines as stored, every BSPOES column, in the order
// Form II lists them.
std::vector<data::Row> storedLines(data::Connection& suite, const QString& loja);

// Balance lines a run made, put in that order.
void sortLines(std::vector<data::Row>& lines);

// Form II over the store's balance lines (every BSPOES column), with the
// observations of the form its record describes: `annualForm` when the
// record says exactly "Anual", the quarterly form otherwise. Without a line,
// a message instead: `noneInYear` for a year.
void printBalance(RoutineContext& ctx, const std::optional<routines::EstablishmentRecord>& record, const std::vector<data::Row>& lines,
                  const routines::Form& annualForm, const QString& noneInYear);

}  // namespace quenzo::balance
