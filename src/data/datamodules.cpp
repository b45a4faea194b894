#include "data/datamodules.h"

namespace quenzo::data {

namespace {

QString allRows(const QString& tableName) {
    return QStringLiteral("select ") + table(tableName).columnList() + QStringLiteral(" from ") + tableName;
}

QString firstRow(const QString& select, const QString& tableName) {
    return select + u' ' + table(tableName).columnList() + QStringLiteral(" from ") + tableName;
}

void applyRule(ResultSet& r) { r.applyAndRefresh(); }

// The store code goes into every new row of the module's own tables; the
// caller may still overwrite it.
std::function<void(ResultSet&)> storeCodeInto(const QString& column, const QString& lojaAtual) {
    return [column, &lojaAtual](ResultSet& r) { r.setValue(column, lojaAtual); };
}

}  // namespace

TDM::TDM(const QString& lojaAtual)
    : cdsPedidos(QStringLiteral("cdsPedidos"), sqlcon1, &table(u"PEDIDOS"), firstRow(QStringLiteral("Select First 1"), QStringLiteral("PEDIDOS"))),
      cdsPediform(QStringLiteral("cdsPediform"), sqlcon1, &table(u"PEDIFORM"), allRows(QStringLiteral("PEDIFORM"))),
      cdsCompedid(QStringLiteral("cdsCompedid"), sqlcon1, &table(u"COMPEDID"), allRows(QStringLiteral("COMPEDID"))),
      cdsEntregar(QStringLiteral("cdsEntregar"), sqlcon1, &table(u"ENTREGAR"), allRows(QStringLiteral("ENTREGAR"))),
      cdsItens(QStringLiteral("cdsItens"), sqlcon1, &table(u"ITENS"), allRows(QStringLiteral("ITENS"))),
      Componen(QStringLiteral("Componen"), sqlcon1, &table(u"COMPONEN"), firstRow(QStringLiteral("select first 1"), QStringLiteral("COMPONEN"))),
      NFiscal(QStringLiteral("NFiscal"), sqlcon1, &table(u"NFISCAL"), firstRow(QStringLiteral("select First 1"), QStringLiteral("NFISCAL"))),
      Compras(QStringLiteral("Compras"), sqlcon1, &table(u"COMPRAS"), allRows(QStringLiteral("COMPRAS"))),
      EstDet(QStringLiteral("EstDet"), sqlcon1, &table(u"ESTDET"), allRows(QStringLiteral("ESTDET"))),
      Balancos(QStringLiteral("Balancos"), sqlcon1, &table(u"BALANCOS"), allRows(QStringLiteral("BALANCOS"))),
      DatasBal(QStringLiteral("DatasBal"), sqlcon1, &table(u"DATASBAL"), allRows(QStringLiteral("DATASBAL")) + QStringLiteral(" order by DATABALANCO")),
      BSPOES(QStringLiteral("BSPOES"), sqlcon1, &table(u"BSPOES"), allRows(QStringLiteral("BSPOES"))),
      DadosGer(QStringLiteral("DadosGer"), sqlcon1, &table(u"DADOSGER"), allRows(QStringLiteral("DADOSGER"))),
      Estacoes(QStringLiteral("Estacoes"), sqlcon1, &table(u"ESTACOES"), allRows(QStringLiteral("ESTACOES"))),
      SaldoDet(QStringLiteral("SaldoDet"), sqlcon1, &table(u"SALDODET"), allRows(QStringLiteral("SALDODET"))),
      Usuarios(QStringLiteral("Usuarios"), sqlcon1, &table(u"USUARIOS"), allRows(QStringLiteral("USUARIOS"))),
      BSPOAqui(QStringLiteral("BSPOAqui"), sqlcon1, &table(u"BSPOAQUI"), allRows(QStringLiteral("BSPOAQUI"))),
      Perdas(QStringLiteral("Perdas"), sqlcon1, &table(u"PERDAS"), allRows(QStringLiteral("PERDAS"))),
      ObsBSPO(QStringLiteral("ObsBSPO"), sqlcon1, &table(u"OBSBSPO"), allRows(QStringLiteral("OBSBSPO"))),
      SQLQuery1(QStringLiteral("SQLQuery1"), sqlcon1, nullptr, {}, ResultSet::Kind::Plain),
      qryAquisicoes(QStringLiteral("qryAquisicoes"), sqlcon1, nullptr,
                    QStringLiteral("Select * from BSPOAqui order by DataNF,Componente"), ResultSet::Kind::Plain),
      qryDadosGer(QStringLiteral("qryDadosGer"), sqlcon1, nullptr, QStringLiteral("Select * from DADOSGER"), ResultSet::Kind::Plain),
      qryEstDet(QStringLiteral("qryEstDet"), sqlcon1, nullptr, {}, ResultSet::Kind::Plain),
      qryPerdas(QStringLiteral("qryPerdas"), sqlcon1, nullptr, {}, ResultSet::Kind::Plain),
      qryBSPOAqui(QStringLiteral("qryBSPOAqui"), sqlcon1, nullptr, {}),
      qry_DadosGer(QStringLiteral("qry_DadosGer"), sqlcon1, nullptr, {}),
      lojaAtual_(lojaAtual) {
    qryBSPOAqui.setSource(&qryAquisicoes);
    qry_DadosGer.setSource(&qryDadosGer);

    for (ResultSet* r : {&cdsPedidos, &cdsPediform, &Componen, &NFiscal, &Compras, &EstDet, &DatasBal, &BSPOES, &DadosGer,
                         &SaldoDet, &BSPOAqui})
        r->afterPost = applyRule;
    BSPOES.afterDelete = applyRule;
    DadosGer.afterDelete = applyRule;
    BSPOAqui.afterDelete = applyRule;

    for (ResultSet* r : {&EstDet, &DatasBal, &BSPOES, &SaldoDet, &BSPOAqui})
        r->onNewRecord = storeCodeInto(QStringLiteral("LOJA"), lojaAtual_);
    DadosGer.onNewRecord = storeCodeInto(QStringLiteral("CGC"), lojaAtual_);

    cdsPedidos.afterScroll = [this](ResultSet&) { reloadOrderDetails(); };
    cdsPedidos.beforeClose = [this](ResultSet&) {
        cdsPediform.close();
        cdsItens.close();
        cdsEntregar.close();
    };
    cdsPediform.afterScroll = [this](ResultSet&) { reloadFormulaComponents(); };
    cdsPediform.beforeClose = [this](ResultSet&) { cdsCompedid.close(); };
    NFiscal.afterScroll = [this](ResultSet&) { reloadPurchaseLines(); };
    NFiscal.beforeClose = [this](ResultSet&) { Compras.close(); };
}

void TDM::reloadOrderDetails() {
    const QList<Value> order = {cdsPedidos.value(u"ESTACAO"), cdsPedidos.value(u"NPEDIDO")};
    cdsEntregar.close();
    cdsEntregar.setCommandText(allRows(QStringLiteral("ENTREGAR")) + QStringLiteral(" where ESTACAO = ? and PEDIDO = ?"), order);
    cdsEntregar.open();
    cdsItens.close();
    cdsItens.setCommandText(allRows(QStringLiteral("ITENS")) + QStringLiteral(" where ESTACAO = ? and NPEDIDO = ?"), order);
    cdsItens.open();
    cdsPediform.close();
    cdsPediform.setCommandText(allRows(QStringLiteral("PEDIFORM")) + QStringLiteral(" where ESTACAO = ? and NPEDIDO = ? order by NFORMULA"),
                               order);
    cdsPediform.open();
}

void TDM::reloadFormulaComponents() {
    cdsCompedid.close();
    cdsCompedid.setCommandText(allRows(QStringLiteral("COMPEDID")) +
                                   QStringLiteral(" where ESTACAO = ? and NPEDIDO = ? and NFORMULA = ? order by NFORMULA, ORDEM"),
                               {cdsPediform.value(u"ESTACAO"), cdsPediform.value(u"NPEDIDO"), cdsPediform.value(u"NFORMULA")});
    cdsCompedid.open();
}

void TDM::reloadPurchaseLines() {
    Compras.close();
    Compras.setCommandText(allRows(QStringLiteral("COMPRAS")) + QStringLiteral(" where NOTAFISCAL = ? AND CODIGOFORNECEDOR = ?"),
                           {NFiscal.value(u"NOTAFISCAL"), NFiscal.value(u"CODIGOFORNECEDOR")});
    Compras.open();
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
