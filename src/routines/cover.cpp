#include "routines/cover.h"

#include "routines/establishmentrecord.h"
#include "routines/forms.h"
#include "routines/suitedata.h"

namespace quenzo::routines {

void printCover(RoutineContext& ctx) {
    data::ResultSet& establishment = ctx.suite.establishment;
    try {
        establishment.post();
    } catch (const Error& e) {
        // Nothing to post (the record was never loaded) is no news; a record
        // the database refused is lost when the records are reopened below,
        // and the user must know that the cover is not what was typed.
        if (establishment.isOpen())
            ctx.view.showMessage(QStringLiteral("Os dados do estabelecimento não puderam ser gravados; a capa mostrará os "
                                                "dados já gravados.\r\nErro: %1")
                                     .arg(e.message()),
                                 QStringLiteral("Atenção"), platform::Icon::Warning);
    }
    ctx.suite.openStoreRecord();
    FormRows rows;
    runForm(ctx, kCoverForm, EstablishmentRecord::read(ctx.suite.connection, ctx.run.loja), rows);
}

}  // namespace quenzo::routines
