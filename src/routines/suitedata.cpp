#include "routines/suitedata.h"

#include "data/tables.h"

namespace quenzo::routines {

SuiteData::SuiteData(const QString& loja)
    : establishment(QStringLiteral("DadosGer"), connection, data::table(u"DADOSGER")), loja_(loja) {
    // A new record is the store's; the editor may still change its CNPJ.
    establishment.onNewRecord = [this](data::ResultSet& r) { r.setValue(u"CGC", loja_); };
}

void SuiteData::openStoreRecord() {
    establishment.close();
    establishment.setFilter(QStringLiteral("CGC = ?"), {loja_});
    establishment.open();
}

void SuiteData::openEveryRecord() {
    establishment.close();
    establishment.setFilter({});
    establishment.open();
}

WorkAreaData::WorkAreaData() : period(QStringLiteral("Periodo"), connection, data::table(u"PERIODO")) {}

}  // namespace quenzo::routines
