#include "acquisitions/acquisitionsbalance.h"

#include "routines/invoices.h"
#include "routines/lookups.h"
#include "routines/missinglist.h"
#include "routines/period.h"
#include "routines/reader.h"
#include "routines/storelock.h"
#include "data/batchinsert.h"
#include "data/collation.h"
#include "data/tables.h"
#include "platform/text.h"
#include "routines/establishmentrecord.h"
#include "routines/forms.h"
#include "routines/suitedata.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace quenzo::acquisitions {

namespace {

// One line of the acquisitions form.
struct AcquisitionLine {
    QString dcb, substance, unit;
    data::Decimal quantity;
    QString supplierCnpj, supplier, invoiceNumber;
    QDate date;
};

// The DADOSGER column the user must complete before a balance can be built;
// empty when the record gives a period.
QString fieldToComplete(const std::optional<routines::EstablishmentRecord>& record) {
    if (!record || record->exercise().isEmpty() || record->formKind().isEmpty()) return QStringLiteral("EXERCICIO");
    const routines::ExercisePeriod period = record->period();
    if (period.invalidYear) return QStringLiteral("EXERCICIO");
    if (!period.defined) return QStringLiteral("TRIMESTRE");
    return {};
}

// The store's record left open for editing (a new one when the store has
// none), and the editor asked for with the focus on what is missing; saving
// is the editor's.
[[noreturn]] void askToComplete(RoutineContext& ctx, const QString& column) {
    ctx.view.showMessage(QStringLiteral("Favor informar os dados corretos para a geração do relatório"), QStringLiteral("Atenção"));
    ctx.suite.openStoreRecord();
    data::ResultSet& establishment = ctx.suite.establishment;
    if (!establishment.isEmpty() && establishment.asString(u"CGC") == ctx.run.loja) establishment.edit();
    else establishment.append();
    throw EstablishmentIncomplete(column);
}

QString announcement(const routines::EstablishmentRecord& record) {
    const QString prefix = QStringLiteral("O Balanço de Aquisições será montado para ");
    if (record.annual()) return prefix + QStringLiteral("ano de ") + record.exercise();
    // The fourth quarter reads "QUATO", as the suite has always announced it.
    const QString quarter = record.quarter() == u"Quarto" ? QStringLiteral("QUATO") : upperAZ(record.quarter());
    return prefix + quarter + QStringLiteral(" trimestre de ") + record.exercise();
}

// The purchased quantity as the form shows it: to 3 decimals, half away from
// zero; a quantity below 0.001 is none.
data::Decimal purchasedQuantity(const data::Value& quantity) {
    const data::Decimal read = quantity.type() == data::Value::Type::Decimal ? quantity.decimal() : quantity.toDecimal(9);
    const data::Decimal exact = read.withScale(std::max(read.scale, 3));
    qint64 thousandth = 1;
    for (int i = 3; i < exact.scale; ++i) thousandth *= 10;
    if (exact.units < thousandth) return {0, 3};
    return read.withScale(3);
}

// FORNECED keeps its codes with four digits ("0007"); the invoice's code is
// read as a number and written so.
QString supplierCode(const routines::Invoice& invoice) {
    try {
        return QStringLiteral("%1").arg(data::Value(invoice.supplierCode).toInt(), 4, 10, QLatin1Char('0'));
    } catch (const data::ConversionError&) {
        throw Error(QStringLiteral("O código de fornecedor \"%1\" da nota fiscal %2, recebida em %3, não é um número.\r"
                                   "Corrija a nota fiscal e monte o balanço de aquisições de novo. As aquisições "
                                   "gravadas antes não foram alteradas.")
                        .arg(invoice.supplierCode, invoice.invoiceNumber, formatDateTime(u"dd/mm/yyyy", invoice.receivedOn)));
    }
}

// The suppliers' CNPJs by code, read at once.
QHash<QString, QString> supplierCnpjs(routines::Reader& reader) {
    QHash<QString, QString> cnpjs;
    for (const data::Row& r : reader.read(QStringLiteral("Select CODIGO, CNPJ from FORNECED")).rows) cnpjs.insert(r[0].toString(), r[1].toString());
    return cnpjs;
}

// The controlled purchase lines of the invoices received in the period, as
// the substance balance takes them in; lines whose code the register lacks
// go to `missing`.
std::vector<AcquisitionLine> controlledPurchases(RoutineContext& ctx, const routines::ExercisePeriod& period,
                                                 routines::MissingList& missing) {
    routines::Reader reader(ctx.suite.connection);
    const routines::Lookups lookups = routines::Lookups::read(reader);
    const QHash<QString, QString> suppliers = supplierCnpjs(reader);
    const std::vector<routines::Invoice> invoices = routines::invoicesReceived(reader, period.start, period.end);

    platform::RoutineView& view = ctx.view;
    view.setProgressMaximum(int(invoices.size()));
    view.setProgressPosition(0);
    view.showProgress();
    view.setProgressText(QStringLiteral("Verificando Compras"));

    std::vector<AcquisitionLine> lines;
    int progress = 0;
    for (const routines::Invoice& invoice : invoices) {
        view.setProgressPosition(++progress);
        for (const routines::PurchaseLine& line : invoice.lines) {
            const std::optional<routines::Component> reg = lookups.byCode(line.code);
            if (!reg) missing.record(line.substance);
            else if (reg->controlled())
                lines.push_back({reg->dcb, line.substance, line.unit, purchasedQuantity(line.quantity),
                                 suppliers.value(supplierCode(invoice)), line.supplier, line.invoiceNumber, line.date});
            view.processPendingEvents();
        }
        view.processPendingEvents();
    }
    view.hideProgress();
    return lines;
}

// The line as a message names it, so that the user can find and correct the purchase.
QString named(const AcquisitionLine& a) {
    return QStringLiteral("Nota fiscal %1 de %2, %3 (%4):\r").arg(a.invoiceNumber, formatDateTime(u"dd/mm/yyyy", a.date), a.substance, a.supplier);
}

[[noreturn]] void notWritten(const QString& line, const QString& error) {
    throw Error(QStringLiteral("Não foi possível gravar o balanço de aquisições (tabela BSPOAQUI); as aquisições gravadas "
                               "antes continuam como estavam.\r\r") +
                line + QStringLiteral("Erro: ") + error);
}

// Replaces the store's lines in one transaction, many to a request: the
// store keeps either its former lines or all the new ones, never a part of
// them. A line the table cannot hold fails the build before anything is
// written; one the server refuses, after, undone. Returns the rows as
// written, every BSPOAQUI column.
std::vector<data::Row> replaceStoreLines(data::Connection& connection, const QString& loja, const std::vector<AcquisitionLine>& lines) {
    const data::TableDef& acquisitionsTable = data::table(u"BSPOAQUI");
    try {
        data::Transaction t(connection);
        const QList<data::StoredColumn> columns = data::storedColumns(connection, t, acquisitionsTable, acquisitionsTable.columnNames());
        std::vector<data::Row> rows;
        rows.reserve(lines.size());
        for (const AcquisitionLine& a : lines) {
            const QList<data::Value> values{loja, a.dcb, a.substance, a.unit, a.quantity, a.supplierCnpj, a.supplier, a.invoiceNumber, a.date};
            data::Row row;
            try {
                for (int i = 0; i < columns.size(); ++i) row.push_back(data::storedValue(columns[i], values[i]));
            } catch (const Error& e) {
                notWritten(named(a), e.message());
            }
            rows.push_back(std::move(row));
        }
        data::Statement(connection, QStringLiteral("Delete from BSPOAQUI where LOJA = ?")).execute(t, {loja});
        const QList<data::BatchInsert::Refusal> refused = data::BatchInsert(connection, QStringLiteral("BSPOAQUI"), columns).insert(t, rows);
        if (!refused.isEmpty()) notWritten(named(lines[size_t(refused.first().row)]), refused.first().error.message());
        t.commit();
        return rows;
    } catch (const data::DbError& e) {
        notWritten(QString(), e.message());
    }
}

// The form's order: by invoice date and name, as the server orders them;
// lines equal in both in the order they were written.
void sortForTheForm(std::vector<data::Row>& rows) {
    constexpr size_t componente = 2, dataNf = 8;
    std::stable_sort(rows.begin(), rows.end(), [](const data::Row& a, const data::Row& b) {
        if (const int c = data::compareValuesAsServer(a[dataNf], b[dataNf])) return c < 0;
        return data::compareValuesAsServer(a[componente], b[componente]) < 0;
    });
}

void build(RoutineContext& ctx, const routines::EstablishmentRecord& record) {
    const QString& loja = ctx.run.loja;
    // Held until the store's lines are written; another run of the store
    // stops here, before saying anything else.
    std::optional<routines::StoreLock> lock(std::in_place, ctx.suite.connection, loja, routines::StoreRoutine::Acquisitions);
    platform::RoutineView& view = ctx.view;
    view.showMessage(announcement(record));

    view.clearConsistency();
    view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES NO CAD. DE COMPRAS NÃO"));
    view.addConsistencyLine(QStringLiteral("   ENCONTRADAS NO CAD. DE COMPONENTES"));
    view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));

    routines::MissingList missing;
    std::vector<data::Row> lines = replaceStoreLines(ctx.suite.connection, loja, controlledPurchases(ctx, record.period(), missing));
    lock.reset();

    if (missing.misses() > 0) {
        for (const QString& entry : missing.entries()) view.addConsistencyLine(entry);
        view.showConsistency();
    }

    if (lines.empty()) {
        if (record.annual()) view.showMessage(QStringLiteral("Não há registros de compras no ano."), QStringLiteral("Atenção!"));
        else view.showMessage(QStringLiteral("Não há registro de compras no ") + record.quarter() + QStringLiteral(" trimestre."));
        return;
    }
    sortForTheForm(lines);
    routines::FormRows rows;
    rows.addTable(routines::kAcquisitionsConnection, u"BSPOAQUI", lines);
    routines::runForm(ctx, record.annual() ? routines::kAnnualAcquisitionsForm : routines::kQuarterlyAcquisitionsForm, record, rows);
}

}  // namespace

void runAcquisitionsBalance(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    const std::optional<routines::EstablishmentRecord> record = routines::EstablishmentRecord::read(ctx.suite.connection, loja);
    if (!record) ctx.view.showMessage(QStringLiteral("(3) Erro na tabela DADOSGER. CNPJ ") + loja + QStringLiteral(" não encontrado."));

    // A record that gives no period is completed first: a balance of no
    // period would list no purchase at all.
    const QString column = fieldToComplete(record);
    if (!column.isEmpty()) askToComplete(ctx, column);
    build(ctx, *record);
}

}  // namespace quenzo::acquisitions
