/*
 * Builds a table's query from its full column list and reopens a store's result set on that query.
 */
#include "balance/storequeries.h"

#include "balance/ledger.h"
#include "data/resultset.h"
#include "data/tables.h"

namespace quenzo::balance {

namespace {

void reopen(data::ResultSet& r, const QString& sql, const QString& loja) {
    // Closing first lets the same result set be reused, and the store code is the query's only
    // parameter.
    r.close();
    r.setCommandText(sql, {loja});
    r.open();
}

}  // namespace

QString selectFrom(QStringView table, const QString& rest) {
    return QStringLiteral("Select ") + data::table(table).columnList() + QStringLiteral(" from ") + table.toString() + u' ' + rest;
}

void openStoreLedger(data::ResultSet& estDet, const QString& loja) {
    reopen(estDet, selectFrom(u"ESTDET", QStringLiteral("where LOJA = ? order by ") + ledgerOrderBy()), loja);
}

void openStoreLines(data::ResultSet& balanceLines, const QString& loja) {
    reopen(balanceLines, selectFrom(u"BSPOES", QStringLiteral("where LOJA = ? order by Componente")), loja);
}

}  // namespace quenzo::balance
