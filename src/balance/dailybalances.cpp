#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"
#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "platform/text.h"

namespace quenzo::balance {

void dailyBalances(RunState& s) {
    s.dm.DatasBal.close();
    s.dm.Balancos.close();
    data::ResultSet& ledger = s.dm.EstDet;
    openStoreLedger(ledger, s.loja);
    s.resetGauge(ledger.recordCount());
    s.view.showProgress();
    s.view.setProgressText(QStringLiteral("Calculando Saldos Diários"));

    // Each product's rows in date order carry the running balance from the
    // opening count in the first row's SALDOANTERIOR; a row whose SALDOFINAL
    // already holds a count restarts it from the count and keeps the
    // difference in its QDE.
    QString name;
    double balance = 0;  // SALDOFINAL of the row before, as stored
    bool first = true;
    ledger.first();
    while (!ledger.eof()) {
        if (!first) s.stepGauge();
        const QString componente = ledger.asString(u"COMPONENTE");
        const QString measuredOn = formatDateTime(u"dd/mm/yyyy", ledger.asDate(u"DATA"));
        const bool counted = ledger.asFloat(u"SALDOFINAL") > 0;
        ledger.edit();
        if (!first && componente == name) {
            s.setLedgerValue(u"SALDOANTERIOR", Arredondar_Qde(u"0.000", balance));
            if (counted) {
                s.setLedgerValue(u"QDE", Arredondar_Qde(u"0.000", ledger.asFloat(u"SALDOFINAL") - balance));
                s.setLedgerValue(u"HISTORICO", (ledger.asFloat(u"QDE") < 0 ? QStringLiteral("Perda medida em ")
                                                                            : QStringLiteral("Ajuste. Medido em ")) +
                                                   measuredOn);
            }
        } else {
            name = componente;
            if (counted) {
                // The very first row of the walk keeps 3 decimals, every later
                // product 4.
                s.setLedgerValue(u"QDE", Arredondar_Qde(first ? u"0.000" : u"0.0000", ledger.asFloat(u"SALDOFINAL")));
                s.setLedgerValue(u"HISTORICO", QStringLiteral("Qde medida em ") + measuredOn);
            }
        }
        if (!counted)
            s.setLedgerValue(u"SALDOFINAL", Arredondar_Qde(u"0.0000", ledger.asFloat(u"SALDOANTERIOR") + ledger.asFloat(u"QDE")));
        ledger.post();
        balance = ledger.asFloat(u"SALDOFINAL");
        ledger.next();
        if (!first) s.view.processPendingEvents();
        first = false;
    }
    s.view.hideProgress();
}

}  // namespace quenzo::balance
