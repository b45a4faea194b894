/*
 * Reads, orders and prints a store's balance lines from BSPOES. storedLines gets them from the
 * server already ordered by component and then by row identity; sortLines gives lines built in
 * memory that same order by comparing names as the server does. printBalance hands the lines and
 * the store's observations to the annual or the quarterly form, or shows a message when there are
 * no lines.
 */
#include "balance/balancereport.h"

#include "data/collation.h"
#include "data/tables.h"
#include "routines/observations.h"

#include <algorithm>

namespace quenzo::balance {

namespace {

constexpr size_t kComponente = 2;  // LOJA, DCB, COMPONENTE, ...

}  // namespace

std::vector<data::Row> storedLines(data::Connection& suite, const QString& loja) {
    return suite
        .query(data::table(u"BSPOES").selectAll() +
                   QStringLiteral(" where LOJA = ? order by COMPONENTE, RDB$DB_KEY"),
               {loja})
        .rows;
}

// By name as the server orders them; lines of one name keep the order they
// were written in, the server's too.
void sortLines(std::vector<data::Row>& lines) {
    // stable_sort keeps lines with equal names in the order they were written, as the RDB$DB_KEY
    // term does in storedLines.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const data::Row& a, const data::Row& b) { return data::compareValuesAsServer(a[kComponente], b[kComponente]) < 0; });
}

void printBalance(RoutineContext& ctx, const std::optional<routines::EstablishmentRecord>& record, const std::vector<data::Row>& lines,
                  const routines::Form& annualForm, const QString& noneInYear) {
    // Without a record, the balance counts as quarterly and the quarter in the message is empty.
    const bool annual = record && record->annual();
    if (lines.empty()) {
        if (annual) ctx.view.showMessage(noneInYear, QStringLiteral("Atenção!"));
        else ctx.view.showMessage(QStringLiteral("Não há movimentação no ") + (record ? record->quarter() : QString()) + QStringLiteral(" trimestre."));
        return;
    }
    routines::FormRows rows;
    rows.addTable(routines::kBalanceLinesConnection, u"BSPOES", lines);
    rows.add(routines::kObservationsConnection, routines::readObservations(ctx.suite.connection, ctx.run.loja, record));
    routines::runForm(ctx, annual ? annualForm : routines::kQuarterlyBalanceForm, record, rows);
}

}  // namespace quenzo::balance
