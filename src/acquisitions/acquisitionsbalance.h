#pragma once

#include "routines/routinecontext.h"

namespace quenzo::acquisitions {

// The routine behind "Balanço de Aquisições": from the store's
// establishment record, the controlled purchases of its quarter or year, one
// line per purchase line with the supplier's CNPJ, stored in BSPOAQUI and
// printed on the quarterly or annual acquisitions form. A record that gives
// no period opens the establishment editor for the user to complete it, and
// nothing is built.
void runAcquisitionsBalance(RoutineContext& ctx);

}  // namespace quenzo::acquisitions
