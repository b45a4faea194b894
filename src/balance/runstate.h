#pragma once

#include "balance/lookups.h"
#include "balance/missinglist.h"
#include "balance/storelock.h"
#include "data/value.h"
#include "reports/routinecontext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace quenzo::data {
class TDM;
}

namespace quenzo::balance {

// A ledger row the database did not take, kept for the consistency panel.
struct FailedWrite {
    QString kind;  // which phase wrote it, in words
    QString componente;
    QDate data;
    QString historico;
    QString error;
};

// "\r\rClasse: {class}\rMensagem: {message}": how the run's messages name
// the error behind them.
QString errorDetails(const Error& error);

// One column of a ledger row and the value it gets.
struct LedgerField {
    QStringView column;
    data::Value value;
};

// Everything one balance run carries from phase to phase: what the prologue
// read, the progress gauge, the missing descriptions, the ledger rows that
// could not be written and the look-ups read so far. Created at the start of
// a run and gone at its end.
class RunState {
public:
    explicit RunState(RoutineContext& context);

    RoutineContext& ctx;
    data::TDM& dm;
    platform::RoutineView& view;

    QString loja;      // store code, at most 14
    // Held from the start of the run until the store's rows are written.
    std::optional<StoreLock> storeLock;
    QString formKind;  // DADOSGER.ANUALTRIMESTRAL, at most 10; empty without the record
    QString quarter;   // DADOSGER.TRIMESTRE, at most 15; empty without the record
    QDate periodStart, periodEnd;
    QString periodStartText, periodEndText;  // "mm/dd/yy"

    // The gauge: `progress` is the counter written to it, held at the
    // maximum once it passes it.
    int progress = 0;
    int gaugeMaximum = 0;
    void resetGauge(int maximum);
    void stepGauge();

    // Descriptions not found in the components register.
    MissingList Descricoes_Nao_Encontradas;

    // Appends one ledger row with the columns set in the order given and
    // posts it, which writes it at once in its own transaction. A row the
    // database refuses is kept in `failedWrites` and the run goes on.
    void appendLedgerRow(const QString& kind, std::initializer_list<LedgerField> fields);
    QList<FailedWrite> failedWrites;

    // Sets a column of the ledger row being edited or appended; a number
    // the column cannot hold throws instead of reaching the database as
    // another number.
    void setLedgerValue(QStringView column, const data::Value& value);

    // Stock counts of the period start, for the gauge of the count adjustments.
    int countsAtStart = 0;

    Lookups lookups;
};

}  // namespace quenzo::balance
