#include "data/datamodules.h"

namespace quenzo::data {

namespace {

QString allRows(const QString& tableName) {
    return QStringLiteral("select ") + table(tableName).columnList() + QStringLiteral(" from ") + tableName;
}

void applyRule(ResultSet& r) { r.applyAndRefresh(); }

// The store code goes into every new row of the module's own tables; the
// caller may still overwrite it.
std::function<void(ResultSet&)> storeCodeInto(const QString& column, const QString& lojaAtual) {
    return [column, &lojaAtual](ResultSet& r) { r.setValue(column, lojaAtual); };
}

}  // namespace

TDM::TDM(const QString& lojaAtual)
    : EstDet(QStringLiteral("EstDet"), sqlcon1, &table(u"ESTDET"), allRows(QStringLiteral("ESTDET"))),
      BSPOES(QStringLiteral("BSPOES"), sqlcon1, &table(u"BSPOES"), allRows(QStringLiteral("BSPOES"))),
      DadosGer(QStringLiteral("DadosGer"), sqlcon1, &table(u"DADOSGER"), allRows(QStringLiteral("DADOSGER"))),
      Estacoes(QStringLiteral("Estacoes"), sqlcon1, &table(u"ESTACOES"), allRows(QStringLiteral("ESTACOES"))),
      Usuarios(QStringLiteral("Usuarios"), sqlcon1, &table(u"USUARIOS"), allRows(QStringLiteral("USUARIOS"))),
      BSPOAqui(QStringLiteral("BSPOAqui"), sqlcon1, &table(u"BSPOAQUI"), allRows(QStringLiteral("BSPOAQUI"))),
      ObsBSPO(QStringLiteral("ObsBSPO"), sqlcon1, &table(u"OBSBSPO"), allRows(QStringLiteral("OBSBSPO"))),
      qryAquisicoes(QStringLiteral("qryAquisicoes"), sqlcon1, nullptr,
                    QStringLiteral("Select * from BSPOAqui order by DataNF,Componente"), ResultSet::Kind::Plain),
      qryDadosGer(QStringLiteral("qryDadosGer"), sqlcon1, nullptr, QStringLiteral("Select * from DADOSGER"), ResultSet::Kind::Plain),
      qryBSPOAqui(QStringLiteral("qryBSPOAqui"), sqlcon1, nullptr, {}),
      qry_DadosGer(QStringLiteral("qry_DadosGer"), sqlcon1, nullptr, {}),
      lojaAtual_(lojaAtual) {
    qryBSPOAqui.setSource(&qryAquisicoes);
    qry_DadosGer.setSource(&qryDadosGer);

    for (ResultSet* r : {&EstDet, &BSPOES, &DadosGer, &BSPOAqui}) r->afterPost = applyRule;
    BSPOES.afterDelete = applyRule;
    DadosGer.afterDelete = applyRule;
    BSPOAqui.afterDelete = applyRule;

    for (ResultSet* r : {&EstDet, &BSPOES, &BSPOAqui}) r->onNewRecord = storeCodeInto(QStringLiteral("LOJA"), lojaAtual_);
    DadosGer.onNewRecord = storeCodeInto(QStringLiteral("CGC"), lojaAtual_);
}

void openEstablishmentRecord(ResultSet& dadosGer, const QString& loja) {
    dadosGer.close();
    dadosGer.setCommandText(allRows(QStringLiteral("DADOSGER")) + QStringLiteral(" where CGC = ?"), {loja});
    dadosGer.open();
}

TDM2::TDM2() : Periodo(QStringLiteral("Periodo"), SQLConnection1, &table(u"PERIODO"), allRows(QStringLiteral("PERIODO"))) {
    Periodo.afterPost = applyRule;
}

}  // namespace quenzo::data
