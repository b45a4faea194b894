/*
 * Holds the ledger's ordering and naming rules and keeps memory and server in step: names compare
 * as the server compares them, ledgerOrder sorts row indices in memory, and ledgerOrderBy gives
 * the same order as SQL for reading ESTDET back. LedgerColumns turns each value into what its
 * stored column keeps.
 */
#include "balance/ledger.h"

#include "data/collation.h"
#include "data/tables.h"
#include "platform/text.h"

#include <algorithm>
#include <numeric>

namespace quenzo::balance {

namespace {

// 0 an opening balance (no kind), 1 a movement, 2 a stock-count adjustment
// ("Z"); the server compares the kinds without their trailing blanks.
int kindRank(const data::Value& direction) {
    // Example: "Z  " trims to "Z" and ranks 2, "E" ranks 1, and an all-blank kind ranks 0.
    QString kind = direction.toString();
    while (kind.endsWith(u' ')) kind.chop(1);
    if (kind == u"Z") return 2;
    return kind.isEmpty() ? 0 : 1;
}

}  // namespace

bool sameProduct(QStringView a, QStringView b) { return data::equalAsServer(a, b); }

// Only trailing blanks are removed, so "MORFINA  " keys as "MORFINA"; leading blanks and letter
// case stay as they are.
QString productKey(QString name) {
    while (name.endsWith(u' ')) name.chop(1);
    return name;
}

QString LedgerRow::named() const {
    return QStringLiteral("%1 em %2 (%3)").arg(text(Col::Componente), formatDateTime(u"dd/mm/yyyy", date()), text(Col::Historico));
}

LedgerColumns::LedgerColumns() : columns_(data::storedColumns(data::table(u"ESTDET"), names())) {}

QStringList LedgerColumns::names() {
    return {"CODIGO",        "COMPONENTE", "UNIDADE",    "GRUPO",      "FORMAFARMA", "DATA",       "HISTORICO", "ENTRADASAIDA",
            "QDE",           "SALDOANTERIOR", "SALDOFINAL", "QDEENTRADA", "QDESAIDA", "QDEPERDA", "FORNECEDOR", "LOTE"};
}

void LedgerColumns::set(LedgerRow& row, Col column, const data::Value& value) const {
    // Values are indexed by Col's position, so Col, names() and columns_ must all keep one order.
    row.values[size_t(column)] = data::storedValue(columns_[int(column)], value);
}

std::vector<size_t> ledgerOrder(const std::vector<LedgerRow>& rows) {
    // Indices are sorted, not rows, so each row stays where it is and callers walk the ledger
    // through the returned order.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t i, size_t j) {
        const LedgerRow& a = rows[i];
        const LedgerRow& b = rows[j];
        if (const int c = data::compareValuesAsServer(a[Col::Componente], b[Col::Componente])) return c < 0;
        if (const int c = data::compareValuesAsServer(a[Col::Data], b[Col::Data])) return c < 0;
        const int rankA = kindRank(a[Col::EntradaSaida]), rankB = kindRank(b[Col::EntradaSaida]);
        if (rankA != rankB) return rankA < rankB;
        if (const int c = data::compareValuesAsServer(a[Col::EntradaSaida], b[Col::EntradaSaida])) return c < 0;
        // An adjustment's history and quantity are rewritten by the walk: it
        // keeps its place whatever they become.
        if (rankA == 2) return false;
        if (const int c = data::compareValuesAsServer(a[Col::Historico], b[Col::Historico])) return c < 0;
        return data::compareValuesAsServer(a[Col::Qde], b[Col::Qde]) < 0;
    });
    return order;
}

QString ledgerOrderBy() {
    // Mirrors ledgerOrder term by term: the CASE ranks match kindRank, NULL history and quantity
    // keep adjustments from being ordered by them, and RDB$DB_KEY takes the place of the made
    // order.
    return QStringLiteral(
        "COMPONENTE, DATA, "
        "CASE WHEN ENTRADASAIDA = 'Z' THEN 2 WHEN COALESCE(ENTRADASAIDA, '') = '' THEN 0 ELSE 1 END, ENTRADASAIDA, "
        "CASE WHEN ENTRADASAIDA = 'Z' THEN NULL ELSE HISTORICO END, "
        "CASE WHEN ENTRADASAIDA = 'Z' THEN NULL ELSE QDE END, RDB$DB_KEY");
}

}  // namespace quenzo::balance
