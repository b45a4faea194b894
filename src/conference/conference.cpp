/*
 * Checks a store's last balance before its forms are signed. It reads the stored period and the
 * conference input behind a waiting notice, and stops with a warning when no ledger is stored. It
 * then lists each finding on the consistency panel and adds the SNGPC reconciliation for stores
 * that send files. The panel is shown only when something was found or differs, and the report is
 * printed.
 */
#include "conference/conference.h"

#include "balance/reading.h"
#include "conference/conferencereader.h"
#include "conference/conferencereport.h"
#include "routines/suitedata.h"
#include "sngpc/reconciliation.h"
#include "sngpc/state.h"

namespace quenzo::conference {

void runConference(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    const routines::StoredPeriod period =
        routines::runPeriod(ctx, QStringLiteral("calcule o balanço do período antes de conferi-lo."));
    ConferenceInput input;
    {
        const platform::WaitingNotice waiting(ctx.view);
        routines::Reader reader(ctx.suite.connection);
        input = readConference(reader, loja, period);
    }
    if (input.ledger.empty()) {
        ctx.view.showMessage(QStringLiteral("Não há estoque detalhado calculado para esta loja: calcule o balanço antes de conferi-lo."),
                             QStringLiteral("Atenção!"));
        return;
    }

    const Findings findings = check(input);
    // The panel is cleared first so lines left by an earlier check do not mix with these.
    ctx.view.clearConsistency();
    for (const QString& line : findingLines(findings)) ctx.view.addConsistencyLine(line);
    // A store that sends SNGPC files answers for them too: what they carry
    // must be what Form II says.
    bool differs = false;
    if (sngpc::sendsFiles(ctx.suite.connection, loja)) {
        const sngpc::Reconciliation r = sngpc::reconcileStored(ctx, period.start, period.end);
        sngpc::listDifferences(ctx.view, r);
        differs = !r.agrees();
    }
    if (!findings.empty() || differs) ctx.view.showConsistency();

    printConference(ctx, routines::EstablishmentRecord::read(ctx.suite.connection, loja), input, findings);
}

}  // namespace quenzo::conference
