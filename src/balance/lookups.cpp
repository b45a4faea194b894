#include "balance/lookups.h"

#include "balance/reading.h"
#include "data/collation.h"
#include "platform/text.h"

namespace quenzo::balance {

bool Componente::controlled() const { return upperAZ(controlada.left(1)) == u"S"; }

Lookups::Lookups(const std::vector<RegisterRow>& register_, std::vector<Conversion> conversions) : conversions_(std::move(conversions)) {
    for (const RegisterRow& r : register_) {
        if (r.named) byDescription_[upperAZ(r.componente.componente)].rows.append(r);
        byCode_.insert(r.code, r.componente);
    }
}

Lookups Lookups::read(Reader& reader) {
    std::vector<RegisterRow> register_;
    for (const data::Row& r :
         reader.read(QStringLiteral("Select CODIGO, COMPONENTE, GRUPO, UNID, CONTROLADA, FATORCORRECAO, DCB, LISTA from COMPONEN order by CODIGO"))
             .rows)
        register_.push_back({r[0].toString(),
                             {r[0].toString().left(13), r[1].toString(), r[2].toString().left(5), r[3].toString().left(4),
                              r[4].toString().left(3), r[5].toDouble(), r[6].toString(), r[7].toString()},
                             !r[1].isNull()});
    // In the order the table keeps them, which is the order the server
    // finds a pair's rows in; a NULL unit equals none.
    std::vector<Conversion> conversions;
    for (const data::Row& r : reader.read(QStringLiteral("Select UNIDORIG, UNIDDEST, DIVISOR from CONVUNID "
                                                              "where UNIDORIG is not null and UNIDDEST is not null order by RDB$DB_KEY")).rows)
        conversions.push_back({r[0].toString(), r[1].toString(), r[2]});
    return Lookups(register_, std::move(conversions));
}

// A register may hold one description under several codes; taking them in
// CODIGO order gives every run the same row.
std::optional<Componente> Lookups::byDescription(const QString& description) {
    const auto found = byDescription_.find(upperAZ(description));
    if (found == byDescription_.end()) return std::nullopt;
    Described& d = *found;
    if (d.rows.size() > 1 && !d.reported) {
        QStringList codes;
        for (const RegisterRow& r : d.rows) codes << r.code;
        ambiguities_.append({description, codes});
        d.reported = true;
    }
    return d.rows.first().componente;
}

std::optional<Componente> Lookups::byCode(const QString& code) const {
    const auto found = byCode_.constFind(code);
    if (found == byCode_.cend()) return std::nullopt;
    return *found;
}

double Lookups::Divisor_Conversao(const QString& unidOrig, const QString& unidDest) const {
    for (const Conversion& c : conversions_) {
        if (!data::equalAsServer(c.unidOrig, unidOrig) || !data::equalAsServer(c.unidDest, unidDest)) continue;
        return c.unidOrig == unidOrig && c.unidDest == unidDest ? c.divisor.toDouble() : 1;
    }
    return 1;
}

double Lookups::converter(double quantidade, const QString& unidOrig, const QString& unidDest) const {
    if (unidOrig == unidDest) return quantidade;
    const double d = Divisor_Conversao(unidOrig, unidDest);
    return d != 0 ? quantidade / d : quantidade;
}

}  // namespace quenzo::balance
