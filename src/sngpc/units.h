#pragma once

#include "sngpc/document.h"

#include <QString>

#include <functional>
#include <optional>

namespace quenzo::sngpc {

// The suite's conversion of one unit into another (CONVUNID, as
// routines::Lookups::divisor reads it): a quantity in `toUnit` is the
// quantity in `fromUnit` divided by the divisor. None when the suite has no
// such conversion; a divisor of 0 converts nothing either.
using ConversionLookup = std::function<std::optional<double>(const QString& fromUnit, const QString& toUnit)>;

// A unit of the suite as a unit of the file: a quantity in the file's unit
// is the quantity in the suite's divided by `divisor`.
struct UnitConversion {
    Unit unit = Unit::Gram;
    double divisor = 1;
};

// The file's unit of a register or line unit (letter case, blanks and dots
// aside). Built in: G, GR, GRAMA, MG, MCG, UG, µG, KG (grams); ML, L, LT, UL
// (millilitres); U, UN, UND, UNID, UNIDADE, UI (units). Any other unit
// through the suite's conversions from it into one of those spellings; a
// unit that reaches two of the file's units, or one by divisors that do not
// agree, or none, gives none.
std::optional<UnitConversion> unitConversion(const QString& unit, const ConversionLookup& conversions = {});

// A quantity of the suite in the file's unit, or, when its unit reaches
// none, as it is with the suite's unit stored.
Quantity quantityIn(const data::Decimal& amount, const QString& unit, const ConversionLookup& conversions = {});

// "g", "mL", "U"
QString unitName(Unit unit);

// Exact arithmetic at the file's six decimals, rounding half away from zero;
// none when the result is beyond 18 digits or the divisor is not above 0.
std::optional<data::Decimal> divided(const data::Decimal& amount, double divisor);
std::optional<data::Decimal> quotient(const data::Decimal& dividend, const data::Decimal& divisor);
std::optional<data::Decimal> product(const data::Decimal& a, const data::Decimal& b);

// A formula as the balance counts its exits (PEDIFORM).
struct FormulaShape {
    QString dosageForm;    // FORMAFARMA
    QString volumeUnit;    // UNIDADE, the unit of VOLUMETOTAL
    data::Decimal volume;  // VOLUMETOTAL
    qint64 capsules = 1;   // QDECAPSULAS, below 1 counted as one
    qint64 labels = 1;     // QDEROTULOS, 0 counted as one
};

// The pharmaceutical unit of a formula: capsules or tablets when its form
// or its unit names them ("CÁPSULAS", "CAPS", "COMPRIMIDOS", "CPR"; the two
// must not name different ones), otherwise grams or millilitres when its
// unit is one of those. Stored: "FORMAFARMA / UNIDADE".
Coded<PharmaceuticalUnit> pharmaceuticalUnitOf(const FormulaShape& formula, const ConversionLookup& conversions = {});

// A controlled line of a formula as a sale gives it: the quantity of the
// ingredient in each pharmaceutical unit and the number of units, whose
// product is the line's exit in the ledger (line quantity × capsules ×
// labels). For capsules and tablets, the line's quantity in each and
// capsules × labels of them, exactly; for preparations in grams or
// millilitres, the quantity in each gram or millilitre and VOLUMETOTAL ×
// labels of them, the product then exact to the sixth decimal of the
// quantity per gram or millilitre.
struct Dosage {
    Coded<PharmaceuticalUnit> pharmaceuticalUnit;
    Quantity perUnit;
    data::Decimal units;
};
Dosage dosageOf(const FormulaShape& formula, const data::Decimal& lineQuantity, const QString& lineUnit,
                const ConversionLookup& conversions = {});

}  // namespace quenzo::sngpc
