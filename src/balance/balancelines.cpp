#include "balance/phases.h"
#include "balance/quantities.h"
#include "balance/runstate.h"


namespace quenzo::balance {

namespace {

using data::Decimal;

constexpr int kScale = 6;  // the ledger's quantities

// Lists whose exits the form shows as not psychotropic, letter case included.
bool nonPsychotropic(const QString& list) {
    static const QStringList lists{"C1", "C2", "C3", "C4", "C5", "Ad"};
    return lists.contains(list);
}

// A number as the form writes it: four decimals and the decimal comma. One
// the 15 characters of the column cannot hold fails the line: cut, it
// would be another number.
QString formatted(const Decimal& value) {
    QString text = value.withScale(4).toString();
    text.replace(u'.', u',');
    if (text.size() > 15) throw Error(QStringLiteral("a quantidade %1 não cabe nas 15 posições da coluna").arg(text));
    return text;
}

bool below(const Decimal& value, const Decimal& least) { return value.withScale(kScale).units < least.withScale(kScale).units; }

// "Zero" below `least`, negative values included.
QString quantityText(const Decimal& value, const Decimal& least) { return below(value, least) ? QStringLiteral("Zero") : formatted(value); }

const Decimal kTenThousandth{1, 4}, kThousandth{1, 3};

// A value of `mask`'s decimals as a decimal of 4 places.
Decimal rounded(QStringView mask, const Decimal& value) {
    return Decimal::fromDouble(roundQuantity(mask, value.toDouble()), 4);
}

Decimal plus(const Decimal& a, const Decimal& b) { return {a.withScale(4).units + b.withScale(4).units, 4}; }
Decimal minus(const Decimal& a, const Decimal& b) { return {a.withScale(4).units - b.withScale(4).units, 4}; }

// One substance's figures, summed exactly as the ledger stores them.
struct Totals {
    Decimal opening{0, kScale}, entries{0, kScale}, exits{0, kScale}, losses{0, kScale};
};

void addTo(Decimal& sum, const data::Value& value) { sum.units += value.toDecimal(kScale).units; }

// The balance line of one substance; a line that cannot be made is told to
// the user and left out.
std::optional<BalanceLine> lineOf(platform::RoutineView& view, const QString& name, const QString& unit, const Component& reg,
                                  const Totals& t, LeftOut& leftOut) {
    try {
        BalanceLine line{name, {reg.dcb.left(13), name, unit}};
        line.values << quantityText(t.opening, kTenThousandth) << quantityText(t.entries, kTenThousandth)
                    << quantityText(t.exits, kTenThousandth);
        data::Value psic, npsic;
        try {
            const QString exits = quantityText(t.exits, kThousandth);
            const bool npsicList = nonPsychotropic(reg.list);
            npsic = npsicList ? exits : QStringLiteral("Zero");
            psic = npsicList ? QStringLiteral("Zero") : exits;
        } catch (const Error& e) {
            view.showMessage(QStringLiteral("Erro o inserir a qde. nas listas.\r\nComponente: %1\r\nClasse: %2\r\nErro: %3")
                                 .arg(name, e.className(), e.message()),
                             {}, platform::Icon::Error);
        }
        line.values << psic << npsic << quantityText(t.losses, kThousandth);
        // Counted differences in QDE do not enter the closing stock; it is
        // tested with the opening stock at 3 decimals and written with it at 4.
        const Decimal movements = minus(minus(rounded(u"0.0000", t.entries), rounded(u"0.0000", t.exits)), rounded(u"0.0000", t.losses));
        const Decimal closing = plus(rounded(u"0.0000", t.opening), movements);
        const Decimal tested = plus(rounded(u"0.000", t.opening), movements);
        line.values << (below(tested, kThousandth) ? QStringLiteral("Zero") : formatted(closing));
        return line;
    } catch (const Error& e) {
        view.showMessage(QStringLiteral("Não foi possível salvar as informações na tabela BSPOES\r\nClasse: %1\r\nErro: %2")
                             .arg(e.className(), e.message()),
                         {}, platform::Icon::Error);
        leftOut.add(name, QStringLiteral("a linha não pôde ser gravada"));
        return std::nullopt;
    }
}

}  // namespace

QStringList BalanceLine::columnNames() {
    return {"DCB", "COMPONENTE", "UNIDADE", "ESTOQUEINICIAL", "QDEENTRADA", "QDESAIDA", "QDESAIDAPSIC", "QDESAIDANPSIC", "QDEPERDAS",
            "ESTOQUEFINAL"};
}

void LeftOut::add(const QString& name, const QString& why) {
    if (names_.contains(name)) return;
    names_.insert(name);
    lines_ << (name.isEmpty() ? QStringLiteral("(sem descrição)") : name) + QStringLiteral(" - ") + why;
}

void LeftOut::show(platform::RoutineView& view) const {
    if (lines_.isEmpty()) return;
    view.addConsistencyLine({});
    view.addConsistencyLine(QStringLiteral("   NÃO INCLUÍDOS NO BALANÇO"));
    view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
    for (const QString& line : lines_) view.addConsistencyLine(line);
    view.showConsistency();
}

std::vector<BalanceLine> balanceLines(RunState& s, const std::vector<LedgerRow>& ledger, LeftOut& leftOut) {
    // One line per run of equal names whose substance the register holds
    // as controlled, found by the name upper-cased a to z.
    std::vector<BalanceLine> lines;
    const std::vector<size_t> order = ledgerOrder(ledger);
    size_t k = 0;
    while (k < order.size()) {
        const LedgerRow& first = ledger[order[k]];
        const QString name = first.text(Col::Componente).left(40);
        const QString unit = first.text(Col::Unidade).left(4);
        const std::optional<Component> reg = s.lookups.byLedgerName(name);
        if (!reg || !reg->controlled()) {
            if (!reg) leftOut.add(name, QStringLiteral("não está no cadastro de componentes (código ") + first.text(Col::Codigo) + u')');
            ++k;
        } else {
            Totals t;
            t.opening = first[Col::SaldoAnterior].toDecimal(kScale);
            for (; k < order.size() && sameProduct(ledger[order[k]].text(Col::Componente), name); ++k) {
                const LedgerRow& row = ledger[order[k]];
                addTo(t.entries, row[Col::QdeEntrada]);
                addTo(t.exits, row[Col::QdeSaida]);
                addTo(t.losses, row[Col::QdePerda]);
            }
            if (std::optional<BalanceLine> line = lineOf(s.view, name, unit, *reg, t, leftOut)) lines.push_back(std::move(*line));
        }
        s.view.processPendingEvents();
    }
    return lines;
}

// A description that several register rows answer goes into the balance
// under the first code; the pharmacist must know which one, and that the
// register needs correcting.
void showAmbiguities(RunState& s) {
    const QList<Lookups::Ambiguity>& ambiguities = s.lookups.ambiguities();
    if (ambiguities.isEmpty()) return;
    s.view.addConsistencyLine({});
    s.view.addConsistencyLine(QStringLiteral("   DESCRIÇÕES REPETIDAS"));
    s.view.addConsistencyLine(QStringLiteral("   NO CADASTRO DE COMPONENTES"));
    s.view.addConsistencyLine(QStringLiteral("   ") + QString(34, u'-'));
    for (const Lookups::Ambiguity& a : ambiguities)
        s.view.addConsistencyLine(a.description + QStringLiteral(" - códigos ") + a.codes.join(QStringLiteral(", ")) +
                                  QStringLiteral(": usado o código ") + a.codes.first());
    s.view.showConsistency();
}

}  // namespace quenzo::balance
