#include "sngpc/reconciliation.h"

#include "sngpc/units.h"

#include "balance/quantities.h"
#include "routines/period.h"
#include "routines/reader.h"
#include "routines/routinecontext.h"
#include "platform/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace quenzo::sngpc {

namespace {

using data::Decimal;
constexpr int kScale = 4;  // the form's quantities

QString day(const QDate& d) { return formatDateTime(u"dd/mm/yyyy", d); }
QString shown(const Decimal& d) { return d.withScale(kScale).toString().replace(u'.', u','); }

Decimal formQuantity(const data::Value& v) {
    const QString text = v.toString().trimmed();
    const std::optional<Decimal> d = Decimal::parse(text);
    return d ? d->withScale(kScale) : Decimal{0, kScale};  // "Zero", or nothing
}

QString keyOf(const QString& dcb, const QString& component) {
    return dcb.trimmed().isEmpty() ? QStringLiteral("(sem DCB) ") + component.trimmed() : dcb.trimmed();
}

using Field = Decimal ReconciliationLine::*;

class Reconciler {
public:
    explicit Reconciler(Books& books) : books_(books) {}

    // An element's quantity in the register's unit, rounded as the ledger
    // rounds a row, or the reason a file cannot carry it.
    void add(const QString& component, const Quantity& q, Field field, const Source& source, const QString& fault) {
        const std::optional<routines::Component> reg = books_.lookups.byDescription(component);
        ReconciliationLine& l = line(reg ? reg->dcb : QString(), component, reg ? reg->unit : QString());
        Source named = source;  // an invoice or a formula names the ingredient here
        if (named.component.isEmpty()) named.component = component;
        if (!fault.isEmpty()) return cause(l, named.describe() + QStringLiteral(": ") + fault);
        const std::optional<UnitConversion> unit = reg ? unitConversion(reg->unit, books_.conversions()) : std::nullopt;
        if (!q.unit.value || !unit || unit->unit != *q.unit.value)
            return cause(l, named.describe() + QStringLiteral(": unidade \"%1\" sem conversão para grama, mililitro ou unidade")
                                                    .arg(q.unit.value ? l.unit.trimmed() : q.unit.stored.trimmed()));
        const double amount = balance::roundQuantity(u"0.0000", q.amount.toDouble() * unit->divisor);
        (l.*field).units += Decimal::fromDouble(amount, kScale).units;
    }

    void addForm(const FormLine& f) {
        ReconciliationLine& l = line(f.dcb, f.component, f.unit);
        l.formEntries.units += f.entries.withScale(kScale).units;
        l.formExits.units += f.exits.withScale(kScale).units;
        l.formLosses.units += f.losses.withScale(kScale).units;
    }

    // A sale per gram or millilitre of a preparation gives its quantity per
    // unit with six decimals: its total may then miss the ledger's row by
    // half a millionth a unit, and by one in the row's last decimal.
    void mayRound(const QString& component, const SaleSubstance& sub) {
        const std::optional<routines::Component> reg = books_.lookups.byDescription(component);
        const std::optional<UnitConversion> unit = reg ? unitConversion(reg->unit, books_.conversions()) : std::nullopt;
        if (!unit) return;
        rounding_[keyOf(reg->dcb, component)] += sub.units.toDouble() * 0.5e-6 * unit->divisor + 1e-4;
    }

    std::vector<ReconciliationLine> lines() {
        std::vector<ReconciliationLine> out;
        for (auto& [key, l] : lines_) {
            const double exits = std::abs(l.fileExits.toDouble() - l.formExits.toDouble());
            const bool onlyExits = l.fileEntries == l.formEntries && l.fileLosses == l.formLosses;
            if (l.differs() && l.causes.isEmpty() && onlyExits && exits <= rounding_.value(key) + 1e-9)
                l.causes << QStringLiteral("arredondamento: o arquivo dá a quantidade por grama ou mililitro da preparação com 6 "
                                           "casas decimais; a diferença não passa do que esse arredondamento explica");
            if (l.differs() && l.causes.isEmpty())
                l.causes << QStringLiteral("diferença que os arquivos não explicam: confira no detalhamento (estoque detalhado) os "
                                           "movimentos da substância no período e calcule o balanço de novo");
            out.push_back(std::move(l));
        }
        return out;
    }

private:
    ReconciliationLine& line(const QString& dcb, const QString& component, const QString& unit) {
        ReconciliationLine& l = lines_[keyOf(dcb, component)];
        if (l.dcb.isEmpty()) {
            l = {keyOf(dcb, component), component.trimmed(), unit.trimmed(), {0, kScale}, {0, kScale}, {0, kScale},
                 {0, kScale}, {0, kScale}, {0, kScale}, {}};
        }
        return l;
    }
    static void cause(ReconciliationLine& l, const QString& text) {
        if (!l.causes.contains(text)) l.causes << text;
    }

    Books& books_;
    std::map<QString, ReconciliationLine> lines_;
    QHash<QString, double> rounding_;  // by line: how far rounding may take the files' exits
};

QString lotFault(const LotRef& lot) { return lot.lot.trimmed().isEmpty() ? QStringLiteral("sem lote") : QString(); }

void addSales(Reconciler& r, const std::vector<Sale>& sales) {
    for (const Sale& s : sales)
        for (const SaleSubstance& sub : s.substances) {
            QString fault = lotFault(sub.lot);
            if (!s.prescriptionType.value)
                fault = QStringLiteral("ingrediente de %1, que não pede receita das listas do SNGPC").arg(s.prescriptionType.stored);
            const std::optional<Decimal> total = product(sub.perUnit.amount, sub.units);
            if (!total) fault = QStringLiteral("quantidade além do que o arquivo comporta");
            r.add(sub.component, {total.value_or(Decimal{}), sub.perUnit.unit}, &ReconciliationLine::fileExits, s.source, fault);
            const auto form = sub.pharmaceuticalUnit.value;
            if (fault.isEmpty() && s.source.formula != 0 && (form == PharmaceuticalUnit::Gram || form == PharmaceuticalUnit::Millilitre)) r.mayRound(sub.component, sub);
        }
}

}  // namespace

bool ReconciliationLine::differs() const {
    return !(fileEntries == formEntries) || !(fileExits == formExits) || !(fileLosses == formLosses);
}

bool Reconciliation::agrees() const {
    return std::none_of(lines.cbegin(), lines.cend(), [](const ReconciliationLine& l) { return l.differs(); });
}

QStringList Reconciliation::differences() const {
    QStringList out;
    for (const ReconciliationLine& l : lines) {
        if (!l.differs()) continue;
        out << QStringLiteral("DCB %1 %2 (%3): entradas %4 nos arquivos, %5 no BSPO; saídas %6 e %7; perdas %8 e %9")
                   .arg(l.dcb, l.component, l.unit, shown(l.fileEntries), shown(l.formEntries), shown(l.fileExits), shown(l.formExits))
                   .arg(shown(l.fileLosses), shown(l.formLosses));
        for (const QString& c : l.causes) out << QStringLiteral("    causa: ") + c;
    }
    return out;
}

Reconciliation reconcile(const Movements& m, const std::vector<FormLine>& form, Books& books, const QDate& from, const QDate& to) {
    Reconciler r(books);
    for (const FormLine& f : form) r.addForm(f);
    for (const Entry& e : m.entries)
        for (const IngredientLine& l : e.lines)
            r.add(l.component, l.quantity, &ReconciliationLine::fileEntries, e.source, lotFault(l.lot));
    addSales(r, m.sales);
    for (const Loss& l : m.losses) {
        QString fault = lotFault(l.line.lot);
        if (!l.reason.value) fault = QStringLiteral("motivo da perda \"%1\" sem código do SNGPC").arg(l.reason.stored);
        r.add(l.line.component, l.line.quantity, &ReconciliationLine::fileLosses, l.source, fault);
    }
    return {from, to, r.lines()};
}

std::vector<FormLine> storedFormLines(routines::Reader& reader, const QString& loja) {
    std::vector<FormLine> lines;
    for (const data::Row& r : reader.read(QStringLiteral("Select DCB, COMPONENTE, UNIDADE, QDEENTRADA, QDESAIDA, QDEPERDAS from BSPOES "
                                                         "where LOJA = ? order by DCB, COMPONENTE"),
                                          {loja})
                                  .rows)
        lines.push_back({r[0].toString(), r[1].toString(), r[2].toString(), formQuantity(r[3]), formQuantity(r[4]), formQuantity(r[5])});
    return lines;
}

Reconciliation reconcileStored(RoutineContext& ctx, const QDate& from, const QDate& to, const std::optional<ReadMovements>& read) {
    const routines::StoredPeriod stored =
        routines::readStoredPeriod(ctx.workArea.connection, QStringLiteral("calcule o balanço do período a conciliar."));
    if (stored.start != from || stored.end != to)
        throw Error(QStringLiteral("O Formulário II guardado é o do período de %1 a %2; a conciliação compara os arquivos do SNGPC "
                                   "com ele no mesmo período. Informe essas datas ou calcule antes o balanço de %3 a %4.")
                        .arg(day(stored.start), day(stored.end), day(from), day(to)));
    routines::Reader reader(ctx.suite.connection);
    if (read) return reconcile(movementsWithin(read->movements, {from, to}), storedFormLines(reader, ctx.run.loja), read->books, from, to);
    Books books = Books::read(reader, ctx.run);
    return reconcile(readMovements(reader, books, from, to), storedFormLines(reader, ctx.run.loja), books, from, to);
}

Reconciliation runReconciliation(RoutineContext& ctx, const QDate& from, const QDate& to, const std::optional<ReadMovements>& read) {
    Reconciliation r = reconcileStored(ctx, from, to, read);
    const QString period = QStringLiteral("%1 a %2").arg(day(from), day(to));
    if (r.agrees()) {
        ctx.view.showMessage(QStringLiteral("Conciliação com o BSPO de %1: os arquivos do SNGPC e o Formulário II conferem nas %2 "
                                            "substâncias.")
                                 .arg(period)
                                 .arg(r.lines.size()));
        return r;
    }
    listDifferences(ctx.view, r);
    ctx.view.showConsistency();
    return r;
}

void listDifferences(platform::RoutineView& view, const Reconciliation& r) {
    if (r.agrees()) return;
    view.addConsistencyLine({});
    view.addConsistencyLine(QStringLiteral("   CONCILIAÇÃO DO SNGPC COM O BSPO, %1 a %2").arg(day(r.from), day(r.to)));
    view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
    for (const QString& line : r.differences()) view.addConsistencyLine(line);
}

}  // namespace quenzo::sngpc
