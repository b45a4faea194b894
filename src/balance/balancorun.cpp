#include "balance/balancorun.h"

#include "balance/phases.h"
#include "balance/runstate.h"

#include "data/datamodules.h"
#include "platform/text.h"

namespace quenzo::balance {

namespace {

// The opening balances, count adjustments and running balances of the
// ledger. A balance that a row cannot hold (a number beyond its column's
// digits) leaves every balance after it wrong: the run stops there and
// names the row, so that the data behind it can be corrected.
void ledgerBalances(RunState& s) {
    try {
        openingBalances(s);
        countAdjustments(s);
        dailyBalances(s);
    } catch (const Error& e) {
        data::ResultSet& ledger = s.dm.EstDet;
        if (ledger.state() != data::ResultSet::State::Edit && ledger.state() != data::ResultSet::State::Insert) throw;
        const QString row = QStringLiteral("%1 em %2 (%3)").arg(ledger.asString(u"COMPONENTE"),
                                                                formatDateTime(u"dd/mm/yyyy", ledger.asDate(u"DATA")),
                                                                ledger.asString(u"HISTORICO"));
        QString reason = e.message();
        if (reason.endsWith(u'.')) reason.chop(1);
        ledger.cancel();
        s.view.hideProgress();
        throw Error(QStringLiteral("Não foi possível gravar o saldo do estoque detalhado de ") + row + QStringLiteral(": ") + reason +
                    QStringLiteral(".\r\rO cálculo do balanço foi interrompido."));
    }
}

}  // namespace

void Montar_Detalhamento_FB(RoutineContext& ctx) {
    RunState s(ctx);
    prologue(s);
    exitsFromOrders(s);
    entriesFromPurchases(s);
    losses(s);
    ledgerBalances(s);
    showMissingDescriptions(s);
    balanceLines(s);
}

}  // namespace quenzo::balance
