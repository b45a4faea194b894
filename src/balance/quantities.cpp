#include "balance/quantities.h"

#include "data/connection.h"

#include <cmath>

namespace quenzo::balance {

namespace {

int decimalsOf(QStringView mask) {
    const qsizetype point = mask.indexOf(u'.');
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

// The text of a number with `decimals` decimals stepped one unit of the last
// decimal away from zero, carrying into the higher digits ("0.0019" gives 0.002).
double awayFromZero(const QString& text, int decimals) {
    const bool negative = text.startsWith(u'-');
    QString digits = text.mid(negative ? 1 : 0);
    digits.remove(u'.');
    bool ok = false;
    const qint64 units = digits.toLongLong(&ok) + 1;
    if (!ok) return text.toDouble() + (negative ? -1 : 1) * std::pow(10.0, -decimals);
    const double magnitude = double(units) / std::pow(10.0, decimals);
    return negative ? -magnitude : magnitude;
}

}  // namespace

double Arredondar_Qde(QStringView mascara, double valor) {
    if (!std::isfinite(valor)) return valor;  // never rounded into a plausible number
    const int d = decimalsOf(mascara);
    const QString t = QString::number(valor, 'f', d + 2);
    if (t.endsWith(QStringLiteral("50"))) {
        const QString kept = t.left(t.size() - 2);
        const int last = kept.back().digitValue();
        if (last % 2 == 1) return awayFromZero(kept, d);
        return kept.toDouble();
    }
    return QString::number(valor, 'f', d).toDouble();
}

double Divisor_Conversao(data::Connection& connection, const QString& unidOrig, const QString& unidDest) {
    data::Statement select(connection,
                           QStringLiteral("Select UNIDORIG, UNIDDEST, DIVISOR from CONVUNID where UNIDORIG = ? and UNIDDEST = ?"));
    const data::ResultRows result = select.query({unidOrig, unidDest});
    // An empty result reads as a row of empty values.
    const auto first = [&](int column) { return result.rows.empty() ? data::Value() : result.rows.front()[size_t(column)]; };
    if (first(0).toString() == unidOrig && first(1).toString() == unidDest) return first(2).toDouble();
    return 1;
}

QString Laboratorio_Loja(data::Connection& connection, const QString& loja) {
    data::Statement select(connection, QStringLiteral("Select LABORATORIO, LOJA from TABLAB where LOJA = ?"));
    const data::ResultRows result = select.query({loja});
    if (!result.rows.empty() && result.rows.front()[1].toString() == loja) return result.rows.front()[0].toString();
    return {};
}

}  // namespace quenzo::balance
