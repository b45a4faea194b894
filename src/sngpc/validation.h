#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace quenzo::sngpc {

// The schema of the SNGPC files shipped with the module (a resource of the
// programs; installed beside them in share/quenzo/sngpc.xsd).
QByteArray schema();

// What a document breaks of the schema (or of XML itself), with its line.
struct SchemaError {
    int line = 0;
    QString message;
};

// The document's errors against the shipped schema, in the order found;
// none when it is valid. The document is read as it is: no DTD, no entity
// expanded, nothing fetched from the network.
std::vector<SchemaError> schemaErrors(const QByteArray& document);

}  // namespace quenzo::sngpc
