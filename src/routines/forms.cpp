/*
 * Builds the data a form prints and runs it. FormRows turns query results or table rows into
 * in-memory sources registered under the layout's connection names. formInfo composes the PDF's
 * descriptive text from the establishment record. runForm adds the record's row, sets that text on
 * the runner and then runs the report.
 */
#include "routines/forms.h"

#include "data/tables.h"
#include "routines/establishmentrecord.h"
#include "routines/routinecontext.h"

#include <QDate>

namespace quenzo::routines {

FormRows& FormRows::add(const QString& connection, QStringList fields, QList<QList<data::Value>> rows) {
    // Each source sits behind its own unique_ptr, so the reference given to connections_ stays
    // valid when the vector grows.
    sources_.push_back(std::make_unique<reports::MemorySource>(std::move(fields), std::move(rows)));
    connections_.add(connection, *sources_.back());
    return *this;
}

FormRows& FormRows::add(const QString& connection, const data::ResultRows& rows) {
    QStringList fields;
    // The field names are the query's column aliases.
    for (const data::ColumnInfo& c : rows.columns) fields << c.alias;
    QList<QList<data::Value>> values;
    values.reserve(qsizetype(rows.rows.size()));
    for (const data::Row& r : rows.rows) values.append(QList<data::Value>(r.begin(), r.end()));
    return add(connection, std::move(fields), std::move(values));
}

FormRows& FormRows::addTable(const QString& connection, QStringView table, const std::vector<data::Row>& rows) {
    QList<QList<data::Value>> values;
    values.reserve(qsizetype(rows.size()));
    for (const data::Row& r : rows) values.append(QList<data::Value>(r.begin(), r.end()));
    return add(connection, data::table(table).columnNames(), std::move(values));
}

reports::DocumentInfo formInfo(const QString& title, const QString& loja, const std::optional<EstablishmentRecord>& record) {
    QString firm, period;
    if (record) {
        firm = record->firm();
        // The period depends on today's date when the record lacks a usable year or quarter.
        const FilingPeriod p = record->filingPeriod(QDate::currentDate());
        period = p.annual() ? QStringLiteral("ano de %1").arg(p.year) : QStringLiteral("%1º trimestre de %2").arg(p.quarter).arg(p.year);
    }
    reports::DocumentInfo info;
    QStringList heading = {title};
    if (!period.isEmpty()) heading << period;
    heading << QStringLiteral("CNPJ ") + loja;
    info.title = heading.join(QStringLiteral(" - "));
    info.subject = firm.isEmpty() ? title : title + QStringLiteral(" de ") + firm;
    QStringList keywords = {QStringLiteral("CNPJ ") + loja};
    if (!period.isEmpty()) keywords << period;
    keywords << title;
    info.keywords = keywords.join(QStringLiteral("; "));
    info.author = firm;
    return info;
}

void runForm(RoutineContext& ctx, const Form& form, const std::optional<EstablishmentRecord>& record, FormRows& rows) {
    // The connection is fed even without a record, with no rows, so the layout always finds it.
    rows.addTable(kEstablishmentConnection, u"DADOSGER", record ? std::vector<data::Row>{record->row()} : std::vector<data::Row>{});
    // This is set before run, since only reports run after it carry this info.
    ctx.reports.setDocumentInfo(formInfo(form.title, ctx.run.loja, record));
    ctx.reports.run(form.object, form.report, rows.connections());
}

}  // namespace quenzo::routines
