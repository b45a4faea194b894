/*
 * Builds the module's table definitions from the schema scripts compiled into the library as a Qt
 * resource. scriptOf loads a script and statementsOf splits it into statements with the comments
 * removed. tablesOf accepts only CREATE TABLE and CREATE INDEX, passing each table to readTable.
 * readTable splits the table body with definitionsOf and reads each part either as a column
 * through readColumn or as the primary key. allTables reads both scripts once into a
 * function-local static, and table() searches that list by name, so the first lookup parses both
 * scripts and an error in either one surfaces there.
 */
#include "data/tables.h"

#include "platform/error.h"

#include <QFile>
#include <QRegularExpression>

// A table may be looked up while static objects are built, before the
// library's resource has registered itself; registering it twice is harmless.
static void registerSchemaScripts() { Q_INIT_RESOURCE(schema_scripts); }

namespace quenzo::data {

namespace {

using Type = ColumnDef::Type;

QString scriptName(Database database) {
    // Suite reads suite.sql; every other database reads workarea.sql.
    return database == Database::Suite ? QStringLiteral("suite.sql") : QStringLiteral("workarea.sql");
}

// Statements end with ';'. Comments ("--" to the end of the line) are left
// out; neither counts inside a quoted text.
QStringList statementsOf(const QString& script) {
    QStringList statements;
    QString statement;
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        // Each quote toggles quoted, so a doubled quote leaves it unchanged: in 'it''s' the state
        // goes on, off, on, off, and the text stays one literal.
        if (c == u'\'') quoted = !quoted;
        // Skipping stops before the newline, which is then kept, so the words on either side of a
        // comment stay apart.
        if (!quoted && c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i + 1 < script.size() && script[i + 1] != u'\n') ++i;
            continue;
        }
        // The ";" is not kept, and empty statements such as those in ";;" are dropped.
        if (!quoted && c == u';') {
            if (!statement.trimmed().isEmpty()) statements << statement.trimmed();
            statement.clear();
            continue;
        }
        statement += c;
    }
    // A last statement without ";" still counts.
    if (!statement.trimmed().isEmpty()) statements << statement.trimmed();
    return statements;
}

// The parts of a table's definition between its parentheses, split on the
// commas outside nested ones ("DECIMAL(15,2)"), each on one line.
QStringList definitionsOf(const QString& body) {
    QStringList parts;
    QString part;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        // "ID INTEGER, PRICE DECIMAL(15,2)" splits into "ID INTEGER" and "PRICE DECIMAL(15,2)";
        // simplified turns line breaks and runs of blanks into single spaces, which is what the
        // patterns expect.
        if (c == u',' && depth == 0) {
            parts << part.simplified();
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part.simplified();
    return parts;
}

QRegularExpression caseless(const QString& text) {
    return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// One column: "NAME TYPE[(n[,s])] [NOT NULL]", on one line.
bool readColumn(const QString& definition, ColumnDef& column) {
    // "PRICE DECIMAL(15,2) NOT NULL" captures PRICE, DECIMAL, 15, 2 and NOT NULL; any other
    // clause, such as a default, fails the match and the table is refused.
    static const QRegularExpression form = caseless(QStringLiteral(
        R"(^(\w+) (VARCHAR|CHAR|INTEGER|SMALLINT|BIGINT|DECIMAL|NUMERIC|DOUBLE PRECISION|FLOAT|DATE|TIME|TIMESTAMP|BLOB(?: SUB_TYPE \w+)?))"
        R"((?: ?\( ?(\d+) ?(?:, ?(\d+) ?)?\))?( NOT NULL)?$)"));
    const QRegularExpressionMatch m = form.match(definition);
    if (!m.hasMatch()) return false;
    const QString type = m.captured(2).toUpper();
    const bool sized = m.hasCaptured(3), scaled = m.hasCaptured(4);
    // The type starts as Blob, and an absent size or scale reads as 0.
    column = {m.captured(1).toUpper(), Type::Blob, m.captured(3).toInt(), m.captured(4).toInt(), m.hasCaptured(5) ? kRequired : 0};
    if (type == u"VARCHAR" || type == u"CHAR") {
        column.type = type == u"CHAR" ? Type::Char : Type::Text;
        // VARCHAR and CHAR need a length and no decimals.
        return sized && !scaled;
    }
    if (type == u"DECIMAL" || type == u"NUMERIC") {
        // Without decimals the server keeps the number as an integer, and describes it so.
        column.type = column.scale > 0 ? Type::Decimal : Type::Integer;
        if (column.type == Type::Integer) column.width = 0;
        return sized;
    }
    // Every other type takes no size, so "INTEGER(4)" is refused.
    if (sized) return false;
    if (type == u"INTEGER" || type == u"SMALLINT" || type == u"BIGINT") column.type = Type::Integer;
    else if (type == u"DOUBLE PRECISION" || type == u"FLOAT") column.type = Type::Double;
    else if (type == u"DATE") column.type = Type::Date;
    else if (type == u"TIME") column.type = Type::Time;
    else if (type == u"TIMESTAMP") column.type = Type::Timestamp;
    // A BLOB, with or without a subtype, keeps the initial Blob.
    return true;
}

TableDef readTable(const QRegularExpressionMatch& statement, Database database) {
    static const QRegularExpression primaryKey = caseless(QStringLiteral(R"(^(?:CONSTRAINT \w+ )?PRIMARY KEY ?\(([\w ,]+)\)$)"));
    TableDef table{statement.captured(1).toUpper(), database, {}};
    const auto fail = [&](const QString& definition) {
        return Error(QStringLiteral("%1, CREATE TABLE %2: o módulo não entende \"%3\".").arg(scriptName(database), table.name, definition));
    };
    QString keyDefinition;
    for (const QString& definition : definitionsOf(statement.captured(2))) {
        ColumnDef column;
        // Only the first key definition is taken; a second one fails as a column and throws.
        if (keyDefinition.isEmpty() && primaryKey.match(definition).hasMatch())
            keyDefinition = definition;
        else if (readColumn(definition, column) && table.indexOf(column.name) < 0)
            table.columns << column;
        else
            throw fail(definition);
    }
    // The key is read after every column, so it may stand anywhere in the body; a listed name that
    // is not a column throws.
    if (!keyDefinition.isEmpty())
        for (const QString& key : primaryKey.match(keyDefinition).captured(1).split(u',')) {
            const int i = table.indexOf(key.trimmed());
            if (i < 0) throw fail(keyDefinition);
            table.columns[i].flags |= kKey;
        }
    return table;
}

QString scriptOf(Database database) {
    registerSchemaScripts();
    QFile file(QStringLiteral(":/sql/") + scriptName(database));
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("O script %1 não foi incluído no programa.").arg(scriptName(database)));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QStringList schemaStatements(Database database) { return statementsOf(scriptOf(database)); }

QList<TableDef> tablesOf(const QString& script, Database database) {
    // Dot-matches-everything lets the body span lines, and the greedy capture runs to the
    // statement's last ")".
    static const QRegularExpression createTable = caseless(QStringLiteral(R"(^CREATE\s+TABLE\s+(\w+)\s*\((.*)\)$)"));
    static const QRegularExpression createIndex =
        caseless(QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s)"));
    QList<TableDef> tables;
    for (const QString& statement : statementsOf(script)) {
        const QRegularExpressionMatch table = createTable.match(statement);
        if (table.hasMatch()) tables << readTable(table, database);
        else if (!createIndex.match(statement).hasMatch())
            throw Error(QStringLiteral("%1: o módulo não entende o comando \"%2\".").arg(scriptName(database), statement.simplified()));
    }
    return tables;
}

QString TableDef::columnList() const { return columnNames().join(QStringLiteral(", ")); }

QString TableDef::selectAll() const { return QStringLiteral("Select %1 from %2").arg(columnList(), name); }

QStringList TableDef::columnNames() const {
    QStringList names;
    for (const ColumnDef& c : columns) names << c.columnName();
    return names;
}

int TableDef::indexOf(QStringView column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (column.compare(columns[i].name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TableDef::hasKey() const {
    for (const ColumnDef& c : columns)
        if (c.isKey()) return true;
    return false;
}

ColumnDef::Type columnType(const ColumnInfo& c) {
    switch (c.type) {
    // A server text is Blob, Char or Text; any type not listed reads as Blob.
    case Value::Type::Text: return c.blob ? Type::Blob : c.fixedWidth ? Type::Char : Type::Text;
    case Value::Type::Integer: return Type::Integer;
    case Value::Type::Decimal: return Type::Decimal;
    case Value::Type::Double: return Type::Double;
    case Value::Type::Date: return Type::Date;
    case Value::Type::Time: return Type::Time;
    case Value::Type::Timestamp: return Type::Timestamp;
    default: return Type::Blob;
    }
}

const QList<TableDef>& allTables() {
    // If reading throws, the static stays uninitialized and the next call tries again.
    static const QList<TableDef> tables =
        tablesOf(scriptOf(Database::Suite), Database::Suite) + tablesOf(scriptOf(Database::WorkArea), Database::WorkArea);
    return tables;
}

const TableDef& table(QStringView name) {
    for (const TableDef& t : allTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    throw Error(QStringLiteral("Tabela desconhecida: %1").arg(name));
}

}  // namespace quenzo::data
