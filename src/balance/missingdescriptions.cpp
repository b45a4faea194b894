#include "balance/phases.h"
#include "balance/runstate.h"

#include "platform/text.h"

#include <algorithm>

namespace quenzo::balance {

void showMissingDescriptions(RunState& s) {
    // Every stored entry is listed as it was stored, 40 characters included.
    if (s.missing.misses() > 0)
        for (const QString& entry : s.missing.entries()) s.view.addConsistencyLine(entry);

    // A row the ledger did not take is missing from the balance: it must be
    // seen before the balance is signed.
    if (!s.failedWrites.isEmpty()) {
        s.view.addConsistencyLine({});
        s.view.addConsistencyLine(QStringLiteral("   MOVIMENTOS NÃO GRAVADOS"));
        s.view.addConsistencyLine(QStringLiteral("   NO ESTOQUE DETALHADO"));
        s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
        // In the order the rows were made, whichever way they were refused.
        QList<FailedWrite> failed = s.failedWrites;
        std::stable_sort(failed.begin(), failed.end(), [](const FailedWrite& a, const FailedWrite& b) { return a.sequence < b.sequence; });
        for (const FailedWrite& f : failed)
            s.view.addConsistencyLine(QStringLiteral("%1 de %2: %3 - %4 - %5")
                                          .arg(f.kind, formatDateTime(u"dd/mm/yyyy", f.date), f.substance, f.memo, f.error));
    }

    // A quantity in a unit the conversions do not know was summed as if it
    // were in the register's unit: the pharmacist adds the conversion (as
    // CONVUNID needs it, origin and destination) and runs the balance again.
    const QList<Lookups::Unconverted>& unconverted = s.lookups.unconverted();
    if (!unconverted.isEmpty()) {
        s.view.addConsistencyLine({});
        s.view.addConsistencyLine(QStringLiteral("   CONVERSÕES DE UNIDADE NÃO CADASTRADAS"));
        s.view.addConsistencyLine(QStringLiteral("   (origem → destino; quantidades somadas sem conversão)"));
        s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
        const auto unit = [](const QString& u) { return u.isEmpty() ? QStringLiteral("(sem unidade)") : u; };
        for (const Lookups::Unconverted& u : unconverted)
            s.view.addConsistencyLine(QStringLiteral("%1 → %2%3 (%4 %5)")
                                          .arg(unit(u.fromUnit), unit(u.toUnit),
                                               u.zeroDivisor ? QStringLiteral(" com divisor 0") : QString())
                                          .arg(u.uses)
                                          .arg(u.uses == 1 ? QStringLiteral("lançamento") : QStringLiteral("lançamentos")));
    }

    if (s.missing.misses() > 0 || !s.failedWrites.isEmpty() || !unconverted.isEmpty()) s.view.showConsistency();
}

}  // namespace quenzo::balance
