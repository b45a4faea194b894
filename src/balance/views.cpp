/*
 * Hands what the last balance run stored to its forms. viewBalance passes the stored lines and the
 * establishment record to printBalance. viewLedger reads the store's whole ESTDET ledger in the
 * balance's order and runs the ledger form on it.
 */
#include "balance/views.h"

#include "balance/balancereport.h"
#include "balance/ledger.h"

#include "data/tables.h"
#include "routines/establishmentrecord.h"
#include "routines/forms.h"
#include "routines/suitedata.h"

namespace quenzo::balance {

void viewBalance(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    const std::vector<data::Row> lines = storedLines(ctx.suite.connection, loja);
    const std::optional<routines::EstablishmentRecord> record = routines::EstablishmentRecord::read(ctx.suite.connection, loja);
    // A missing record is only reported, and the balance is still printed with no record.
    if (!record) ctx.view.showMessage(QStringLiteral("(2) Erro na tabela DADOSGER. CNPJ ") + loja + QStringLiteral(" não encontrado."));
    printBalance(ctx, record, lines, routines::kAnnualBalanceViewForm, QStringLiteral("Não há houve no ano."));
}

void viewLedger(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    data::ResultRows ledger;
    {
        const platform::WaitingNotice waiting(ctx.view);
        ledger = ctx.suite.connection.query(
            data::table(u"ESTDET").selectAll() + QStringLiteral(" where LOJA = ? order by ") + ledgerOrderBy(),
            {loja});
    }
    routines::FormRows rows;
    rows.add(routines::kLedgerConnection, ledger);
    routines::runForm(ctx, routines::kLedgerForm, routines::EstablishmentRecord::read(ctx.suite.connection, loja), rows);
}

}  // namespace quenzo::balance
