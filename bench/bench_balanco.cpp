// Times whole balance runs as a pharmacy makes them, "quenzo-cli balanco
// --pdf", on a store the demo generator writes at each scale asked for
// ("small", "quarter", or a number of orders; default both), and prints the
// rows the run wrote, the seconds of each phase, the peak memory of the
// process, and the floor the module's rules impose measured right beside
// it on the same server, half before and half after: as many rows as the
// run wrote inserted into a scratch table shaped like ESTDET, one commit
// each, then each updated twice, one commit each. Then the figures against
// their targets: a
// quarter's run at most 1.5 times its floor, growth no faster than linear
// from small to quarter, a quarter's run within 256 MB.
//
//   bench_balanco [small|quarter|ORDERS ...] [--repeat N]
//
// Each run is on a fresh database with forced writes on, as real databases
// have. The machine's other work moves commit times a lot: --repeat runs
// the scales N times in turn, each run beside its own floor, and the
// targets are judged on the median run of each scale.
//
// Needs the tests' private Firebird server (scripts/bench starts it). The
// phases are read from the command line's progress line, which it draws
// on a terminal: the run gets a pseudo-terminal of its own.

#include "data/connection.h"
#include "data/tables.h"
#include "reports/reportsupport.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quenzo;
using quenzo::data::Value;

namespace {

const QString kLoja = QStringLiteral("12345678000195");  // the generator's store
const QString kSuiteName = QStringLiteral("C:\\velmora\\dados\\velmora.bd");
const QString kWorkAreaName = QStringLiteral("C:\\velmora\\interfac01\\velmora.bd");

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_balanco: %s\n", qPrintable(why));
    std::exit(1);
}

// Where each phase begins, as the progress line shows it: the first text
// of a phase, or the progress panel put away at the end of the first half
// and of the daily balances.
struct Phase {
    const char* name;
    double start = -1;  // seconds since the program started
};

struct Run {
    int ledgerRows = 0, balanceLines = 0;
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
    QList<Phase> phases;
    QString output;  // what the run wrote, progress lines left out
};

// Runs quenzo-cli on a pseudo-terminal and follows its progress line.
class CliRun {
public:
    CliRun() {
        phases_ = {{"login, prologue"}, {"exits from orders"}, {"entries from purchases"}, {"losses"}, {"opening balances"},
                   {"count adjustments"}, {"daily balances"}, {"balance lines, report"}};
    }

    Run run(const QString& program, const QStringList& arguments, const QString& folder, const QString& root) {
        // Everything the child needs is made before it is forked.
        QByteArray dir = folder.toLocal8Bit();
        QList<QByteArray> args{program.toLocal8Bit()};
        for (const QString& a : arguments) args << a.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Nothing of Qt's, no display: as a scheduled job starts.
        QList<QByteArray> env{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "HOME=" + root.toLocal8Bit(), "VELMORA_ROOT=" + root.toLocal8Bit()};
        std::vector<char*> envp;
        for (QByteArray& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        winsize size{};
        size.ws_col = 200;  // wide enough for every phase text
        size.ws_row = 50;
        int master = -1;
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) fail(QStringLiteral("forkpty: %1").arg(qt_error_string(errno)));
        if (pid == 0) {
            if (chdir(dir.constData()) == 0) execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        phases_[0].start = 0;
        char buffer[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // the terminal's other side closed: the program ended
            take(QByteArray(buffer, int(n)), double(clock.nsecsElapsed()) / 1e9);
        }
        Run r;
        rusage usage{};
        int status = 0;
        wait4(pid, &status, 0, &usage);
        r.seconds = double(clock.nsecsElapsed()) / 1e9;
        close(master);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.peakKb = usage.ru_maxrss;
        r.phases = phases_;
        r.output = output_;
        return r;
    }

private:
    // Pieces of the terminal's stream between carriage returns and line
    // feeds: a progress line, the line cleared, or text of the program's.
    void take(const QByteArray& bytes, double at) {
        pending_ += bytes;
        qsizetype end;
        while ((end = pending_.indexOf('\r')) >= 0 || (end = pending_.indexOf('\n')) >= 0) {
            const QByteArray piece = pending_.left(end);
            const char separator = pending_[end];
            pending_.remove(0, end + 1);
            if (!piece.isEmpty() || separator != '\n') line(QString::fromUtf8(piece), at, separator);
        }
    }

    void line(QString text, double at, char separator) {
        static const QRegularExpression progress(QStringLiteral(R"(^(.*?)\s+\[[#-]+\]\s+\d+/\d+\s+\d\d:\d\d:\d\d$)"));
        const bool cleared = text.startsWith(QStringLiteral("\x1b[K"));
        text.remove(QStringLiteral("\x1b[K"));
        const QRegularExpressionMatch m = progress.match(text);
        if (m.hasMatch()) {
            const QString phase = m.captured(1).trimmed();
            shown(phase.startsWith(u"Pesquisando pedidos") || phase.startsWith(u"Pedido ") ? 1
                  : phase == u"Pesquisando compras"                                        ? 2
                  : phase == u"Pesquisando perdas"                                         ? 3
                  : phase == u"Carregando Saldos Iniciais"                                 ? 4
                  : phase == u"Carregando Saldos Parciais"                                 ? 5
                  : phase == u"Calculando Saldos Diários"                                  ? 6
                                                                                           : -1,
                  at);
            return;
        }
        // The panel put away after the losses, and after the daily balances
        // (no message is shown meanwhile); what follows is the program's.
        if (cleared && last_ >= 1 && last_ <= 3) shown(4, at);
        else if (cleared && last_ == 6) shown(7, at);
        if (!text.isEmpty() || separator == '\n') output_ += text + u'\n';
    }

    // A phase seen begins there, and so does every phase before it that was
    // too short to be drawn.
    void shown(int phase, double at) {
        if (phase <= last_) return;
        for (int p = last_ + 1; p <= phase; ++p) phases_[p].start = at;
        last_ = phase;
    }

    QList<Phase> phases_;
    int last_ = 0;
    QByteArray pending_;
    QString output_;
};

QByteArray settingsLine(const QByteArray& key, const QByteArray& value) { return key.leftJustified(47, '.') + ": " + value + "\r\n"; }

int countOf(data::Connection& c, const QString& table) {
    return int(c.query(QStringLiteral("select count(*) from %1 where LOJA = ?").arg(table), {kLoja}).rows.at(0).at(0).toInt());
}

// The floor: rows shaped like the run's, each inserted and committed on its
// own into a scratch table with ESTDET's columns and indexes, then each
// updated twice, one commit each, found by its identity as the run finds
// its rows.
class Floor {
public:
    explicit Floor(const test::TestDatabase& db) : c_(db.params()) {
        QStringList columns;
        for (const data::ColumnDef& col : data::table(u"ESTDET").columns) {
            using T = data::ColumnDef::Type;
            const QString type = col.type == T::Decimal ? QStringLiteral("DECIMAL(15,%1)").arg(col.scale)
                                 : col.type == T::Date  ? QStringLiteral("DATE")
                                                        : QStringLiteral("VARCHAR(%1)").arg(col.width);
            columns << col.columnName() + u' ' + type;
        }
        c_.execute(QStringLiteral("CREATE TABLE ESTDET_PISO (%1)").arg(columns.join(QStringLiteral(", "))));
        c_.execute(QStringLiteral("CREATE INDEX IX_PISO_LOJA_COMP_DATA ON ESTDET_PISO (LOJA, COMPONENTE, DATA)"));
        c_.execute(QStringLiteral("CREATE INDEX IX_PISO_LOJA_CODIGO ON ESTDET_PISO (LOJA, CODIGO)"));
    }

    // Seconds for `rows` more rows.
    double measure(int rows) {
        data::Statement insert(c_, QStringLiteral("INSERT INTO ESTDET_PISO (LOJA, CODIGO, COMPONENTE, UNIDADE, GRUPO, DATA, HISTORICO, "
                                                  "ENTRADASAIDA, QDE, QDESAIDA) VALUES (?, ?, ?, 'G', 'MP', ?, ?, 'Saida', ?, ?) "
                                                  "RETURNING RDB$DB_KEY"));
        data::Statement opening(c_, QStringLiteral("UPDATE ESTDET_PISO SET SALDOANTERIOR = ? WHERE RDB$DB_KEY = ?"));
        data::Statement daily(c_, QStringLiteral("UPDATE ESTDET_PISO SET SALDOANTERIOR = ?, SALDOFINAL = ? WHERE RDB$DB_KEY = ?"));
        QElapsedTimer timer;
        timer.start();
        std::vector<Value> keys;
        for (int i = 0; i < rows; ++i, ++written_) {
            const int product = written_ % 50;
            keys.push_back(insert.query({kLoja, QStringLiteral("%1").arg(100000 + product), QStringLiteral("COMPONENTE %1").arg(product),
                                         QDate(2024, 1, 1).addDays(written_ % 90), QStringLiteral("Fórmula: 1 do Pedido: 01.%1").arg(written_),
                                         -0.125, 0.125})
                               .rows.at(0)
                               .at(0));
        }
        for (const Value& key : keys) opening.execute({1.5, key});
        for (const Value& key : keys) daily.execute({1.5, 1.375, key});
        return double(timer.nsecsElapsed()) / 1e9;
    }

private:
    data::Connection c_;
    int written_ = 0;
};

struct Measure {
    QString scale;
    QStringList generated;  // the generator's summary
    Run run;
    int floorRows = 0;      // measured, before and after the run
    double floor = 0;       // for as many rows as the run wrote
    double ratio() const { return floor > 0 ? run.seconds / floor : 0; }
};

// Orders of a scale, which give about as many ledger rows.
int ordersOf(const QString& scale) {
    return scale == u"small" ? 1000 : scale == u"quarter" ? 15000 : std::max(1, scale.toInt());
}

Measure measure(const QString& scale, const QString& work) {
    Measure m;
    m.scale = scale;
    const test::TestDatabase db = test::TestDatabase::durableSuite();
    const test::TestDatabase workArea = test::TestDatabase::workArea();
    db.publishAs(kSuiteName);
    workArea.publishAs(kWorkAreaName);

    QProcess generator;
    generator.start(QStringLiteral(QUENZO_DEMOGEN), {"--banco", db.database(), "--area", workArea.database(), "--escala", scale,
                                                     "--exercicio", "2024", "--trimestre", "1", "--corte-no-trimestre"});
    if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
        fail(QStringLiteral("quenzo-demogen: %1").arg(QString::fromUtf8(generator.readAllStandardError())));
    m.generated = QString::fromUtf8(generator.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString cutOverPrefix = QStringLiteral("Linha do VELMORA.INI: ");
    const auto cutOver = std::find_if(m.generated.cbegin(), m.generated.cend(), [&](const QString& l) { return l.startsWith(cutOverPrefix); });
    if (cutOver == m.generated.cend()) fail(QStringLiteral("quenzo-demogen did not give the cut-over line"));

    // The program folder with its VELMORA.INI, the suite folder with the layouts.
    const QString program = work + QStringLiteral("/bin"), root = work + QStringLiteral("/velmora");
    QDir().mkpath(program);
    QDir().mkpath(root);
    const QString cli = program + QStringLiteral("/quenzo-cli");
    QFile::remove(cli);
    if (!QFile::copy(QStringLiteral(QUENZO_CLI), cli)) fail(QStringLiteral("cannot copy quenzo-cli into %1").arg(program));
    QFile ini(program + QStringLiteral("/VELMORA.INI"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write %1").arg(ini.fileName()));
    ini.write(settingsLine("IP DO SERVIDOR CENTRAL", test::TestServer::host().toUtf8()) + cutOver->mid(cutOverPrefix.size()).toUtf8() + "\r\n");
    ini.close();
    test::installLayouts(root);

    // Half the floor before the run, by the rows the scale should give, and
    // the rest after it by the rows it gave: the machine's load on either
    // side weighs alike.
    Floor floor(db);
    const int before = ordersOf(scale) / 2;
    double seconds = floor.measure(before);
    m.run = CliRun().run(cli, {"balanco", "--de", "01/01/2024", "--ate", "31/03/2024", "--pdf", work + QStringLiteral("/pdf"), "--usuario",
                               "demo", "--senha", "demo"},
                         root, root);
    if (m.run.status != 0) fail(QStringLiteral("quenzo-cli balanco ended with %1:\n%2").arg(m.run.status).arg(m.run.output));
    data::Connection c(db.params());
    m.run.ledgerRows = countOf(c, QStringLiteral("ESTDET"));
    m.run.balanceLines = countOf(c, QStringLiteral("BSPOES"));
    const int written = m.run.ledgerRows + m.run.balanceLines;
    const int after = std::max(written - before, written / 2);
    seconds += floor.measure(after);
    m.floorRows = before + after;
    m.floor = seconds / m.floorRows * written;
    return m;
}

void print(const Measure& m) {
    std::printf("%s\n", qPrintable(QStringLiteral("scale %1").arg(m.scale)));
    for (const QString& line : m.generated) std::printf("  | %s\n", qPrintable(line));
    const Run& r = m.run;
    std::printf("  rows written: %d ledger rows, %d balance lines\n", r.ledgerRows, r.balanceLines);
    for (int i = 0; i < r.phases.size(); ++i) {
        const double start = r.phases[i].start;
        const double end = i + 1 < r.phases.size() ? r.phases[i + 1].start : r.seconds;
        if (start < 0) std::printf("    %-24s not seen\n", r.phases[i].name);
        else std::printf("    %-24s %8.2f s\n", r.phases[i].name, (end < 0 ? r.seconds : end) - start);
    }
    std::printf("  run: %.2f s, peak memory %.1f MB\n", r.seconds, double(r.peakKb) / 1024);
    std::printf("  floor (%d inserts, %d updates, a commit each; measured on %d rows, half before the run, half after): %.2f s; "
                "run / floor: %.2f\n",
                r.ledgerRows + r.balanceLines, 2 * (r.ledgerRows + r.balanceLines), m.floorRows, m.floor, m.ratio());
    std::fflush(stdout);
}

const Measure* median(QList<const Measure*> of) {
    if (of.isEmpty()) return nullptr;
    std::sort(of.begin(), of.end(), [](const Measure* a, const Measure* b) { return a->ratio() < b->ratio(); });
    return of[(of.size() - 1) / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList scales;
    int repeat = 1;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--repeat" && i + 1 < args.size()) repeat = std::max(1, args[++i].toInt());
        else scales << args[i];
    }
    if (scales.isEmpty()) scales = {QStringLiteral("small"), QStringLiteral("quarter")};

    QTemporaryDir work;
    QList<Measure> all;
    // Scales taken in turn, so that each repetition sees the machine alike.
    for (int i = 0; i < repeat; ++i)
        for (const QString& scale : scales) {
            all << measure(scale, work.path());
            print(all.last());
        }

    // The targets, on the median run of each scale by its ratio to the floor.
    const auto of = [&](const QString& scale) {
        QList<const Measure*> out;
        for (const Measure& m : all)
            if (m.scale == scale) out << &m;
        return median(out);
    };
    const Measure* small = of(QStringLiteral("small"));
    const Measure* quarter = of(QStringLiteral("quarter"));
    std::printf("targets%s:\n", repeat > 1 ? " (median run of each scale)" : "");
    if (quarter) {
        std::printf("  quarter run / floor: %.2f (at most 1.50): %s\n", quarter->ratio(), quarter->ratio() <= 1.5 ? "met" : "NOT MET");
        const double mb = double(quarter->run.peakKb) / 1024;
        std::printf("  quarter peak memory: %.1f MB (at most 256): %s\n", mb, mb <= 256 ? "met" : "NOT MET");
    }
    if (small && quarter && small->run.ledgerRows > 0) {
        const double bound = 1.3 * double(quarter->run.ledgerRows) / small->run.ledgerRows * small->run.seconds;
        std::printf("  growth: quarter %.2f s, at most 1.3 x (%d / %d ledger rows) x small %.2f s = %.2f s: %s\n", quarter->run.seconds,
                    quarter->run.ledgerRows, small->run.ledgerRows, small->run.seconds, bound, quarter->run.seconds <= bound ? "met" : "NOT MET");
        // The floors, linear in the rows, tell how the machine's load moved
        // between the two runs: at one commit cost the bound compares the
        // runs' ratios to their floors.
        const double growth = small->ratio() > 0 ? quarter->ratio() / small->ratio() : 0;
        std::printf("  growth at the same commit cost: quarter / floor %.2f, small / floor %.2f: %.2f (at most 1.3): %s\n",
                    quarter->ratio(), small->ratio(), growth, growth <= 1.3 ? "met" : "NOT MET");
    }
    return 0;
}
