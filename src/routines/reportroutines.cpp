#include "routines/reportroutines.h"

#include "data/datamodules.h"
#include "data/tables.h"
#include "platform/messages.h"
#include "routines/forms.h"

namespace quenzo::routines {

void printCover(RoutineContext& context) {
    data::ResultSet& establishment = context.dm.establishment;
    try {
        establishment.post();
    } catch (const Error& e) {
        // Nothing to post (the record was never loaded) is no news; a record
        // the database refused is lost when `dm.establishment` is reopened below, and
        // the user must know that the cover is not what was typed.
        if (establishment.isOpen() && establishment.pendingChanges() > 0)
            platform::showMessage(QStringLiteral("Os dados do estabelecimento não puderam ser gravados; a capa mostrará os "
                                                 "dados já gravados.\r\nErro: %1")
                                      .arg(e.message()),
                                  QStringLiteral("Atenção"), platform::Icon::Warning);
    }
    data::openEstablishmentRecord(establishment, context.run.loja);
    runForm(context, rvprjctBspoCapa, QStringLiteral("report1"));
}

void openObservations(RoutineContext& context) {
    const QString& loja = context.run.loja;
    const data::ResultRows record = context.dm.connection.query(
        QStringLiteral("Select EXERCICIO, ANUALTRIMESTRAL, TRIMESTRE from DADOSGER where CGC = ?"), {loja});
    QString exercicio, annualOrQuarterly, trimestre;
    if (!record.rows.empty()) {
        exercicio = record.rows[0][0].toString();
        annualOrQuarterly = record.rows[0][1].toString();
        trimestre = record.rows[0][2].toString();
    }
    QString sql = QStringLiteral("Select ") + data::table(u"OBSBSPO").columnList() +
                  QStringLiteral(" from OBSBSPO where LOJA = ? and EXERCICIO = ? and ANUALTRIMESTRAL = ?");
    QList<data::Value> params = {loja, exercicio, annualOrQuarterly};
    if (annualOrQuarterly != u"Anual") {
        sql += QStringLiteral(" and TRIMESTRE = ?");
        params << trimestre;
    }
    sql += QStringLiteral(" order by NUMOBS");
    data::ResultSet& obs = context.dm.observations;
    obs.close();
    obs.setCommandText(sql, params);
    obs.open();
}

}  // namespace quenzo::routines
