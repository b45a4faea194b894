#pragma once

#include <QString>

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::balance {

// "Select {column list} from {table} {rest}": every query of a table selects
// the table's whole column list, in its order.
QString selectFrom(QStringView table, const QString& rest);

// The result sets the balance and its views open on one store's rows, each
// closed first and then opened on its new query.

// The store's ledger in the order the balance walks it.
void openStoreLedger(data::ResultSet& estDet, const QString& loja);
// The store's balance lines by COMPONENTE.
void openStoreLines(data::ResultSet& balanceLines, const QString& loja);

}  // namespace quenzo::balance
