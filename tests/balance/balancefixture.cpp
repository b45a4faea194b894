/*
 * Builds the data and databases the balance tests share: a base fill of the substance register,
 * unit conversions and laboratories, helpers that give each source table its column names, stock
 * counts with their count dates, and BalanceRun. BalanceRun loads a fill into fresh suite and
 * work-area databases and points the routine's connections at them. It then runs the balance
 * through its context and reads the results back as text rows through new connections.
 */
#include "balancefixture.h"

#include "balance/balancerun.h"
#include "balance/ledger.h"

#include <QSet>

namespace quenzo::test {

using data::Value;

// TABLAB always gets LAB2 for the other store. LAB1 for kLoja and the DADOSGER establishment row
// are added only when the flags ask, so scenarios can test their absence.
Fill balanceBase(bool establishment, bool laboratory) {
    Fill fill = {
        {"COMPONEN",
         {"CODIGO", "COMPONENTE", "GRUPO", "UNID", "CONTROLADA", "FATORCORRECAO"},
         {{"M01", "MORFINA", "PSICO", "G", "S", 1.5},
          {"C01", "CODEINA", "MP", "G", "Sim", nullptr},
          {"F01", "FENOBARBITAL", "MP", "G", "S", 0.125},
          {"F02", "FENITOINA", "MP", "G", "S", 0.135},
          {"D01", "DIAZEPAM", "MP", "G", "s", nullptr},
          {"K01", "CAFEINA", "MP", "G", "N", nullptr}}},
        {"CONVUNID", {"UNIDORIG", "UNIDDEST", "DIVISOR"}, {{"MG", "G", 1000.0}, {"G", "MG", 4.0}, {"KG", "G", 0.0}, {"G", "KG", 0.001}}},
        {"TABLAB", {"LABORATORIO", "LOJA"}, {{"LAB2", kOtherLoja}}},
    };
    if (establishment) fill += {"DADOSGER", {"CGC", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kLoja, "Trimestral", "Primeiro"}}};
    if (laboratory) fill += {"TABLAB", {"LABORATORIO", "LOJA"}, {{"LAB1", kLoja}}};
    return fill;
}

TableRows pedidos(const QList<QList<Value>>& rows) {
    return {"PEDIDOS", {"ESTACAO", "NPEDIDO", "DATAPEDIDO", "HORAPEDIDO", "TIPOPEDIDO", "LABORATORIO"}, rows};
}
TableRows pediform(const QList<QList<Value>>& rows) {
    return {"PEDIFORM", {"ESTACAO", "NPEDIDO", "NFORMULA", "CODLIVRO", "LIVRO", "QDECAPSULAS", "QDEROTULOS"}, rows};
}
TableRows compedid(const QList<QList<Value>>& rows) {
    return {"COMPEDID", {"ESTACAO", "NPEDIDO", "NFORMULA", "ORDEM", "COMPONENTE", "UNID", "QDE", "GRUPO", "FATORCORRECAO"}, rows};
}
TableRows itens(const QList<QList<Value>>& rows) {
    return {"ITENS", {"ESTACAO", "NPEDIDO", "CODPROD", "DESCRICAO", "UNIDADE", "QDE", "CONTROLADA"}, rows};
}
TableRows nfiscal(const QList<QList<Value>>& rows) {
    return {"NFISCAL", {"ESTACAO", "CODIGO", "DATA", "NOTAFISCAL", "CODIGOFORNECEDOR", "DATARECEBIM"}, rows};
}
TableRows compras(const QList<QList<Value>>& rows) {
    return {"COMPRAS",
            {"ESTACAO", "CODCOMPRA", "DATA", "NOTAFISCAL", "CODIGOFORNECEDOR", "COMPONENTE", "CODIGO", "FORNECEDOR", "LOTE", "QUANTIDADE", "UNIDADE"},
            rows};
}
TableRows perdas(const QList<QList<Value>>& rows) {
    return {"PERDAS", {"ESTACAO", "CODIGO", "DATA", "COMPONENTE", "QUANTIDADE", "UNIDADE", "JUSTIFICATIVA", "LABORATORIO"}, rows};
}

// Each row gets kLoja appended as its LOJA column, and each distinct date gets one DATASBAL row,
// in first-seen order. For example, two counts on 10/01/2024 and one on 01/02/2024 give three
// BALANCOS rows and two DATASBAL rows.
Fill stockCounts(const QList<QList<Value>>& rows) {
    TableRows counts{"BALANCOS", {"DATABALANCO", "CODIGO", "QDE", "UNID", "LOJA"}, {}};
    TableRows dates{"DATASBAL", {"DATABALANCO", "LOJA"}, {}};
    QSet<QDate> seen;
    for (const QList<Value>& r : rows) {
        counts.rows.append(r + QList<Value>{kLoja});
        const QDate date = r[0].toDate();
        if (!seen.contains(date)) dates.rows.append({date, kLoja});
        seen.insert(date);
    }
    return {counts, dates};
}

// The time is built in UTC, so the stored moment does not shift with the test machine's time zone.
QDateTime at(const QDate& d, int h, int m) { return QDateTime(d, QTime(h, m), Qt::UTC); }

// Members are built in declaration order, so db and work exist before the body gives their
// parameters to the routine's suite and work-area connections. scope installs sink for the run's
// messages.
BalanceRun::BalanceRun(const Fill& fill, const QString& charset, const Fill& period)
    : db(suiteOf(charset, fill)), work(TestDatabase::workArea(period)), scope(sink) {
    run.loja = kLoja;
    run.previousVersionDate = QStringLiteral("24/01/10");
    run.previousVersionTime = QStringLiteral("14:30:00");
    suite.connection.setParams(db.params());
    workArea.connection.setParams(work.params());
}

void BalanceRun::go() { balance::runBalance(ctx); }

// Rows are ordered by the record key to follow storage order. Values keep their full text, unlike
// rows().
QStringList BalanceRun::ledger(const QString& columns, const QString& loja) const {
    data::Connection c(db.params());
    QStringList out;
    for (const data::Row& row :
         c.query(QStringLiteral("select ") + columns + QStringLiteral(" from ESTDET where LOJA = ? order by RDB$DB_KEY"), {loja}).rows) {
        QStringList values;
        for (const Value& v : row) values << v.toString();
        out << values.join(QStringLiteral(" | "));
    }
    return out;
}

// Each call opens its own connection, so it sees what the run has committed.
QStringList BalanceRun::rows(const QString& sql, const QList<Value>& params) const {
    data::Connection c(db.params());
    QStringList out;
    for (const data::Row& row : c.query(sql, params).rows) {
        QStringList values;
        for (const Value& v : row) {
            QString text = v.toString();
            // Only decimal text with a point is trimmed: "7.5000" gives "7.5" and "10.000" gives
            // "10". Without the point check, "10" would lose its zero and read "1".
            if (v.type() == Value::Type::Decimal && text.contains(u'.')) {
                while (text.endsWith(u'0')) text.chop(1);
                if (text.endsWith(u'.')) text.chop(1);
            }
            values << text;
        }
        out << values.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList BalanceRun::walked(const QString& columns) const {
    // The order comes from the balance code's own ledgerOrderBy, so a test compares against the
    // order the routine walks.
    return rows(QStringLiteral("select ") + columns + QStringLiteral(" from ESTDET where LOJA = ? order by ") + balance::ledgerOrderBy(), {kLoja});
}

QStringList BalanceRun::lines(const QString& columns) const {
    return rows(QStringLiteral("select ") + columns + QStringLiteral(" from BSPOES where LOJA = ? order by COMPONENTE"), {kLoja});
}

// Runs on a new connection each time, for a test to change the data before or during a run.
void BalanceRun::execute(const QString& sql) const { data::Connection(db.params()).execute(sql); }

}  // namespace quenzo::test
