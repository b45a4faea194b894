#include "balance/lookups.h"

#include "balance/quantities.h"
#include "platform/text.h"

namespace quenzo::balance {

namespace {

const QString kColumns = QStringLiteral("CODIGO, COMPONENTE, GRUPO, UNID, CONTROLADA, FATORCORRECAO, DCB, LISTA");

Componente componenteOf(const data::Row& row) {
    return {row[0].toString().left(13), row[1].toString(),      row[2].toString().left(5), row[3].toString().left(4),
            row[4].toString().left(3),  row[5].toDouble(),      row[6].toString(),         row[7].toString()};
}

}  // namespace

bool Componente::controlled() const { return upperAZ(controlada.left(1)) == u"S"; }

// On a WIN1252 database the server's UPPER also changes accented letters,
// while the suite's rule changes a to z only. Asking the server for
// UPPER(COMPONENTE) = UPPER(?) finds every candidate on either kind of
// database (and still uses the index on UPPER(COMPONENTE)); the rule then
// decides among them. A register may hold one description under several
// codes; taking them in CODIGO order gives every run the same row.
Lookups::Lookups(data::Connection& connection)
    : connection_(connection),
      byDescription_(connection, QStringLiteral("Select ") + kColumns +
                                     QStringLiteral(" from COMPONEN where Upper(COMPONENTE) = Upper(?) order by CODIGO")),
      byCode_(connection, QStringLiteral("Select ") + kColumns + QStringLiteral(" from COMPONEN where CODIGO = ?")) {}

data::ResultRows Lookups::read(data::Statement& statement, const QList<data::Value>& params) {
    if (!reading_) reading_.emplace(connection_);
    return statement.query(*reading_, params);
}

std::optional<Componente> Lookups::byDescription(const QString& description) {
    const QString key = upperAZ(description);
    const auto known = descriptions_.constFind(key);
    if (known != descriptions_.cend()) return *known;
    std::optional<Componente> found;
    QStringList codes;
    for (const data::Row& row : read(byDescription_, {description}).rows) {
        if (upperAZ(row[1].toString()) != key) continue;
        if (!found) found = componenteOf(row);
        codes << row[0].toString();
    }
    if (codes.size() > 1) ambiguities_.append({description, codes});
    descriptions_.insert(key, found);
    return found;
}

std::optional<Componente> Lookups::byCode(const QString& code) {
    const auto known = codes_.constFind(code);
    if (known != codes_.cend()) return *known;
    std::optional<Componente> found;
    const data::ResultRows result = read(byCode_, {code});
    if (!result.rows.empty() && result.rows.front()[0].toString() == code) found = componenteOf(result.rows.front());
    codes_.insert(code, found);
    return found;
}

double Lookups::Divisor_Conversao(const QString& unidOrig, const QString& unidDest) {
    const std::pair key{unidOrig, unidDest};
    const auto known = divisors_.constFind(key);
    if (known != divisors_.cend()) return *known;
    return divisors_.insert(key, balance::Divisor_Conversao(connection_, unidOrig, unidDest)).value();
}

double Lookups::converter(double quantidade, const QString& unidOrig, const QString& unidDest) {
    if (unidOrig == unidDest) return quantidade;
    const double d = Divisor_Conversao(unidOrig, unidDest);
    return d != 0 ? quantidade / d : quantidade;
}

QString Lookups::Laboratorio_Loja(const QString& loja) {
    const auto known = laboratories_.constFind(loja);
    if (known != laboratories_.cend()) return *known;
    return laboratories_.insert(loja, balance::Laboratorio_Loja(connection_, loja)).value();
}

}  // namespace quenzo::balance
