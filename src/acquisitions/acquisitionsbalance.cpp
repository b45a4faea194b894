#include "acquisitions/acquisitionsbalance.h"

#include "routines/invoices.h"
#include "routines/lookups.h"
#include "routines/missinglist.h"
#include "routines/period.h"
#include "routines/reader.h"
#include "routines/storelock.h"
#include "data/batchinsert.h"
#include "data/datamodules.h"
#include "data/tables.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "routines/forms.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace quenzo::acquisitions {

namespace {

// The form the establishment record asks for, its texts cut as the form
// reads them.
struct FormRecord {
    QString annualOrQuarterly;  // ANUALTRIMESTRAL
    QString trimestre;          // TRIMESTRE
    QString exercicio;          // EXERCICIO

    // The same exact test chooses the period and the form, so a year is
    // never printed on the quarterly form nor a quarter on the annual one.
    bool annual() const { return annualOrQuarterly == u"Anual"; }
    routines::ExercisePeriod period() const { return routines::exercisePeriod(annualOrQuarterly, trimestre, exercicio); }
};

// One line of the acquisitions form.
struct AcquisitionLine {
    QString dcb, substance, unit;
    data::Decimal quantity;
    QString supplierCnpj, supplier, invoiceNumber;
    QDate date;
};

bool onStoreRecord(data::ResultSet& establishment, const QString& loja) {
    return !establishment.isEmpty() && establishment.asString(u"CGC") == loja;
}

// The DADOSGER column the user must complete before a balance can be built;
// empty when the record gives a period.
QString fieldToComplete(const FormRecord& f) {
    if (f.exercicio.isEmpty() || f.annualOrQuarterly.isEmpty()) return QStringLiteral("EXERCICIO");
    const routines::ExercisePeriod period = f.period();
    if (period.invalidYear) return QStringLiteral("EXERCICIO");
    if (!period.defined) return QStringLiteral("TRIMESTRE");
    return {};
}

// The store's record left open for editing (a new one when the store has
// none), and the editor asked for with the focus on what is missing; saving
// is the editor's.
[[noreturn]] void askToComplete(RoutineContext& ctx, const QString& column) {
    platform::showMessage(QStringLiteral("Favor informar os dados corretos para a geração do relatório"), QStringLiteral("Atenção"));
    data::ResultSet& establishment = ctx.dm.establishment;
    data::openEstablishmentRecord(establishment, ctx.run.loja);
    if (onStoreRecord(establishment, ctx.run.loja)) establishment.edit();
    else establishment.append();
    throw EstablishmentIncomplete(column);
}

QString announcement(const FormRecord& f) {
    const QString prefix = QStringLiteral("O Balanço de Aquisições será montado para ");
    if (f.annual()) return prefix + QStringLiteral("ano de ") + f.exercicio;
    // The fourth quarter reads "QUATO", as the suite has always announced it.
    const QString trimestre = f.trimestre == u"Quarto" ? QStringLiteral("QUATO") : upperAZ(f.trimestre);
    return prefix + trimestre + QStringLiteral(" trimestre de ") + f.exercicio;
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
    routines::Reader reader(ctx.dm.connection);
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
// written; one the server refuses, after, undone.
void replaceStoreLines(data::Connection& connection, const QString& loja, const std::vector<AcquisitionLine>& lines) {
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
    } catch (const data::DbError& e) {
        notWritten(QString(), e.message());
    }
}

void build(RoutineContext& ctx, const FormRecord& f) {
    const QString& loja = ctx.run.loja;
    // Held until the store's lines are written; another run of the store
    // stops here, before saying anything else.
    std::optional<routines::StoreLock> lock(std::in_place, ctx.dm.connection, loja, routines::StoreRoutine::Acquisitions);
    platform::showMessage(announcement(f));

    platform::RoutineView& view = ctx.view;
    view.clearConsistency();
    view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES NO CAD. DE COMPRAS NÃO"));
    view.addConsistencyLine(QStringLiteral("   ENCONTRADAS NO CAD. DE COMPONENTES"));
    view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));

    ctx.dm.acquisitionLines.close();
    routines::MissingList missing;
    replaceStoreLines(ctx.dm.connection, loja, controlledPurchases(ctx, f.period(), missing));
    lock.reset();

    if (missing.misses() > 0) {
        for (const QString& entry : missing.entries()) view.addConsistencyLine(entry);
        view.showConsistency();
    }

    // The form's lines, and the establishment for its header and foot.
    data::ResultSet& query = ctx.dm.acquisitionsQuery;
    query.close();
    query.setCommandText(QStringLiteral("Select ") + data::table(u"BSPOAQUI").columnList() +
                             QStringLiteral(" from BSPOAQUI where LOJA = ? order by DataNF,Componente"),
                         {loja});
    query.open();
    ctx.dm.acquisitionsCache.close();
    ctx.dm.acquisitionsCache.open();
    data::openEstablishmentRecord(ctx.dm.establishmentQuery, loja);
    data::openEstablishmentRecord(ctx.dm.establishment, loja);

    const bool anyLine = !ctx.dm.acquisitionsCache.isEmpty();
    if (f.annual()) {
        if (anyLine) routines::runForm(ctx, routines::rvprjctBSPOAquiA, QStringLiteral("Report1"));
        else platform::showMessage(QStringLiteral("Não há registros de compras no ano."), QStringLiteral("Atenção!"));
    } else {
        if (anyLine) routines::runForm(ctx, routines::rvprjctBSPOAquiT, QStringLiteral("Report1"));
        else platform::showMessage(QStringLiteral("Não há registro de compras no ") + f.trimestre + QStringLiteral(" trimestre."));
    }
    ctx.dm.acquisitionLines.close();
}

}  // namespace

void runAcquisitionsBalance(RoutineContext& ctx) {
    const QString& loja = ctx.run.loja;
    data::ResultSet& establishment = ctx.dm.establishment;
    data::openEstablishmentRecord(establishment, loja);
    FormRecord f;
    if (onStoreRecord(establishment, loja))
        f = {establishment.asString(u"ANUALTRIMESTRAL").left(10), establishment.asString(u"TRIMESTRE").left(10),
             establishment.asString(u"EXERCICIO").left(10)};
    else
        platform::showMessage(QStringLiteral("(3) Erro na tabela DADOSGER. CNPJ ") + loja + QStringLiteral(" não encontrado."));
    establishment.close();

    // A record that gives no period is completed first: a balance of no
    // period would list no purchase at all.
    const QString column = fieldToComplete(f);
    if (!column.isEmpty()) askToComplete(ctx, column);
    else build(ctx, f);
}

}  // namespace quenzo::acquisitions
