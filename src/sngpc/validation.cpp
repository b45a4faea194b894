#include "sngpc/validation.h"

#include "platform/error.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace quenzo::sngpc {

namespace {

void collect(void* errors, xmlErrorPtr error) {
    if (!error) return;
    QString message = QString::fromUtf8(error->message).trimmed();
    static_cast<std::vector<SchemaError>*>(errors)->push_back({error->line, message});
}

// libxml2's handlers for errors outside a validation context are per thread;
// this one collects them while it lives and puts the previous one back.
class CollectedErrors {
public:
    explicit CollectedErrors(std::vector<SchemaError>& errors)
        : previous_(xmlStructuredError), previousData_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(&errors, collect);
    }
    ~CollectedErrors() { xmlSetStructuredErrorFunc(previousData_, previous_); }
    CollectedErrors(const CollectedErrors&) = delete;
    CollectedErrors& operator=(const CollectedErrors&) = delete;

private:
    xmlStructuredErrorFunc previous_;
    void* previousData_;
};

struct SchemaDeleter {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

// Parsed once; a parsed schema serves any number of validations at once.
xmlSchema* parsedSchema() {
    static const std::unique_ptr<xmlSchema, SchemaDeleter> parsed = [] {
        xmlInitParser();
        const QByteArray text = schema();
        std::vector<SchemaError> errors;
        CollectedErrors collecting(errors);
        std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> context(
            xmlSchemaNewMemParserCtxt(text.constData(), int(text.size())), xmlSchemaFreeParserCtxt);
        xmlSchema* s = context ? xmlSchemaParse(context.get()) : nullptr;
        if (!s)
            throw Error(QStringLiteral("O esquema dos arquivos SNGPC não pôde ser lido: %1")
                            .arg(errors.empty() ? QStringLiteral("recurso ausente") : errors.front().message));
        return std::unique_ptr<xmlSchema, SchemaDeleter>(s);
    }();
    return parsed.get();
}

}  // namespace

QByteArray schema() {
    QFile file(QStringLiteral(":/sngpc/sngpc.xsd"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::vector<SchemaError> schemaErrors(const QByteArray& document) {
    xmlSchema* s = parsedSchema();
    std::vector<SchemaError> errors;
    CollectedErrors collecting(errors);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(document.constData(), int(document.size()), "sngpc.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) {
        if (errors.empty()) errors.push_back({0, QStringLiteral("o documento não é XML")});
        return errors;
    }
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validation(xmlSchemaNewValidCtxt(s),
                                                                                       xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validation.get(), collect, &errors);
    const int result = xmlSchemaValidateDoc(validation.get(), doc.get());
    if (result != 0 && errors.empty()) errors.push_back({0, QStringLiteral("o documento não segue o esquema")});
    return errors;
}

}  // namespace quenzo::sngpc
