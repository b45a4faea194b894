#include "balance/views.h"

#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "platform/messages.h"
#include "routines/reportroutines.h"
#include "routines/forms.h"

namespace quenzo::balance {

void viewBalance(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    data::ResultSet& lines = ctx.dm.balanceLines;
    openStoreLines(lines, loja);

    // The record stays open on the store: the forms print the
    // establishment in their header.
    data::ResultSet& establishment = ctx.dm.establishment;
    data::openEstablishmentRecord(establishment, loja);
    QString formKind, quarter;
    if (establishment.asString(u"CGC") == loja) {
        formKind = establishment.asString(u"ANUALTRIMESTRAL").left(10);
        quarter = establishment.asString(u"TRIMESTRE").left(15);
    } else {
        platform::showMessage(QStringLiteral("(2) Erro na tabela DADOSGER. CNPJ ") + loja + QStringLiteral(" não encontrado."));
    }

    if (formKind == u"Anual") {
        if (lines.isEmpty()) {
            platform::showMessage(QStringLiteral("Não há houve no ano."), QStringLiteral("Atenção!"));
        } else {
            routines::openObservations(ctx);
            routines::runForm(ctx, routines::rvprjctBSPOESA, QStringLiteral("rptBal_Anual"));
        }
    } else if (lines.isEmpty()) {
        platform::showMessage(QStringLiteral("Não há movimentação no ") + quarter + QStringLiteral(" trimestre."));
    } else {
        routines::openObservations(ctx);
        routines::runForm(ctx, routines::rvprjctBSPOESt, QStringLiteral("Report1"));
    }
    lines.close();
}

void viewLedger(RoutineContext& ctx) {
    data::ResultSet& ledger = ctx.dm.ledger;
    {
        const platform::WaitingNotice waiting(ctx.view);
        openStoreLedger(ledger, ctx.run.loja);
        ledger.first();
    }
    data::openEstablishmentRecord(ctx.dm.establishment, ctx.run.loja);
    routines::runForm(ctx, routines::rvprjctEstDet, QStringLiteral("Report1"));
    ledger.close();
}

}  // namespace quenzo::balance
