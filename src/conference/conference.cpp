#include "conference/conference.h"

#include "balance/reading.h"
#include "conference/conferencereader.h"
#include "conference/conferencereport.h"
#include "data/datamodules.h"
#include "platform/messages.h"
#include "routines/forms.h"

namespace quenzo::conference {

void runConference(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    const routines::StoredPeriod period =
        routines::runPeriod(ctx, QStringLiteral("calcule o balanço do período antes de conferi-lo."));
    ConferenceInput input;
    {
        const platform::WaitingNotice waiting(ctx.view);
        routines::Reader reader(ctx.dm.connection);
        input = readConference(reader, loja, period);
    }
    if (input.ledger.empty()) {
        platform::showMessage(QStringLiteral("Não há estoque detalhado calculado para esta loja: calcule o balanço antes de conferi-lo."),
                              QStringLiteral("Atenção!"));
        return;
    }

    const Findings findings = check(input);
    ctx.view.clearConsistency();
    for (const QString& line : findingLines(findings)) ctx.view.addConsistencyLine(line);
    if (!findings.empty()) ctx.view.showConsistency();

    data::openEstablishmentRecord(ctx.dm.establishment, loja);
    ctx.reports.setDocumentInfo(routines::formInfo(ctx, QStringLiteral("Conferência do Balanço")));
    runConferenceReport(ctx.reports, input, findings);
}

}  // namespace quenzo::conference
