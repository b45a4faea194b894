#include "balance/quantities.h"

#include "data/connection.h"

#include <cmath>

namespace quenzo::balance {

namespace {

int decimalsOf(QStringView mask) {
    const qsizetype point = mask.indexOf(u'.');
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

// A number written with decimals, one unit of its last decimal further from
// zero, carrying into the higher digits ("0.0019" gives 0.002). Counting on
// the digits keeps every magnitude exact: a count of units can pass the 53
// bits a double holds, and the division by a power of ten would then miss the
// nearest double.
double awayFromZero(QString text) {
    qsizetype i = text.size() - 1;
    for (; i >= 0 && (text[i].isDigit() || text[i] == u'.'); --i) {
        if (text[i] == u'.') continue;
        if (text[i] != u'9') {
            text[i] = QChar(text[i].unicode() + 1);
            return text.toDouble();
        }
        text[i] = u'0';
    }
    text.insert(i + 1, u'1');  // carried past the first digit
    return text.toDouble();
}

}  // namespace

double Arredondar_Qde(QStringView mascara, double valor) {
    if (!std::isfinite(valor)) return valor;  // never rounded into a plausible number
    const int d = decimalsOf(mascara);
    const QString t = QString::number(valor, 'f', d + 2);
    if (t.endsWith(QStringLiteral("50"))) {
        const QString kept = t.left(t.size() - 2);
        const int last = kept.back().digitValue();
        if (last % 2 == 1) return awayFromZero(kept);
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
