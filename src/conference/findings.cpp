/*
 * Runs the conference checks over a store's ledger, balance lines and acquisitions, and turns the
 * results into text lines and chart points. The ledger checks split the ledger into products, runs
 * of consecutive rows that sameProduct treats as one name, so they depend on the ledger arriving
 * grouped as readConference orders it. check() runs every check once on the same input and gathers
 * the results into Findings, which findingLines and the form then read; runningBalance rebuilds
 * one product's balance from that input.
 */
#include "conference/findings.h"

#include "balance/ledger.h"
#include "platform/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace quenzo::conference {

namespace {

using balance::productKey;
using balance::sameProduct;

// The ledger's products: the first row and one past the last of each run of
// rows of one name.
struct Product {
    // Half-open indices into the ledger vector; a product's end is the next product's first.
    size_t first, end;
};

// A single pass that extends each run while the next row matches the run's first row. An empty
// ledger gives no products; a name that shows up in two separate runs gives two products.
std::vector<Product> products(const std::vector<LedgerEntry>& ledger) {
    std::vector<Product> out;
    for (size_t i = 0; i < ledger.size();) {
        size_t end = i + 1;
        while (end < ledger.size() && sameProduct(ledger[end].substance, ledger[i].substance)) ++end;
        out.push_back({i, end});
        i = end;
    }
    return out;
}

// Printed names go through productKey, the same function the checks key products by.
QString trimmedRight(QString text) { return productKey(std::move(text)); }

QString date(const QDate& d) { return formatDateTime(u"dd/mm/yyyy", d); }
QString quantity(double q) { return formatNumber(q, 4); }
QString withUnit(const QString& name, const QString& unit) {
    const QString u = unit.trimmed();
    // A unit of " mg " gives the suffix " (mg)"; a blank unit gives no suffix.
    return trimmedRight(name) + (u.isEmpty() ? QString() : QStringLiteral(" (") + u + u')');
}

void heading(QStringList& out, const QString& title) {
    // A blank line separates sections, with none before the first heading.
    if (!out.isEmpty()) out << QString();
    // The title and a 34-dash underline, both indented three spaces.
    out << QStringLiteral("   ") + title << QStringLiteral("   ") + QString(34, u'-');
}

}  // namespace

// Gathers the productKey of every substance any finding names, then walks the ledger's products,
// so each named product appears once, in ledger order, with its ledger spelling. A finding whose
// substance has no ledger row, such as a balance line that never moved, is left out.
QStringList Findings::substances(const std::vector<LedgerEntry>& ledger) const {
    QSet<QString> named;
    for (const NegativeBalance& f : negativeBalances) named.insert(productKey(f.substance));
    for (const CountDifference& f : countDifferences) named.insert(productKey(f.substance));
    for (const UncountedAtStart& f : uncountedAtStart) named.insert(productKey(f.substance));
    for (const WithoutDcb& f : withoutDcb) named.insert(productKey(f.substance));
    for (const DcbOfSeveralUnits& f : dcbsOfSeveralUnits)
        for (const BalanceLine& l : f.lines) named.insert(productKey(l.substance));
    for (const Acquisition& f : suppliersWithoutCnpj) named.insert(productKey(f.substance));
    QStringList out;
    for (const Product& p : products(ledger))
        if (named.contains(productKey(ledger[p.first].substance))) out << ledger[p.first].substance;
    return out;
}

std::vector<NegativeBalance> negativeBalances(const std::vector<LedgerEntry>& ledger) {
    std::vector<NegativeBalance> out;
    for (const Product& p : products(ledger)) {
        const auto begin = ledger.begin() + qsizetype(p.first), end = ledger.begin() + qsizetype(p.end);
        // The first row whose closing balance is below zero; a product that never goes below zero
        // is skipped.
        const auto below = std::find_if(begin, end, [](const LedgerEntry& e) { return e.balanceAfter < 0; });
        if (below == end) continue;
        // The lowest balance is sought from the first negative row on; min_element returns the
        // first of equal minima, which makes lowestDay the first day of that low.
        const auto lowest = std::min_element(below, end, [](const LedgerEntry& a, const LedgerEntry& b) { return a.balanceAfter < b.balanceAfter; });
        NegativeBalance f{begin->substance, begin->unit, below->date, lowest->balanceAfter, lowest->date, {}};
        // With the first negative row at index 0 of a three-row product this copies rows 0 and 1;
        // at index 2 it copies rows 1 and 2.
        f.around.assign(below == begin ? below : below - 1, std::min(below + 2, end));
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<CountDifference> countDifferences(const std::vector<LedgerEntry>& ledger) {
    std::vector<CountDifference> out;
    for (const LedgerEntry& e : ledger)
        if (e.countAdjustment() && e.quantity != 0) out.push_back({e.substance, e.unit, e.date, e.memo, e.quantity});
    // stable_sort keeps ledger order among equal magnitudes: differences -5, 3, 5 come out as -5,
    // 5, 3.
    std::stable_sort(out.begin(), out.end(),
                     [](const CountDifference& a, const CountDifference& b) { return std::fabs(a.difference) > std::fabs(b.difference); });
    return out;
}

std::vector<UncountedAtStart> uncountedAtStart(const std::vector<LedgerEntry>& ledger, const std::vector<BalanceLine>& lines,
                                               const QSet<QString>& countedAtStart) {
    QSet<QString> controlled;
    // Only substances on the form's balance lines are checked, matched by productKey.
    for (const BalanceLine& l : lines) controlled.insert(productKey(l.substance));
    std::vector<UncountedAtStart> out;
    for (const Product& p : products(ledger)) {
        const auto begin = ledger.begin() + qsizetype(p.first), end = ledger.begin() + qsizetype(p.end);
        if (!controlled.contains(productKey(begin->substance))) continue;
        // A product is skipped when any of its rows has a code in countedAtStart.
        if (std::any_of(begin, end, [&](const LedgerEntry& e) { return countedAtStart.contains(e.code); })) continue;
        const auto first = std::find_if(begin, end, [](const LedgerEntry& e) { return e.movement(); });
        // A product with no Entrada or Saida rows, for example only count adjustments, is no
        // finding.
        if (first == end) continue;
        // The code reported is the product's first row's; movements counts the Entrada and Saida
        // rows from the first movement to the product's end.
        out.push_back({begin->substance, begin->unit, begin->code, first->date,
                       int(std::count_if(first, end, [](const LedgerEntry& e) { return e.movement(); }))});
    }
    return out;
}

std::vector<WithoutDcb> withoutDcb(const std::vector<BalanceLine>& lines) {
    std::vector<WithoutDcb> out;
    for (const BalanceLine& l : lines)
        if (l.dcb.trimmed().isEmpty()) out.push_back({l.substance, l.unit});
    return out;
}

std::vector<DcbOfSeveralUnits> dcbsOfSeveralUnits(const std::vector<BalanceLine>& lines) {
    std::map<QString, std::vector<BalanceLine>> byDcb;
    for (const BalanceLine& l : lines)
        if (!l.dcb.trimmed().isEmpty()) byDcb[l.dcb.trimmed()].push_back(l);
    std::vector<DcbOfSeveralUnits> out;
    for (auto& [dcb, of] : byDcb) {
        QSet<QString> units;
        // Units are trimmed and upper-cased, so "mg" and " MG" count as one unit, while the lines
        // keep their own spelling.
        for (const BalanceLine& l : of) units.insert(l.unit.trimmed().toUpper());
        if (units.size() > 1) out.push_back({dcb, std::move(of)});
    }
    return out;
}

std::vector<Acquisition> suppliersWithoutCnpj(const std::vector<Acquisition>& acquisitions) {
    std::vector<Acquisition> out;
    std::copy_if(acquisitions.begin(), acquisitions.end(), std::back_inserter(out),
                 [](const Acquisition& a) { return a.supplierCnpj.trimmed().isEmpty(); });
    return out;
}

Findings check(const ConferenceInput& input) {
    return {negativeBalances(input.ledger),
            countDifferences(input.ledger),
            uncountedAtStart(input.ledger, input.lines, input.countedAtStart),
            withoutDcb(input.lines),
            dcbsOfSeveralUnits(input.lines),
            suppliersWithoutCnpj(input.acquisitions)};
}

QStringList findingLines(const Findings& findings) {
    QStringList out;
    // Each heading is written only when its kind has findings, so no findings gives an empty list.
    if (!findings.negativeBalances.empty()) heading(out, QStringLiteral("SALDOS ABAIXO DE ZERO"));
    for (const NegativeBalance& f : findings.negativeBalances)
        out << withUnit(f.substance, f.unit) + QStringLiteral(": abaixo de zero desde ") + date(f.firstDay) +
                   QStringLiteral("; menor saldo ") + quantity(f.lowest) + QStringLiteral(" em ") + date(f.lowestDay);
    if (!findings.countDifferences.empty()) heading(out, QStringLiteral("DIFERENÇAS NAS CONTAGENS DE ESTOQUE"));
    for (const CountDifference& f : findings.countDifferences)
        out << trimmedRight(f.substance) + QStringLiteral(": diferença de ") + quantity(f.difference) + u' ' + f.unit.trimmed() +
                   QStringLiteral(" (") + trimmedRight(f.memo) + u')';
    if (!findings.uncountedAtStart.empty()) heading(out, QStringLiteral("SEM CONTAGEM NO INÍCIO DO PERÍODO"));
    for (const UncountedAtStart& f : findings.uncountedAtStart)
        out << trimmedRight(f.substance) + QStringLiteral(" (código ") + f.code.trimmed() + QStringLiteral("): ") +
                   QString::number(f.movements) + (f.movements == 1 ? QStringLiteral(" movimento") : QStringLiteral(" movimentos")) +
                   QStringLiteral(" desde ") + date(f.firstMovement) + QStringLiteral(", com estoque inicial zero");
    if (!findings.withoutDcb.empty()) heading(out, QStringLiteral("SUBSTÂNCIAS SEM DCB"));
    for (const WithoutDcb& f : findings.withoutDcb) out << withUnit(f.substance, f.unit);
    if (!findings.dcbsOfSeveralUnits.empty()) heading(out, QStringLiteral("DCB EM UNIDADES DIFERENTES"));
    for (const DcbOfSeveralUnits& f : findings.dcbsOfSeveralUnits) {
        QStringList names;
        for (const BalanceLine& l : f.lines) names << withUnit(l.substance, l.unit);
        out << QStringLiteral("DCB ") + f.dcb + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    if (!findings.suppliersWithoutCnpj.empty()) heading(out, QStringLiteral("COMPRAS DE FORNECEDOR SEM CNPJ"));
    for (const Acquisition& f : findings.suppliersWithoutCnpj) {
        const QString supplier = trimmedRight(f.supplier);
        // A supplier name that is blank after trimming prints as "fornecedor sem nome".
        out << QStringLiteral("NF ") + f.invoiceNumber.trimmed() + QStringLiteral(" de ") + date(f.invoiceDate) + QStringLiteral(", ") +
                   (supplier.isEmpty() ? QStringLiteral("fornecedor sem nome") : supplier) + QStringLiteral(": ") +
                   trimmedRight(f.substance) + u' ' + quantity(f.purchasedQuantity) + u' ' + f.unit.trimmed();
    }
    return out;
}

std::vector<BalancePoint> runningBalance(const ConferenceInput& input, const QString& substance) {
    std::vector<BalancePoint> out;
    const auto& ledger = input.ledger;
    // Only the first run of rows matching the name is charted; a later separate run of the same
    // name is ignored.
    const auto first = std::find_if(ledger.begin(), ledger.end(), [&](const LedgerEntry& e) { return sameProduct(e.substance, substance); });
    // A name with no ledger row gives an empty chart.
    if (first == ledger.end()) return out;
    auto end = first;
    while (end != ledger.end() && sameProduct(end->substance, substance)) ++end;
    // The same rule as uncountedAtStart: the opening point is marked counted when any row's code
    // is in countedAtStart.
    const bool counted = std::any_of(first, end, [&](const LedgerEntry& e) { return input.countedAtStart.contains(e.code); });
    // The opening point is the first row's balance before, dated on the period's start.
    out.push_back({input.start, first->balanceBefore, counted});
    for (auto e = first; e != end; ++e) out.push_back({e->date, e->balanceAfter, e->countAdjustment()});
    // Repeats the last balance on input.end so the chart reaches the end of the period.
    if (out.back().day < input.end) out.push_back({input.end, out.back().balance, false});
    return out;
}

}  // namespace quenzo::conference
