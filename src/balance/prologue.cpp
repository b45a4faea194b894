#include "balance/prologue.h"

#include "routines/period.h"
#include "balance/runstate.h"

#include "data/datamodules.h"
#include "platform/messages.h"

namespace quenzo::balance {

namespace {

// The form kind and quarter of the store's establishment record; the run
// goes on without them when the record is missing.
void readEstablishment(RunState& s, data::ResultSet& establishment) {
    data::openEstablishmentRecord(establishment, s.loja);
    if (establishment.asString(u"CGC") != s.loja) {
        platform::showMessage(QStringLiteral("(1) Erro na tabela DADOSGER. CNPJ ") + s.loja + QStringLiteral(" não encontrado."));
    } else {
        s.formKind = establishment.asString(u"ANUALTRIMESTRAL").left(10);
        s.quarter = establishment.asString(u"TRIMESTRE").left(15);
    }
    establishment.close();
}

int countOf(RunState& s, Reader& reader, const QString& sql) {
    return int(reader.read(sql, {s.periodStart, s.periodEnd}).rows.at(0).at(0).toInt());
}

}  // namespace

const QString kRunStopped = QStringLiteral("O cálculo do balanço foi interrompido.");

void prologue(RunState& s, RoutineContext& ctx, std::optional<routines::StoreLock>& lock) {
    s.view.processPendingEvents();
    try {
        lock.emplace(ctx.dm.connection, s.loja, routines::StoreRoutine::Balance);
    } catch (const routines::StoreBusy& e) {
        platform::showMessage(e.message(), QStringLiteral("Atenção!"));
        throw Error(kRunStopped);
    }
    readEstablishment(s, ctx.dm.establishment);
    const routines::StoredPeriod period = routines::runPeriod(ctx, QStringLiteral("informe a Data Inicial e a Data Final."));
    s.periodStart = period.start;
    s.periodEnd = period.end;
}

void startGauge(RunState& s, Reader& reader) {
    // Every order of the period counts, of any type and laboratory: the
    // gauge's maximum comes from counts, so that nothing is walked twice.
    const int orders = countOf(s, reader, QStringLiteral("Select Count(*) as QDEREG from PEDIDOS where DATAPEDIDO between ? and ?"));

    s.view.clearConsistency();
    s.view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES NÃO ENCONTRADAS"));
    s.view.addConsistencyLine(QStringLiteral("   NO CADASTRO DE COMPONENTES"));
    s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));

    const int invoices = countOf(s, reader, QStringLiteral("Select Count(*) as QDEREG from NFISCAL where DATARECEBIM between ? and ?"));
    s.showPhase(orders + invoices, QStringLiteral("Pesquisando pedidos"));
}

}  // namespace quenzo::balance
