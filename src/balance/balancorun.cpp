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
    openingBalances(s);
    countAdjustments(s);
    dailyBalances(s);
    showMissingDescriptions(s);
    balanceLines(s);
}

}  // namespace quenzo::balance
