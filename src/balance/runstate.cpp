#include "balance/runstate.h"

#include "data/datamodules.h"
#include "data/dberror.h"
#include "data/tables.h"
#include "platform/text.h"

#include <cmath>

namespace quenzo::balance {

namespace {

// A number the column cannot hold must fail the row, not reach the database
// as another number: DECIMAL(15,6) keeps 9 digits before the point.
void requireFits(QStringView column, const data::Value& value) {
    if (value.type() != data::Value::Type::Double) return;
    const data::TableDef& ledger = data::table(u"ESTDET");
    const data::ColumnDef& def = ledger.columns[ledger.indexOf(column)];
    if (def.type != data::ColumnDef::Type::Decimal) return;
    const double v = value.toDouble();
    if (std::isfinite(v) && std::abs(std::round(v * std::pow(10.0, def.scale))) < std::pow(10.0, def.width)) return;
    throw Error(QStringLiteral("o valor %1 não cabe na coluna %2 (%3 dígitos, %4 decimais)")
                    .arg(QString::number(v, 'g', 17).replace(u'.', u','), column.toString())
                    .arg(def.width)
                    .arg(def.scale));
}

}  // namespace

QString errorDetails(const Error& error) {
    return QStringLiteral("\r\rClasse: ") + error.className() + QStringLiteral("\rMensagem: ") + error.message();
}

RunState::RunState(RoutineContext& context)
    : ctx(context), dm(context.dm), view(context.view), loja(context.run.LojaAtual.left(14)), lookups(context.dm.sqlcon1) {}

void RunState::resetGauge(int maximum) {
    gaugeMaximum = maximum;
    progress = 0;
    view.setProgressMaximum(maximum);
    view.setProgressPosition(0);
}

void RunState::stepGauge() {
    ++progress;
    view.setProgressPosition(std::min(progress, gaugeMaximum));
}

void RunState::appendLedgerRow(const QString& kind, std::initializer_list<LedgerField> fields) {
    data::ResultSet& estDet = dm.EstDet;
    try {
        estDet.append();
        for (const LedgerField& f : fields) setLedgerValue(f.column, f.value);
        estDet.post();
        return;
    } catch (const Error& error) {
        if (data::connectionLost(error)) throw;
        FailedWrite failed{kind, {}, {}, {}, {}};
        for (const LedgerField& f : fields) {
            if (f.column == u"COMPONENTE") failed.componente = f.value.toString();
            else if (f.column == u"DATA") failed.data = f.value.toDate();
            else if (f.column == u"HISTORICO") failed.historico = f.value.toString();
        }
        const QStringList why = estDet.rejections();
        failed.error = (why.isEmpty() ? error.message() : why.join(QStringLiteral("; "))).simplified();  // one line of the panel
        failedWrites.append(failed);
        // Closing drops the refused row with its pending change, so that the
        // rows that follow are written on their own; the store's ledger is
        // then read again for them.
        estDet.close();
        estDet.open();
    }
}

void RunState::setLedgerValue(QStringView column, const data::Value& value) {
    requireFits(column, value);
    dm.EstDet.setValue(column, value);
}

}  // namespace quenzo::balance
