// Runs the first half of the balance run on a large pharmacy's quarter and
// prints what each phase cost, beside what a commit per ledger row costs
// on the same server. The fixture: about 15,000 orders, 30,000 formulas of
// 5 components, 2,000 invoices of 5 lines, 300 losses and a register of
// 5,000 components, one in ten controlled. An argument scales it (0.1 for
// a quick look); a second argument "sem-fsync" runs it on a database without
// forced writes, where what the run does besides committing shows.
//
// Needs the tests' private Firebird server: start it with scripts/firebird
// (QUENZO_FB_DIR=build/firebird, QUENZO_FB_PORT as the tests' port).

#include "balance/balancorun.h"
#include "data/datamodules.h"
#include "platform/messages.h"
#include "support/recordingview.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace quenzo;
using quenzo::data::Value;
using quenzo::test::Fill;
using quenzo::test::TableRows;

namespace {

const QString kLoja = QStringLiteral("12345678000199");
const QDate kStart(2024, 1, 1), kEnd(2024, 3, 31);

QString name(int component) { return QStringLiteral("COMPONENTE %1").arg(component, 4, 10, QLatin1Char('0')); }

Fill largeQuarter(double scale) {
    QRandomGenerator random(20240331);
    const int components = std::max(50, int(5000 * scale));
    const int orders = std::max(10, int(15000 * scale));
    const int invoices = std::max(2, int(2000 * scale));
    const int losses = std::max(3, int(300 * scale));
    const int days = int(kStart.daysTo(kEnd)) + 1;

    TableRows componen{"COMPONEN", {"CODIGO", "COMPONENTE", "GRUPO", "UNID", "CONTROLADA", "FATORCORRECAO"}, {}};
    for (int c = 0; c < components; ++c)
        componen.rows.append({QStringLiteral("C%1").arg(c), name(c), c % 7 == 0 ? "EMB" : "MP", c % 3 == 0 ? "MG" : "G",
                              c % 10 == 0 ? "S" : "N", c % 4 == 0 ? Value(1.1) : Value()});
    // A description now and then that the register does not know.
    auto description = [&] {
        const int c = int(random.bounded(components));
        return random.bounded(100) == 0 ? QStringLiteral("SEM CADASTRO %1").arg(c % 40) : name(c);
    };

    TableRows pedidos{"PEDIDOS", {"ESTACAO", "NPEDIDO", "DATAPEDIDO", "HORAPEDIDO", "TIPOPEDIDO", "LABORATORIO"}, {}};
    TableRows pediform{"PEDIFORM", {"ESTACAO", "NPEDIDO", "NFORMULA", "CODLIVRO", "LIVRO", "QDECAPSULAS", "QDEROTULOS"}, {}};
    TableRows compedid{"COMPEDID", {"ESTACAO", "NPEDIDO", "NFORMULA", "ORDEM", "COMPONENTE", "UNID", "QDE", "GRUPO"}, {}};
    TableRows itens{"ITENS", {"ESTACAO", "NPEDIDO", "CODPROD", "DESCRICAO", "UNIDADE", "QDE", "CONTROLADA"}, {}};
    for (int o = 0; o < orders; ++o) {
        const QString station = QStringLiteral("0%1").arg(o % 4 + 1);
        const QDate date = kStart.addDays(o * days / orders);
        pedidos.rows.append({station, o, date, QTime(8 + o % 10, o % 60), o % 20 == 0 ? "ORCAMEN" : "PEDIDO", o % 10 == 5 ? "LAB2" : "LAB1"});
        if (o % 10 == 9) {
            for (int i = 0; i < 2; ++i)
                itens.rows.append({station, o, QStringLiteral("P%1").arg(i), description(), "G", 1.0 + i, i == 0 ? "S" : "N"});
            continue;
        }
        for (int f = 1; f <= (o % 10 < 3 ? 3 : 2); ++f) {
            pediform.rows.append({station, o, f, o % 5 == 0 ? Value(o) : Value(0), "A1", 30, 1});
            for (int k = 1; k <= 5; ++k)
                compedid.rows.append({station, o, f, k, description(), k == 5 ? "G" : "MG", 0.01 * double(1 + random.bounded(5000)),
                                      k == 5 ? "EMB" : "MP"});
        }
    }

    TableRows nfiscal{"NFISCAL", {"ESTACAO", "CODIGO", "DATA", "NOTAFISCAL", "CODIGOFORNECEDOR", "DATARECEBIM"}, {}};
    TableRows compras{"COMPRAS",
                      {"ESTACAO", "CODCOMPRA", "DATA", "NOTAFISCAL", "CODIGOFORNECEDOR", "COMPONENTE", "CODIGO", "FORNECEDOR", "LOTE", "QUANTIDADE", "UNIDADE"},
                      {}};
    for (int n = 0; n < invoices; ++n) {
        const QDate date = kStart.addDays(n * days / invoices);
        const QString nf = QString::number(100000 + n);
        nfiscal.rows.append({"01", n, date, nf, "F001", date});
        for (int l = 0; l < 5; ++l) {
            const int c = int(random.bounded(components));
            compras.rows.append({"01", n * 5 + l, date, nf, "F001", name(c), QStringLiteral("C%1").arg(c), "FORNECEDOR", "LOTE", 100.0, "G"});
        }
    }

    TableRows perdas{"PERDAS", {"ESTACAO", "CODIGO", "DATA", "COMPONENTE", "QUANTIDADE", "UNIDADE", "JUSTIFICATIVA", "LABORATORIO"}, {}};
    for (int p = 0; p < losses; ++p)
        perdas.rows.append({"01", p, QDateTime(kStart.addDays(p * days / losses), QTime(15, 0), Qt::UTC), description(), 0.5, "G", "Perda", "LAB1"});

    return {componen, pedidos, pediform, compedid, itens, nfiscal, compras, perdas,
            {"TABLAB", {"LABORATORIO", "LOJA"}, {{"LAB1", kLoja}}},
            {"CONVUNID", {"UNIDORIG", "UNIDDEST", "DIVISOR"}, {{"MG", "G", 1000.0}, {"G", "MG", 0.001}}},
            {"DADOSGER", {"CGC", "ANUALTRIMESTRAL", "TRIMESTRE"}, {{kLoja, "Trimestral", "Primeiro"}}}};
}

// Notes the time at which each phase begins.
class TimingView : public test::RecordingView {
public:
    void setProgressText(const QString& text) override {
        if (!text.startsWith(u"Pedido ")) marks.append({text, timer.nsecsElapsed()});
    }
    void hideProgress() override { marks.append({QStringLiteral("fim"), timer.nsecsElapsed()}); }
    QElapsedTimer timer;
    QList<std::pair<QString, qint64>> marks;
};

// What the ledger rows cost when each is inserted and committed on its own,
// with nothing else around them.
double commitPerRow(const test::TestDatabase& db, int rows) {
    data::Connection c(db.params());
    data::Statement insert(c, QStringLiteral("INSERT INTO ESTDET (LOJA, CODIGO, COMPONENTE, UNIDADE, GRUPO, DATA, HISTORICO, "
                                             "ENTRADASAIDA, QDE, QDESAIDA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i)
        insert.execute({QStringLiteral("00000000000000"), QStringLiteral("C%1").arg(i % 500), name(i % 500), "G", "MP",
                        kStart.addDays(i % 90), QStringLiteral("Fórmula: 1 do Pedido: 01.%1").arg(i), "Saida", -0.125, 0.125});
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    const bool durable = argc <= 2 || qstrcmp(argv[2], "sem-fsync") != 0;

    QElapsedTimer build;
    build.start();
    const test::TestDatabase db = durable ? test::TestDatabase::durableSuite() : test::TestDatabase::suite();
    const test::TestDatabase work = test::TestDatabase::workArea({{"PERIODO", {"DATAINICIAL", "DATAFINAL"}, {{kStart, kEnd}}}});
    const Fill fill = largeQuarter(scale);
    db.fill(fill);
    std::printf("fixture (scale %.2f, forced writes %s): %lld orders, %lld formulas, %lld formula lines, %lld invoices, built in %.1f s\n", scale, durable ? "on" : "off",
                qsizetype(fill[1].rows.size()), qsizetype(fill[2].rows.size()), qsizetype(fill[3].rows.size()),
                qsizetype(fill[5].rows.size()), double(build.elapsed()) / 1000.0);
    std::fflush(stdout);

    RunValues run;
    run.LojaAtual = kLoja;
    run.DataVersaoAnterior = QStringLiteral("24/02/01");
    run.HoraVersaoAnterior = QStringLiteral("12:00:00");
    data::TDM dm(run.LojaAtual);
    data::TDM2 dm2;
    dm.sqlcon1.setParams(db.params());
    dm2.SQLConnection1.setParams(work.params());
    TimingView view;
    test::RecordingReports reports;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scope(sink);
    RoutineContext ctx{run, dm, dm2, view, reports};

    // Other work on the machine moves commit times a lot: single-row inserts
    // are timed just before and just after the run, and their mean rate is
    // the measure.
    const int probe = std::max(200, int(fill[3].rows.size() / 10));
    const double before = commitPerRow(db, probe) / probe;
    view.timer.start();
    balance::Montar_Detalhamento_FB(ctx);
    const double total = double(view.timer.nsecsElapsed()) / 1e9;

    data::Connection c(db.params());
    const int rows = int(c.query(QStringLiteral("select count(*) from ESTDET where LOJA = ?"), {kLoja}).rows.at(0).at(0).toInt());
    std::printf("ledger rows written: %d; consistency lines: %lld; ledger read %d time(s); statements prepared: %d\n", rows,
                view.consistency.size(), dm.EstDet.reads(), dm.sqlcon1.prepareCount());
    qint64 previous = 0;
    for (const auto& [text, at] : view.marks) {
        std::printf("  %-24s from %7.2f s (previous step %6.2f s)\n", qPrintable(text), double(at) / 1e9, double(at - previous) / 1e9);
        previous = at;
    }
    std::printf("first half of the run: %.2f s\n", total);
    const double after = commitPerRow(db, rows) / rows;
    const double commits = rows * (before + after) / 2;
    std::printf("a row inserted and committed on its own: %.3f ms before the run, %.3f ms after; %d rows: %.2f s\n",
                1000 * before, 1000 * after, rows, commits);
    std::printf("run / commits: %.2f\n", commits > 0 ? total / commits : 0.0);
    return 0;
}
