#include "balance/phases.h"
#include "balance/runstate.h"
#include "balance/storequeries.h"

#include "data/datamodules.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace quenzo::balance {

namespace {

const QString kStopped = QStringLiteral("O cálculo do balanço foi interrompido.");

// The form kind and quarter of the store's establishment record; the run
// goes on without them when the record is missing.
void readEstablishment(RunState& s) {
    data::ResultSet& dadosGer = s.dm.DadosGer;
    openEstablishment(dadosGer, s.loja);
    if (dadosGer.asString(u"CGC") != s.loja) {
        platform::showMessage(QStringLiteral("(1) Erro na tabela DADOSGER. CNPJ ") + s.loja + QStringLiteral(" não encontrado."));
    } else {
        s.formKind = dadosGer.asString(u"ANUALTRIMESTRAL").left(10);
        s.quarter = dadosGer.asString(u"TRIMESTRE").left(15);
    }
    dadosGer.close();
}

// Read before the store's ledger is cleared: a run without a usable period
// would otherwise leave the store without its last ledger and nothing in its place.
void readPeriod(RunState& s) {
    data::ResultSet& periodo = s.ctx.dm2.Periodo;
    periodo.open();
    s.periodStart = periodo.asDate(u"DATAINICIAL");
    s.periodEnd = periodo.asDate(u"DATAFINAL");
    periodo.close();
    if (!s.periodStart.isValid() || !s.periodEnd.isValid())
        throw Error(QStringLiteral("O período do balanço não foi informado: preencha a Data Inicial e a Data Final."));
    // A period ending before it starts selects nothing: the run would clear
    // the store's ledger and balance lines and leave an empty balance.
    if (s.periodEnd < s.periodStart)
        throw Error(QStringLiteral("O período do balanço termina (%1) antes de começar (%2): corrija a Data Inicial e a Data Final.")
                        .arg(formatDateTime(u"dd/mm/yyyy", s.periodEnd), formatDateTime(u"dd/mm/yyyy", s.periodStart)));
    s.periodStartText = formatDateTime(u"mm/dd/yy", s.periodStart);
    s.periodEndText = formatDateTime(u"mm/dd/yy", s.periodEnd);
}

// A ledger that could not be cleared would be written a second time over
// the old one, and one that cannot be opened would take no row: either way
// the balance would be wrong, so the run stops after saying why.
void clearAndOpenLedger(RunState& s) {
    data::ResultSet& estDet = s.dm.EstDet;
    estDet.close();
    try {
        s.dm.sqlcon1.execute(QStringLiteral("Delete from ESTDET where LOJA = ?"), {s.loja});
    } catch (const Error& e) {
        platform::showMessage(QStringLiteral("Não foi possível apagar o estoque detalhado anterior desta loja (tabela ESTDET).") +
                                  errorDetails(e),
                              QStringLiteral("Atenção!"));
        throw Error(kStopped);
    }
    estDet.setCommandText(selectFrom(u"ESTDET", QStringLiteral("where LOJA = '") + escapeQuotes(s.loja) + u'\''));
    try {
        estDet.open();
    } catch (const Error& e) {
        platform::showMessage(QStringLiteral("Não foi possível abrir a tabela \"DM.EstDet.db\" de HARVANE.\rA tabela deve estar em uso no momento.") +
                                  errorDetails(e),
                              QStringLiteral("Atenção!"));
        throw Error(kStopped);
    }
}

int countOf(RunState& s, const QString& sql) {
    data::Statement count(s.dm.sqlcon1, sql);
    return int(s.lookups.read(count, {s.periodStart, s.periodEnd}).rows.at(0).at(0).toInt());
}

}  // namespace

void prologue(RunState& s) {
    s.view.processPendingEvents();
    try {
        s.storeLock.emplace(s.dm.sqlcon1, s.loja, StoreRoutine::Balanco);
    } catch (const StoreBusy& e) {
        platform::showMessage(e.message(), QStringLiteral("Atenção!"));
        throw Error(kStopped);
    }
    readEstablishment(s);
    readPeriod(s);
    clearAndOpenLedger(s);

    // Every order of the period counts, of any type and laboratory: the
    // gauge's maximum comes from counts, so that nothing is walked twice.
    const int orders = countOf(s, QStringLiteral("Select Count(*) as QDEREG from PEDIDOS where DATAPEDIDO between ? and ?"));

    s.view.clearConsistency();
    s.view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES NÃO ENCONTRADAS"));
    s.view.addConsistencyLine(QStringLiteral("   NO CADASTRO DE COMPONENTES"));
    s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));

    const int invoices = countOf(s, QStringLiteral("Select Count(*) as QDEREG from NFISCAL where DATARECEBIM between ? and ?"));

    s.resetGauge(orders + invoices);
    s.view.showProgress();
    s.view.setProgressText(QStringLiteral("Pesquisando pedidos"));
}

}  // namespace quenzo::balance
