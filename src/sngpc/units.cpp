#include "sngpc/units.h"

#include "sngpc/codes.h"

#include <array>
#include <cmath>

namespace quenzo::sngpc {

namespace {

__extension__ typedef __int128 Wide;

constexpr int kScale = 6;

struct BuiltIn {
    const char16_t* spelling;
    Unit unit;
    double divisor;
};

// In the order the suite's conversions are tried.
constexpr std::array<BuiltIn, 19> kBuiltIn = {{
    {u"G", Unit::Gram, 1},         {u"GR", Unit::Gram, 1},       {u"GRAMA", Unit::Gram, 1},
    {u"MG", Unit::Gram, 1e3},      {u"MCG", Unit::Gram, 1e6},    {u"UG", Unit::Gram, 1e6},
    {u"KG", Unit::Gram, 1e-3},     {u"ML", Unit::Millilitre, 1}, {u"L", Unit::Millilitre, 1e-3},
    {u"LT", Unit::Millilitre, 1e-3}, {u"UL", Unit::Millilitre, 1e3}, {u"UN", Unit::Unit, 1},
    {u"U", Unit::Unit, 1},         {u"UND", Unit::Unit, 1},      {u"UNID", Unit::Unit, 1},
    {u"UNIDADE", Unit::Unit, 1},   {u"UI", Unit::Unit, 1},       {u"GRAMAS", Unit::Gram, 1},
    {u"UNIDADES", Unit::Unit, 1},
}};

const BuiltIn* builtIn(const QString& unit) {
    QString text = unit;
    text.replace(QChar(0x00B5), u'U').replace(QChar(0x03BC), u'U');  // micro
    const QString key = codeKey(text);
    for (const BuiltIn& b : kBuiltIn)
        if (key == QStringView(b.spelling)) return &b;
    return nullptr;
}

bool usable(double divisor) { return std::isfinite(divisor) && divisor > 0; }

// Units at the file's scale as a decimal, when they fit in 18 digits.
std::optional<data::Decimal> atScale(Wide units) {
    if (units > Wide(999999999999999999LL) || units < -Wide(999999999999999999LL)) return std::nullopt;
    return data::Decimal{static_cast<qint64>(units), kScale};
}

// `value` divided by `divisor` (> 0), rounded half away from zero.
Wide dividedRounded(Wide value, Wide divisor) {
    const Wide q = value / divisor, r = value % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor) return value < 0 ? q - 1 : q + 1;
    return q;
}

Wide power10(int n) {
    Wide p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// `units` × 10^exponent at the file's scale, rounded when the exponent is
// negative; none beyond 18 digits.
std::optional<data::Decimal> shifted(Wide units, int exponent) {
    if (exponent < 0) return exponent < -36 ? atScale(0) : atScale(dividedRounded(units, power10(-exponent)));
    if (units == 0) return atScale(0);
    // Multiplying by 10^exponent only makes it larger: past 18 digits
    // before, or 10^19 and more, it cannot fit.
    if (exponent > 18 || !atScale(units)) return std::nullopt;
    return atScale(units * power10(exponent));
}

// A decimal of at most 12 places: every place the suite stores, and few
// enough that the products below stay within 128 bits.
data::Decimal bounded(const data::Decimal& d) { return d.scale > 12 ? d.withScale(12) : d.scale < 0 ? d.withScale(0) : d; }

}  // namespace

std::optional<data::Decimal> divided(const data::Decimal& amount, double divisor) {
    if (!usable(divisor)) return std::nullopt;
    const data::Decimal a = bounded(amount);
    // Powers of ten, the metric conversions, exactly.
    static constexpr std::array<double, 19> powers = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1,
                                                      1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9};
    for (std::size_t i = 0; i < powers.size(); ++i)
        if (divisor == powers[i]) return shifted(a.units, kScale - a.scale - (int(i) - 9));
    const long double scaled = static_cast<long double>(a.units) * std::pow(10.0L, kScale - a.scale) / divisor;
    if (!(std::fabs(scaled) < 9e17L)) return std::nullopt;
    return atScale(std::llroundl(scaled));
}

std::optional<data::Decimal> quotient(const data::Decimal& dividend, const data::Decimal& divisor) {
    const data::Decimal a = bounded(dividend), b = bounded(divisor);
    if (b.units <= 0) return std::nullopt;
    // a / b × 10^6 = a.units × 10^(6 + b.scale − a.scale) / b.units
    const int exponent = kScale + b.scale - a.scale;
    if (exponent >= 0) return atScale(dividedRounded(Wide(a.units) * power10(exponent), b.units));
    return atScale(dividedRounded(a.units, Wide(b.units) * power10(-exponent)));
}

std::optional<data::Decimal> product(const data::Decimal& a, const data::Decimal& b) {
    const data::Decimal x = bounded(a), y = bounded(b);
    return shifted(Wide(x.units) * y.units, kScale - x.scale - y.scale);
}

std::optional<UnitConversion> unitConversion(const QString& unit, const ConversionLookup& conversions) {
    if (const BuiltIn* b = builtIn(unit)) return UnitConversion{b->unit, b->divisor};
    if (!conversions) return std::nullopt;
    std::optional<UnitConversion> found;
    for (const BuiltIn& b : kBuiltIn) {
        const std::optional<double> d = conversions(unit, QString::fromUtf16(b.spelling));
        if (!d || !usable(*d)) continue;
        const UnitConversion reached{b.unit, *d * b.divisor};
        if (!found) found = reached;
        else if (found->unit != reached.unit || std::fabs(found->divisor - reached.divisor) > 1e-9 * found->divisor)
            return std::nullopt;
    }
    return found;
}

Quantity quantityIn(const data::Decimal& amount, const QString& unit, const ConversionLookup& conversions) {
    if (const auto c = unitConversion(unit, conversions))
        if (const auto converted = divided(amount, c->divisor)) return {*converted, {c->unit, unit}};
    return {amount, {std::nullopt, unit}};
}

QString unitName(Unit unit) {
    switch (unit) {
    case Unit::Gram: return QStringLiteral("g");
    case Unit::Millilitre: return QStringLiteral("mL");
    case Unit::Unit: return QStringLiteral("U");
    }
    return {};
}

namespace {

// Capsules or tablets when the text names them.
std::optional<PharmaceuticalUnit> discrete(const QString& text) {
    const QString key = codeKey(text);
    if (key.startsWith(u"CAPSUL") || key == u"CAP" || key == u"CAPS" || key == u"CPS") return PharmaceuticalUnit::Capsule;
    if (key.startsWith(u"COMPRIMID") || key == u"COMP" || key == u"COMPS" || key == u"CP" || key == u"CPR" || key == u"CPRS")
        return PharmaceuticalUnit::Tablet;
    return std::nullopt;
}

bool isDiscrete(const Coded<PharmaceuticalUnit>& u) {
    return u.value == PharmaceuticalUnit::Capsule || u.value == PharmaceuticalUnit::Tablet;
}

}  // namespace

Coded<PharmaceuticalUnit> pharmaceuticalUnitOf(const FormulaShape& formula, const ConversionLookup& conversions) {
    Coded<PharmaceuticalUnit> out{std::nullopt, formula.dosageForm.trimmed() + QStringLiteral(" / ") + formula.volumeUnit.trimmed()};
    const auto byForm = discrete(formula.dosageForm), byUnit = discrete(formula.volumeUnit);
    if (byForm || byUnit) {
        if (!byForm || !byUnit || byForm == byUnit) out.value = byForm ? byForm : byUnit;
        return out;
    }
    if (const auto c = unitConversion(formula.volumeUnit, conversions)) {
        if (c->unit == Unit::Gram) out.value = PharmaceuticalUnit::Gram;
        else if (c->unit == Unit::Millilitre) out.value = PharmaceuticalUnit::Millilitre;
    }
    return out;
}

Dosage dosageOf(const FormulaShape& formula, const data::Decimal& lineQuantity, const QString& lineUnit,
                const ConversionLookup& conversions) {
    Dosage out{pharmaceuticalUnitOf(formula, conversions), quantityIn(lineQuantity, lineUnit, conversions), {0, kScale}};
    const data::Decimal capsules{formula.capsules, 0}, labels{formula.labels, 0};
    if (isDiscrete(out.pharmaceuticalUnit)) {
        out.units = product(capsules, labels).value_or(data::Decimal{0, kScale});
        return out;
    }
    // The quantity of one preparation, in grams or millilitres.
    const auto volumeUnit = unitConversion(formula.volumeUnit, conversions);
    const auto volume = volumeUnit ? divided(formula.volume, volumeUnit->divisor) : std::nullopt;
    const auto units = volume ? product(*volume, labels) : std::nullopt;
    const auto inPreparation = product(out.perUnit.amount, capsules);
    const auto perUnit = volume && inPreparation ? quotient(*inPreparation, *volume) : std::nullopt;
    out.units = units.value_or(data::Decimal{0, kScale});
    out.perUnit.amount = perUnit.value_or(data::Decimal{0, kScale});
    return out;
}

}  // namespace quenzo::sngpc
