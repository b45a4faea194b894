#include "balance/prologue.h"

#include "routines/period.h"
#include "balance/runstate.h"


namespace quenzo::balance {

namespace {

int countOf(RunState& s, Reader& reader, const QString& sql) {
    return int(reader.read(sql, {s.periodStart, s.periodEnd}).rows.at(0).at(0).toInt());
}

}  // namespace

const QString kRunStopped = QStringLiteral("O cálculo do balanço foi interrompido.");

void prologue(RunState& s, RoutineContext& ctx, std::optional<routines::StoreLock>& lock) {
    s.view.processPendingEvents();
    try {
        lock.emplace(ctx.suite.connection, s.loja, routines::StoreRoutine::Balance);
    } catch (const routines::StoreBusy& e) {
        s.view.showMessage(e.message(), QStringLiteral("Atenção!"));
        throw Error(kRunStopped);
    }
    // The run goes on without the record; its form then has no header.
    s.record = routines::EstablishmentRecord::read(ctx.suite.connection, s.loja);
    if (!s.record) s.view.showMessage(QStringLiteral("(1) Erro na tabela DADOSGER. CNPJ ") + s.loja + QStringLiteral(" não encontrado."));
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
