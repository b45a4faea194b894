/*
 * Carries one balance run between its phases. The gauge keeps its own counter and writes it to the
 * view, capped at the maximum. newRow numbers every row the run makes from one counter.
 * addMovement fills a row through the ledger columns and keeps it, or on a column error records a
 * FailedWrite instead. setBalance turns a column error into one that ends the run.
 */
#include "balance/runstate.h"

namespace quenzo::balance {

QString errorDetails(const Error& error) {
    return QStringLiteral("\r\rClasse: ") + error.className() + QStringLiteral("\rMensagem: ") + error.message();
}

RunState::RunState(const RunValues& runValues, platform::RoutineView& routineView)
    : run(runValues), view(routineView), loja(runValues.loja.left(14)) {}

void RunState::resetGauge(int maximum) {
    gaugeMaximum = maximum;
    progress = 0;
    view.setProgressMaximum(maximum);
    view.setProgressPosition(0);
}

void RunState::stepGauge() {
    ++progress;
    // Only the written position is capped: with a maximum of 10, the twelfth step still shows 10
    // while progress holds 12.
    view.setProgressPosition(std::min(progress, gaugeMaximum));
}

void RunState::showPhase(int maximum, const QString& text) {
    resetGauge(maximum);
    view.showProgress();
    view.setProgressText(text);
}

LedgerRow RunState::newRow(const QString& kind) {
    LedgerRow row;
    row.origin = kind;
    // The number is taken before any column is set, so a failed row keeps its number and the kept
    // movements can skip one, e.g. 0, 1, 3.
    row.sequence = made_++;
    return row;
}

void RunState::addMovement(const QString& kind, std::initializer_list<LedgerField> fields) {
    LedgerRow row = newRow(kind);
    try {
        for (const LedgerField& f : fields) columns.set(row, f.column, f.value);
    } catch (const Error& error) {
        FailedWrite failed{row.sequence, kind, {}, {}, {}, error.message().simplified()};  // one line of the panel
        for (const LedgerField& f : fields) {
            if (f.column == Col::Componente) failed.substance = f.value.toString();
            else if (f.column == Col::Data) failed.date = f.value.toDate();
            else if (f.column == Col::Historico) failed.memo = f.value.toString();
        }
        failedWrites.append(failed);
        return;
    }
    movements.push_back(std::move(row));
}

void RunState::setBalance(LedgerRow& row, Col column, const data::Value& value) {
    try {
        columns.set(row, column, value);
    } catch (const Error& e) {
        QString reason = e.message();
        if (reason.endsWith(u'.')) reason.chop(1);
        view.hideProgress();
        throw Error(QStringLiteral("Não foi possível gravar o saldo do estoque detalhado de ") + row.named() + QStringLiteral(": ") + reason +
                    QStringLiteral(".\r\rO cálculo do balanço foi interrompido."));
    }
}

}  // namespace quenzo::balance
