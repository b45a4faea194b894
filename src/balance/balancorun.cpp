#include "balance/balancorun.h"

#include "balance/phases.h"
#include "balance/runstate.h"

namespace quenzo::balance {

void Montar_Detalhamento_FB(RoutineContext& ctx) {
    RunState s(ctx);
    prologue(s);
    exitsFromOrders(s);
    entriesFromPurchases(s);
    losses(s);
    // Opening balances, stock counts and daily balances come here, before
    // the consistency panel; the balance lines and the report after it.
    showMissingDescriptions(s);
}

}  // namespace quenzo::balance
