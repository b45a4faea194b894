#pragma once

#include "routines/routinecontext.h"

namespace quenzo::conference {

// "Conferência do balanço": before the forms are signed, what an inspector
// would question in the store's last balance (the ledger, the balance lines
// and the acquisitions lines stored, over the period in PERIODO): running
// balances below zero, count differences, substances moved without an
// opening count, substances without a DCB or with a DCB in several units,
// purchases from suppliers without a CNPJ. The findings go to the
// consistency panel, which is shown exactly when there is one, and the
// report "Report1" of conferencia.rav lists them with a chart of the
// running balance of each substance named. Without a stored ledger the user
// is told to run the balance first, and nothing else happens. Reads only.
void runConference(RoutineContext& ctx);

}  // namespace quenzo::conference
