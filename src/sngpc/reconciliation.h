#pragma once

#include "sngpc/books.h"

#include "data/value.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quenzo {
struct RoutineContext;
}

namespace quenzo::platform {
class RoutineView;
}

namespace quenzo::sngpc {

// A line of Form II as stored (BSPOES): its quantities in its unit, the
// form's "Zero" read as 0.
struct FormLine {
    QString dcb, component, unit;
    data::Decimal entries, exits, losses;  // four decimals
};

// One DCB's entries, exits and losses as the files carry them and as Form
// II gives them, in the form's unit, and why they differ.
struct ReconciliationLine {
    QString dcb;  // "(sem DCB) COMPONENTE" for a product without one
    QString component, unit;
    data::Decimal fileEntries, fileExits, fileLosses;
    data::Decimal formEntries, formExits, formLosses;
    QStringList causes;  // each once, in the order met

    bool differs() const;
};

struct Reconciliation {
    QDate from, to;
    std::vector<ReconciliationLine> lines;  // by DCB

    bool agrees() const;
    // The lines that differ, each with its figures and causes, for the
    // consistency list and the conference.
    QStringList differences() const;
};

// Compares, DCB by DCB, what the files of the movements carry (each
// quantity brought back to the register's unit and rounded as the ledger
// rounds its rows) with Form II. An element a file cannot carry (a unit
// with no file unit, a loss reason with no code, an ingredient whose list
// asks for no prescription the files know, a sale or loss without its lot)
// is left out of the files' sums and named as the cause of its DCB's
// difference; a difference nothing explains names the ledger.
Reconciliation reconcile(const Movements& movements, const std::vector<FormLine>& form, Books& books, const QDate& from,
                         const QDate& to);

// The store's Form II lines as the last balance stored them.
std::vector<FormLine> storedFormLines(routines::Reader& reader, const QString& loja);

// The books and movements a run of the files already read, for a range
// holding the reconciled period: reconciled without reading them again.
struct ReadMovements {
    Books& books;
    const Movements& movements;
};

// The reconciliation of the store's files for [from, to] with the Form II
// the last balance stored, which must be of that period (throws Error
// saying so otherwise). The movements are read unless `read` gives them.
Reconciliation reconcileStored(RoutineContext& ctx, const QDate& from, const QDate& to,
                               const std::optional<ReadMovements>& read = std::nullopt);

// The same shown: a message with its result, and the differences on the
// consistency list.
Reconciliation runReconciliation(RoutineContext& ctx, const QDate& from, const QDate& to,
                                 const std::optional<ReadMovements>& read = std::nullopt);
// The differences under their heading on the consistency list; nothing
// when the two agree.
void listDifferences(platform::RoutineView& view, const Reconciliation& r);

}  // namespace quenzo::sngpc
