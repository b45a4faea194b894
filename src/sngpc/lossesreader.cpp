#include "sngpc/books.h"

#include "sngpc/codes.h"

#include "routines/reader.h"

#include <QDateTime>

namespace quenzo::sngpc {

// The losses the ledger takes: the store's laboratory's, the whole last day
// included (DATA is a time stamp). The reason is MOTIVO; a loss recorded
// before the suite had that column gives it in its justification.
std::vector<Loss> readLosses(routines::Reader& reader, Books& books, const QDate& from, const QDate& to) {
    std::vector<Loss> losses;
    const data::ResultRows rows = reader.read(
        QStringLiteral("Select ESTACAO, CODIGO, DATA, COMPONENTE, QUANTIDADE, UNIDADE, MOTIVO, JUSTIFICATIVA, LOTE, FORNECEDOR, DCB "
                       "from PERDAS where LABORATORIO = ? and DATA >= ? and DATA < ? order by DATA, COMPONENTE, RDB$DB_KEY"),
        {books.lossLaboratory, QDateTime(from, QTime(0, 0), Qt::UTC), QDateTime(to.addDays(1), QTime(0, 0), Qt::UTC)});
    for (const data::Row& r : rows.rows) {
        const std::optional<routines::Component> reg = books.lookups.byDescription(r[3].toString().left(40));
        if (!reg || !reg->controlled()) continue;
        Loss l;
        l.date = r[2].toDate();
        l.source = {Source::Kind::Loss, r[0].toString(), r[1].toInt(), 0, {}, {}, reg->substance, l.date};
        const QString reason = r[6].toString().trimmed().isEmpty() ? r[7].toString().trimmed() : r[6].toString().trimmed();
        l.reason = {lossReasonOf(reason), reason};
        const QString lot = r[8].toString().trimmed();
        const QString dcb = r[10].toString().trimmed().isEmpty() ? reg->dcb : r[10].toString();
        l.line = {TherapeuticClass::SpecialControl, {dcb, lot, books.suppliers.cnpjOf(r[9].toString(), reg->code, lot)},
                  quantityIn(r[4].toDecimal(8), r[5].toString().left(4), books.conversions()), reg->substance};
        losses.push_back(std::move(l));
    }
    return losses;
}

}  // namespace quenzo::sngpc
