/*
 * Builds the label a finding uses to name where something came from in the suite: the kind's name,
 * its identifier and date, then the ingredient when one is set.
 */
#include "sngpc/document.h"

#include "platform/text.h"

namespace quenzo::sngpc {

QString Source::describe() const {
    // An invalid date leaves out the whole " de …" part rather than printing an empty date.
    const QString day = date.isValid() ? QStringLiteral(" de ") + formatDateTime(u"dd/mm/yyyy", date) : QString();
    QString out;
    switch (kind) {
    case Kind::None: out = QStringLiteral("Arquivo"); break;
    case Kind::Order:
        // Only the first two characters of the station are kept: station "01X", number 1234 and
        // formula 2 give "Pedido 01.1234, fórmula 2".
        out = QStringLiteral("Pedido %1.%2%3").arg(station.left(2), QString::number(number), day);
        if (formula != 0) out += QStringLiteral(", fórmula %1").arg(formula);
        break;
    case Kind::Purchase:
        out = QStringLiteral("Nota fiscal %1%2").arg(invoice.trimmed(), day);
        // The supplier is added in parentheses only when it is not blank.
        if (!supplier.trimmed().isEmpty()) out += QStringLiteral(" (%1)").arg(supplier.trimmed());
        break;
    case Kind::Transfer: out = QStringLiteral("Transferência, nota fiscal %1%2").arg(invoice.trimmed(), day); break;
    case Kind::Loss: out = QStringLiteral("Perda %1.%2%3").arg(station.left(2), QString::number(number), day); break;
    case Kind::Stock: out = QStringLiteral("Inventário%1").arg(day); break;
    }
    if (!component.trimmed().isEmpty()) out += QStringLiteral(", ") + component.trimmed();
    return out;
}

}  // namespace quenzo::sngpc
