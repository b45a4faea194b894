/*
 * Builds the result sets of the suite and work-area connections and attaches the rules that run on
 * their edits. Each table-backed set reads every described column of its table through allRows,
 * while the plain queries carry fixed SQL and no table description. After a post on the ledger,
 * balance, establishment, acquisition or period set, and after a delete on three of them,
 * applyRule writes the pending changes at once and rereads. Starting a row fills in the store code
 * through storeCodeInto.
 */
#include "data/datamodules.h"

namespace quenzo::data {

namespace {

// Example: for PERIODO this gives "select ", then that table's column list, then " from PERIODO".
QString allRows(const QString& tableName) {
    return QStringLiteral("select ") + table(tableName).columnList() + QStringLiteral(" from ") + tableName;
}

// Writes every pending change of the set and rereads it. When a change is rejected, the reread
// throws, so the error reaches whoever posted or deleted.
void applyRule(ResultSet& r) { r.applyAndRefresh(); }

// The store code goes into every new row of the module's own tables; the
// caller may still overwrite it.
std::function<void(ResultSet&)> storeCodeInto(const QString& column, const QString& loja) {
    // The rule runs from startRow while the set is in Insert, so setValue on the new row is
    // allowed there.
    return [column, &loja](ResultSet& r) { r.setValue(column, loja); };
}

}  // namespace

// connection is declared before the result sets, so it is built before they take a reference to
// it.
SuiteData::SuiteData(const QString& loja)
    : ledger(QStringLiteral("EstDet"), connection, &table(u"ESTDET"), allRows(QStringLiteral("ESTDET"))),
      balanceLines(QStringLiteral("BSPOES"), connection, &table(u"BSPOES"), allRows(QStringLiteral("BSPOES"))),
      establishment(QStringLiteral("DadosGer"), connection, &table(u"DADOSGER"), allRows(QStringLiteral("DADOSGER"))),
      stations(QStringLiteral("Estacoes"), connection, &table(u"ESTACOES"), allRows(QStringLiteral("ESTACOES"))),
      users(QStringLiteral("Usuarios"), connection, &table(u"USUARIOS"), allRows(QStringLiteral("USUARIOS"))),
      acquisitionLines(QStringLiteral("BSPOAqui"), connection, &table(u"BSPOAQUI"), allRows(QStringLiteral("BSPOAQUI"))),
      observations(QStringLiteral("ObsBSPO"), connection, &table(u"OBSBSPO"), allRows(QStringLiteral("OBSBSPO"))),
      acquisitionsQuery(QStringLiteral("qryAquisicoes"), connection, nullptr,
                        QStringLiteral("Select * from BSPOAqui order by DataNF,Componente"), ResultSet::Kind::Plain),
      establishmentQuery(QStringLiteral("qryDadosGer"), connection, nullptr, QStringLiteral("Select * from DADOSGER"), ResultSet::Kind::Plain),
      acquisitionsCache(QStringLiteral("qryBSPOAqui"), connection, nullptr, {}),
      loja_(loja) {
    // The cache has no SQL of its own: with a source, it runs the acquisitions query's text and
    // parameters.
    acquisitionsCache.setSource(&acquisitionsQuery);

    for (ResultSet* r : {&ledger, &balanceLines, &establishment, &acquisitionLines}) r->afterPost = applyRule;
    // ledger gets no afterDelete rule, so its deleted rows stay queued until its next post writes
    // them with the rest.
    balanceLines.afterDelete = applyRule;
    establishment.afterDelete = applyRule;
    acquisitionLines.afterDelete = applyRule;

    for (ResultSet* r : {&ledger, &balanceLines, &acquisitionLines}) r->onNewRecord = storeCodeInto(QStringLiteral("LOJA"), loja_);
    // The establishment's CGC column holds the store code, the same value openEstablishmentRecord
    // filters on.
    establishment.onNewRecord = storeCodeInto(QStringLiteral("CGC"), loja_);
}

void openEstablishmentRecord(ResultSet& establishment, const QString& loja) {
    // open() does nothing on a set already open, so without closing it the new command would never
    // be read.
    establishment.close();
    establishment.setCommandText(allRows(QStringLiteral("DADOSGER")) + QStringLiteral(" where CGC = ?"), {loja});
    establishment.open();
}

WorkAreaData::WorkAreaData() : period(QStringLiteral("Periodo"), connection, &table(u"PERIODO"), allRows(QStringLiteral("PERIODO"))) {
    // Only posting runs the rule here; a deleted period row stays queued.
    period.afterPost = applyRule;
}

}  // namespace quenzo::data
