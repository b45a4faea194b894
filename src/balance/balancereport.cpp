#include "balance/balancereport.h"

#include "balance/runstate.h"
#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "platform/messages.h"
#include "routines/reportroutines.h"
#include "routines/forms.h"

namespace quenzo::balance {

void balanceReport(RunState& s, RoutineContext& ctx) {
    data::ResultSet& lines = ctx.dm.balanceLines;
    openStoreLines(lines, s.loja);
    // Stays open for the report's header, and after it.
    data::openEstablishmentRecord(ctx.dm.establishment, s.loja);
    // The form kind as the establishment editor stores it and derives the
    // period from: exactly "Anual" is a year, anything else a quarter.
    const bool annual = s.formKind == u"Anual";
    if (lines.isEmpty()) {
        if (annual) platform::showMessage(QStringLiteral("Não há movimentação no ano."), QStringLiteral("Atenção!"));
        else platform::showMessage(QStringLiteral("Não há movimentação no ") + s.quarter + QStringLiteral(" trimestre."));
    } else {
        routines::openObservations(ctx);
        routines::runForm(ctx, annual ? routines::rvprjctBSPOESAn : routines::rvprjctBSPOESt, QStringLiteral("Report1"));
    }
    lines.close();
    data::ResultSet& period = ctx.dm2.period;
    period.cancel();
    period.close();
}

}  // namespace quenzo::balance
