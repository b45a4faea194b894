#pragma once

#include "sngpc/document.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quenzo::sngpc {

// The files' bytes: ISO-8859-1 with its declaration, the default namespace
// urn:sngpc-schema on the root, the elements in the schema's order, the
// empty containers written (<medicamentos/>, <insumos/>), dates as
// YYYY-MM-DD, quantities with six decimals after a '.', CNPJ, CPF and DCB
// without punctuation. The writer writes the model as it is: what the
// schema refuses (a code that maps to none, a quantity out of range) the
// check lists before, and the validation refuses after.
QByteArray movementXml(const MovementFile& file);
QByteArray inventoryXml(const InventoryFile& file);

// A text as the files hold it: every character ISO-8859-1 has, accented
// letters included, as it is; typographic quotes and dashes as ' " -, "…"
// as "...", "€" as "EUR", "™" as "TM", "Œ"/"œ" as "OE"/"oe", other letters
// as their unaccented form ("ł" has none: "?"); control characters and
// non-breaking spaces as blanks, none at either end.
QString fileText(QStringView text);

}  // namespace quenzo::sngpc
