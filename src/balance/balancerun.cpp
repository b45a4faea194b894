#include "balance/balancerun.h"

#include "balance/balancereport.h"
#include "balance/phases.h"
#include "balance/prologue.h"
#include "balance/runstate.h"
#include "balance/writing.h"

#include "data/tables.h"
#include "platform/text.h"

#include <algorithm>

namespace quenzo::balance {

StockCounts movementsOfPeriod(RunState& s, Reader& reader) {
    s.lookups = Lookups::read(reader);
    // The store's own laboratory; the orders' unless a default one is set.
    const QString laboratory = storeLaboratory(reader, s.loja);
    OrdersOfPeriod orders(reader, s.periodStart, s.periodEnd, s.run.defaultLaboratory.isEmpty() ? laboratory : s.run.defaultLaboratory);
    exitsFromOrders(s, orders);
    entriesFromPurchases(s, invoicesReceived(reader, s.periodStart, s.periodEnd));
    losses(s, lossesOfPeriod(reader, laboratory, s.periodStart, s.periodEnd));
    return stockCounts(reader, s.loja, s.periodStart, s.periodEnd);
}

namespace {

// The store's ledger cleared in the transaction that writes the new one,
// and what its columns hold: a ledger that could not be cleared would be
// written a second time over the old one, and one whose columns cannot be
// read would take no row. Either way the run stops before reading anything.
void prepareLedger(RunState& s, StoreRows& store) {
    try {
        store.clear();
    } catch (const Error& e) {
        s.view.showMessage(QStringLiteral("Não foi possível apagar o estoque detalhado anterior desta loja (tabela ESTDET).") +
                               errorDetails(e),
                           QStringLiteral("Atenção!"));
        throw Error(kRunStopped);
    }
    try {
        // Texts are cut to what the server's ESTDET keeps, as the walks read them back.
        s.columns = LedgerColumns(store.ledgerColumns());
    } catch (const Error& e) {
        s.view.showMessage(QStringLiteral("Não foi possível abrir a tabela \"DM.EstDet.db\" de HARVANE.\rA tabela deve estar em uso no momento.") +
                               errorDetails(e),
                           QStringLiteral("Atenção!"));
        throw Error(kRunStopped);
    }
}

// A row the server refuses is left out: a movement is listed with the rows
// that could not be written and the ledger is worked out again without
// it, as if it had never been made; a balance row stops the run, naming it.
bool leaveOut(RunState& s, const std::vector<LedgerRow>& ledger, const QList<data::BatchInsert::Refusal>& refused) {
    for (const data::BatchInsert::Refusal& r : refused) {
        const LedgerRow& row = ledger[size_t(r.row)];
        const auto movement = std::find_if(s.movements.begin(), s.movements.end(), [&](const LedgerRow& m) { return m.sequence == row.sequence; });
        if (movement == s.movements.end()) {
            s.view.hideProgress();
            throw Error(QStringLiteral("Não foi possível gravar o saldo do estoque detalhado de ") + row.named() + QStringLiteral(": ") +
                        r.error.message().simplified() + QStringLiteral(".\r\rO cálculo do balanço foi interrompido."));
        }
        s.failedWrites.append({row.sequence, row.origin, row.text(Col::Componente), row.date(), row.text(Col::Historico),
                               r.error.message().simplified()});
        s.movements.erase(movement);
    }
    return !refused.isEmpty();
}

// The ledger worked out from the movements and counts, and written.
std::vector<LedgerRow> writeLedger(RunState& s, StoreRows& store, const StockCounts& counts) {
    for (;;) {
        std::vector<LedgerRow> ledger = ledgerOf(s, counts);
        s.showPhase(int(ledger.size()), QStringLiteral("Gravando estoque detalhado"));
        const QList<data::BatchInsert::Refusal> refused = store.writeLedger(ledger, [&](qsizetype written) {
            s.progress = int(written);
            s.view.setProgressPosition(std::min(s.progress, s.gaugeMaximum));
            s.view.processPendingEvents();
        });
        s.view.hideProgress();
        if (!leaveOut(s, ledger, refused)) return ledger;
        store.undoLedger();
    }
}

// The lines written, as the form prints them: a line the server refuses is
// told and left off the form.
std::vector<data::Row> writeLines(RunState& s, StoreRows& store, const std::vector<BalanceLine>& lines, LeftOut& leftOut) {
    std::vector<data::Row> rows = store.lineRows(lines);
    const QList<data::BatchInsert::Refusal> refused = store.writeLines(rows);
    for (const data::BatchInsert::Refusal& r : refused) {
        s.view.showMessage(QStringLiteral("Não foi possível salvar as informações na tabela BSPOES\r\nClasse: %1\r\nErro: %2")
                               .arg(r.error.className(), r.error.message()),
                           {}, platform::Icon::Error);
        leftOut.add(lines[size_t(r.row)].substance, QStringLiteral("a linha não pôde ser gravada"));
    }
    for (auto r = refused.crbegin(); r != refused.crend(); ++r) rows.erase(rows.begin() + r->row);
    sortLines(rows);
    return rows;
}

}  // namespace

void runBalance(RoutineContext& ctx) {
    RunState s(ctx.run, ctx.view);
    Reader reader(ctx.suite.connection);
    std::optional<routines::StoreLock> lock;
    prologue(s, ctx, lock);
    StoreRows store(ctx.suite.connection, s.loja);
    prepareLedger(s, store);
    startGauge(s, reader);
    const StockCounts counts = movementsOfPeriod(s, reader);
    if (counts.atStart.isEmpty())
        s.view.showMessage(QStringLiteral("Não existe um balanço para a data ") + formatDateTime(u"dd/mm/yyyy", s.periodStart) +
                           QStringLiteral(".\rO estoque detalhado pode não estar sendo \rmontado corretamente porque todos os "
                                          "saldos \riniciais estarão iguais a zero."));

    const std::vector<LedgerRow> ledger = writeLedger(s, store, counts);
    showMissingDescriptions(s);
    LeftOut leftOut;
    const std::vector<data::Row> lines = writeLines(s, store, balanceLines(s, ledger, leftOut), leftOut);
    store.commit();
    leftOut.show(s.view);
    showAmbiguities(s);

    // The store's rows are all written: another run may start while the
    // report is read.
    lock.reset();
    printBalance(ctx, s.record, lines, routines::kAnnualBalanceForm, QStringLiteral("Não há movimentação no ano."));
}

}  // namespace quenzo::balance
