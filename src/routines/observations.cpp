#include "routines/observations.h"

#include "data/tables.h"
#include "routines/establishmentrecord.h"

namespace quenzo::routines {

data::ResultRows readObservations(data::Connection& suite, const QString& loja, const std::optional<EstablishmentRecord>& record) {
    const QString formKind = record ? record->formKind() : QString();
    QString sql = data::table(u"OBSBSPO").selectAll() +
                  QStringLiteral(" where LOJA = ? and EXERCICIO = ? and ANUALTRIMESTRAL = ?");
    QList<data::Value> params = {loja, record ? record->exercise() : QString(), formKind};
    if (!record || !record->annual()) {
        sql += QStringLiteral(" and TRIMESTRE = ?");
        params << (record ? record->quarter() : QString());
    }
    return suite.query(sql + QStringLiteral(" order by NUMOBS, RDB$DB_KEY"), params);
}

}  // namespace quenzo::routines
