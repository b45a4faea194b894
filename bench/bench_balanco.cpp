// Times whole balance runs as a pharmacy makes them, "quenzo-cli balanco
// --pdf", on a store the demo generator writes at each scale asked for
// ("small", "quarter", or a number of orders; default both). Each scale is
// run three times, each on a fresh database with forced writes on, as real
// databases have:
//
// - on the plain loopback, with the rows the run wrote, the seconds of each
//   phase, the peak memory of the process, and the floor measured right
//   beside it on the same server, half before and half after: as many rows
//   as the run wrote inserted into a scratch table shaped like ESTDET, one
//   commit each, which is what a module writing a row at a time pays;
// - through a relay that counts the requests the program waits for, which
//   a store on the chain's WAN pays a round trip each;
// - through the relay holding each request back (20 ms, a WAN's round
//   trip), given up after a time limit so that the benchmark always ends.
//
// After the balance on the loopback and the one through the counting relay,
// the same store's SNGPC files: "quenzo-cli sngpc-inventario" on the day
// before the quarter and "quenzo-cli sngpc" for the quarter, timed and
// counted alike.
//
// Then the figures against their targets, on the quarter (or else the
// largest scale run): at most 0.05 requests per ledger row, at most 120 s
// through the 20 ms relay, at most 0.2 times the floor on the loopback,
// within 256 MB, growth no faster than linear from the smallest scale, and
// the SNGPC files (inventory and movements together) in at most twice the
// balance's own loopback time.
//
//   bench_balanco [small|quarter|ORDERS ...] [--repeat N] [--delay MS]
//                 [--no-delay] [--limit MINUTES]
//
// The machine's other work moves commit times a lot: --repeat runs the
// scales N times in turn, and the targets are judged on the median of each
// figure. --no-delay leaves out the delayed run, for quick checks.
//
// Needs the tests' private Firebird server (scripts/bench starts it). The
// phases are read from the command line's progress line, which it draws
// on a terminal: the run gets a pseudo-terminal of its own.

#include "data/connection.h"
#include "data/tables.h"
#include "relay.h"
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
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quenzo;
using quenzo::data::Value;

namespace {

const QString kLoja = QStringLiteral("12345678000195");  // the generator's store
const QString kSuiteName = QStringLiteral("C:\\velmora\\dados\\velmora.bd");
const QString kWorkAreaName = QStringLiteral("C:\\velmora\\interfac01\\velmora.bd");
constexpr double kInfinity = std::numeric_limits<double>::infinity();

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_balanco: %s\n", qPrintable(why));
    std::exit(1);
}

// Where each phase begins, as the progress line shows it: the first text
// of a phase, or the progress panel put away at the end of the first half
// and at the end of the daily balances or of the ledger's writing.
struct Phase {
    const char* name;
    bool optional = false;       // drawn only by a module that has the phase
    double start = -1;           // seconds since the program started
    std::uint64_t requests = 0;  // the relay's count there
};

struct Run {
    int ledgerRows = 0, balanceLines = 0;
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
    bool gaveUp = false;  // stopped at its time limit
    Relay::Counters relayed;
    QList<Phase> phases;
    QString output;  // what the run wrote, progress lines left out

    // Seconds and requests of phase i, if it was seen.
    std::optional<std::pair<double, std::uint64_t>> phase(int i) const {
        if (phases[i].start < 0) return std::nullopt;
        for (int next = i + 1; next < phases.size(); ++next)
            if (phases[next].start >= 0) return std::pair(phases[next].start - phases[i].start, phases[next].requests - phases[i].requests);
        return std::pair(seconds - phases[i].start, relayed.requests - phases[i].requests);
    }
};

// Runs quenzo-cli on a pseudo-terminal and follows its progress line, and
// the relay's count of requests at each phase when it goes through one.
class CliRun {
public:
    explicit CliRun(const Relay* relay) : relay_(relay) {
        phases_ = {{"login, prologue"},  {"exits from orders"}, {"entries from purchases"}, {"losses"},
                   {"opening balances"}, {"count adjustments"}, {"daily balances"},         {"write at once", true},
                   {"balance lines, report"}};
    }

    // A run still going after `limit` seconds is stopped: asked to, then made to.
    Run run(const QString& program, const QStringList& arguments, const QString& folder, const QString& root, double limit) {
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
        const auto elapsed = [&clock] { return double(clock.nsecsElapsed()) / 1e9; };
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) fail(QStringLiteral("forkpty: %1").arg(qt_error_string(errno)));
        if (pid == 0) {
            if (chdir(dir.constData()) == 0) execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        Run r;
        phases_[0].start = 0;
        double deadline = limit;
        char buffer[4096];
        for (;;) {
            if (elapsed() >= deadline) {
                kill(pid, r.gaveUp ? SIGKILL : SIGTERM);
                r.gaveUp = true;
                deadline = elapsed() + 10;
            }
            pollfd p{master, POLLIN, 0};
            const int wait = std::isinf(deadline) ? -1 : std::max(0, int(std::ceil((deadline - elapsed()) * 1000)));
            const int ready = poll(&p, 1, wait);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // the terminal's other side closed: the program ended
            take(QByteArray(buffer, int(n)), elapsed());
        }
        rusage usage{};
        int status = 0;
        wait4(pid, &status, 0, &usage);
        r.seconds = elapsed();
        close(master);
        if (panelAway_) shown(8, *panelAway_);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.peakKb = usage.ru_maxrss;
        if (relay_) r.relayed = relay_->counters();
        r.phases = phases_;
        r.output = output_;
        return r;
    }

private:
    struct Mark {
        double at;
        std::uint64_t requests;
    };

    Mark mark(double at) const { return {at, relay_ ? relay_->counters().requests : 0}; }

    // Pieces of the terminal's stream: a line drawn over the last, or the
    // line cleared, each ended by the erase to the end of the line as soon
    // as it is drawn, and text of the program's, ended by a line feed.
    void take(const QByteArray& bytes, double at) {
        static const QByteArray erase("\x1b[K");
        pending_ += bytes;
        for (;;) {
            qsizetype end = -1;
            for (const qsizetype found : {pending_.indexOf('\r'), pending_.indexOf('\n'), pending_.indexOf(erase)})
                if (found >= 0 && (end < 0 || found < end)) end = found;
            if (end < 0) return;
            const QString piece = QString::fromUtf8(pending_.left(end));
            const bool drawn = pending_.mid(end).startsWith(erase);
            pending_.remove(0, end + (drawn ? erase.size() : 1));
            if (drawn) line(piece, at);
            else if (!piece.isEmpty()) output_ += piece + u'\n';
        }
    }

    void line(const QString& text, double at) {
        static const QRegularExpression progress(QStringLiteral(R"(^(.*?)\s+\[[#-]+\]\s+\d+/\d+\s+\d\d:\d\d:\d\d$)"));
        const QRegularExpressionMatch m = progress.match(text);
        if (m.hasMatch()) {
            const QString phase = m.captured(1).trimmed();
            const int seen = phase.startsWith(u"Pesquisando pedidos") || phase.startsWith(u"Pedido ") ? 1
                             : phase == u"Pesquisando compras"                                        ? 2
                             : phase == u"Pesquisando perdas"                                         ? 3
                             : phase == u"Carregando Saldos Iniciais"                                 ? 4
                             : phase == u"Carregando Saldos Parciais"                                 ? 5
                             : phase == u"Calculando Saldos Diários"                                  ? 6
                             : phase.startsWith(u"Gravando")                                          ? 7
                                                                                                      : -1;
            if (seen >= 0) shown(seen, mark(at));
            // Drawn again after the daily balances: the line was only cleared for a message.
            if (seen >= 6) panelAway_.reset();
        } else if (text.isEmpty()) {
            // The panel put away after the losses (no message is shown
            // meanwhile). Put away after the daily balances or the writing,
            // it begins the balance lines unless the writing follows.
            if (last_ >= 1 && last_ <= 3) shown(4, mark(at));
            else if (last_ == 6 || last_ == 7) panelAway_ = mark(at);
        }
    }

    // A phase seen begins there, and so does every phase before it that was
    // too short to be drawn (but those a module may not have).
    void shown(int phase, Mark at) {
        if (phase <= last_) return;
        for (int p = last_ + 1; p <= phase; ++p)
            if (p == phase || !phases_[p].optional) {
                phases_[p].start = at.at;
                phases_[p].requests = at.requests;
            }
        last_ = phase;
    }

    const Relay* relay_;
    QList<Phase> phases_;
    int last_ = 0;
    std::optional<Mark> panelAway_;
    QByteArray pending_;
    QString output_;
};

QByteArray settingsLine(const QByteArray& key, const QByteArray& value) { return key.leftJustified(47, '.') + ": " + value + "\r\n"; }

int countOf(data::Connection& c, const QString& table) {
    return int(c.query(QStringLiteral("select count(*) from %1 where LOJA = ?").arg(table), {kLoja}).rows.at(0).at(0).toInt());
}

// The transmitter of the SNGPC files: a CPF with valid check digits.
const QString kCpf = QStringLiteral("52998224725");

// The SNGPC files' two commands on one store.
struct SngpcRun {
    Run inventory, movements;
    int movementFiles = 0;  // written, of the quarter's windows
    double seconds() const { return inventory.seconds + movements.seconds; }
    std::uint64_t requests() const { return inventory.relayed.requests + movements.relayed.requests; }
};

// Orders of a scale, which give about as many ledger rows.
int ordersOf(const QString& scale) {
    return scale == u"small" ? 1000 : scale == u"quarter" ? 15000 : std::max(1, scale.toInt());
}

// A fresh store of the generator's at a scale, published under the suite's
// names, and the program folder and suite folder for running on it.
class Store {
public:
    Store(const QString& scale, const QString& work)
        : suite(test::TestDatabase::durableSuite()), workArea(test::TestDatabase::workArea()), work_(work) {
        suite.publishAs(kSuiteName);
        workArea.publishAs(kWorkAreaName);
        QProcess generator;
        generator.start(QStringLiteral(QUENZO_DEMOGEN), {"--banco", suite.database(), "--area", workArea.database(), "--escala", scale,
                                                         "--exercicio", "2024", "--trimestre", "1", "--corte-no-trimestre"});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
            fail(QStringLiteral("quenzo-demogen: %1").arg(QString::fromUtf8(generator.readAllStandardError())));
        generated = QString::fromUtf8(generator.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString cutOverPrefix = QStringLiteral("Linha do VELMORA.INI: ");
        const auto line = std::find_if(generated.cbegin(), generated.cend(), [&](const QString& l) { return l.startsWith(cutOverPrefix); });
        if (line == generated.cend()) fail(QStringLiteral("quenzo-demogen did not give the cut-over line"));
        cutOver_ = line->mid(cutOverPrefix.size()).toUtf8();
    }

    // The balance of the generated quarter by quenzo-cli, reaching the
    // server at `host` (through `relay` when given), stopped after `limit` seconds.
    Run balance(const QString& host, const Relay* relay = nullptr, double limit = kInfinity) {
        Run r = cli(host, relay, limit, {"balanco", "--de", "01/01/2024", "--ate", "31/03/2024", "--pdf", work_ + QStringLiteral("/pdf")});
        if (r.gaveUp) return r;
        data::Connection c(suite.params());
        r.ledgerRows = countOf(c, QStringLiteral("ESTDET"));
        r.balanceLines = countOf(c, QStringLiteral("BSPOES"));
        return r;
    }

    // The SNGPC files of the generated quarter: the inventory of the day
    // before it, then the quarter's movement files, each timed on its own.
    // The inventory may be refused (lots that do not account for the stock):
    // the movement files take their dates from the command line, not from
    // the remembered inventory, so they are written either way.
    SngpcRun sngpc(const QString& host, Relay* relay = nullptr) {
        const QString folder = work_ + QStringLiteral("/sngpc");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        SngpcRun s;
        if (relay) relay->reset();
        s.inventory = cli(host, relay, kInfinity, {"sngpc-inventario", "--data", "31/12/2023", "--pasta", folder, "--cpf", kCpf});
        if (relay) relay->reset();
        s.movements = cli(host, relay, kInfinity,
                          {"sngpc", "--de", "01/01/2024", "--ate", "31/03/2024", "--pasta", folder, "--cpf", kCpf});
        s.movementFiles = int(QDir(folder).entryList({QStringLiteral("SNGPC-%1-*.xml").arg(kLoja)}, QDir::Files).size());
        return s;
    }

    test::TestDatabase suite, workArea;
    QStringList generated;  // the generator's summary

private:
    // quenzo-cli run with `arguments` as a store runs it, logged in; ended
    // with 4 it ran to its end and listed what the generated register lacks.
    Run cli(const QString& host, const Relay* relay, double limit, const QStringList& arguments) {
        const QString program = work_ + QStringLiteral("/bin"), root = work_ + QStringLiteral("/velmora");
        QDir().mkpath(program);
        QDir().mkpath(root);
        const QString cli = program + QStringLiteral("/quenzo-cli");
        QFile::remove(cli);
        if (!QFile::copy(QStringLiteral(QUENZO_CLI), cli)) fail(QStringLiteral("cannot copy quenzo-cli into %1").arg(program));
        QFile ini(program + QStringLiteral("/VELMORA.INI"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("cannot write %1").arg(ini.fileName()));
        ini.write(settingsLine("IP DO SERVIDOR CENTRAL", host.toUtf8()) + cutOver_ + "\r\n");
        ini.close();
        test::installLayouts(root);

        Run r = CliRun(relay).run(cli, arguments + QStringList{"--usuario", "demo", "--senha", "demo"}, root, root, limit);
        if (!r.gaveUp && r.status != 0 && r.status != 4)
            fail(QStringLiteral("quenzo-cli %1 ended with %2:\n%3").arg(arguments.front()).arg(r.status).arg(r.output));
        return r;
    }

    QString work_;
    QByteArray cutOver_;  // the VELMORA.INI line the generated orders need
};

// The floor: rows shaped like the run's, each inserted on its own and
// committed into a scratch table with ESTDET's columns and indexes.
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
                                                  "ENTRADASAIDA, QDE, QDESAIDA, SALDOANTERIOR, SALDOFINAL) "
                                                  "VALUES (?, ?, ?, 'G', 'MP', ?, ?, 'Saida', ?, ?, ?, ?)"));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i, ++written_) {
            const int product = written_ % 50;
            insert.execute({kLoja, QStringLiteral("%1").arg(100000 + product), QStringLiteral("COMPONENTE %1").arg(product),
                            QDate(2024, 1, 1).addDays(written_ % 90), QStringLiteral("Fórmula: 1 do Pedido: 01.%1").arg(written_), -0.125,
                            0.125, 1.5, 1.375});
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }

private:
    data::Connection c_;
    int written_ = 0;
};

struct Options {
    QStringList scales;
    int repeat = 1;
    std::optional<std::chrono::milliseconds> delay = std::chrono::milliseconds(20);  // none: no delayed run
    double limit = 15 * 60;                                                         // seconds of a delayed run
};

struct Measure {
    QString scale;
    Run loopback, relayed;
    std::optional<Run> delayed;
    SngpcRun sngpc, sngpcRelayed;  // the quarter's SNGPC files after the balance, on the same store
    int floorRows = 0;  // measured, before and after the run
    double floor = 0;   // for as many rows as the run wrote
    double ratio() const { return floor > 0 ? loopback.seconds / floor : 0; }
    double requestsPerRow() const { return relayed.ledgerRows > 0 ? double(relayed.relayed.requests) / relayed.ledgerRows : 0; }
    // A run given up on counts as never ending.
    double delayedSeconds() const { return delayed->gaveUp ? kInfinity : delayed->seconds; }
    double sngpcRatio() const { return loopback.seconds > 0 ? sngpc.seconds() / loopback.seconds : 0; }
};

QString exitOf(const Run& r) { return r.status == 4 ? QStringLiteral("ended with 4, findings listed") : QStringLiteral("ended with 0"); }

QString megabytes(std::uint64_t bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB"); }

// Each run of a scale on a store of its own, its figures printed as they come.
Measure measure(const QString& scale, const QString& work, Relay& relay, const Options& options) {
    Measure m;
    m.scale = scale;
    std::printf("scale %s\n", qPrintable(scale));
    {
        Store store(scale, work);
        for (const QString& line : store.generated) std::printf("  | %s\n", qPrintable(line));
        // Half the floor before the run, by the rows the scale should give,
        // and the rest after it by the rows it gave: the machine's load on
        // either side weighs alike.
        Floor floor(store.suite);
        const int before = ordersOf(scale) / 2;
        double seconds = floor.measure(before);
        m.loopback = store.balance(test::TestServer::host());
        const int written = m.loopback.ledgerRows + m.loopback.balanceLines;
        const int after = std::max(written - before, written / 2);
        seconds += floor.measure(after);
        m.floorRows = before + after;
        m.floor = seconds / m.floorRows * written;
        m.sngpc = store.sngpc(test::TestServer::host());
    }
    const Run& r = m.loopback;
    std::printf("  rows written: %d ledger rows, %d balance lines\n", r.ledgerRows, r.balanceLines);
    std::printf("  loopback: %.2f s, peak memory %.1f MB\n", r.seconds, double(r.peakKb) / 1024);
    std::printf("  floor (%d inserts, a commit each; measured on %d rows, half before the run, half after): %.2f s; loopback / floor: %.2f\n",
                r.ledgerRows + r.balanceLines, m.floorRows, m.floor, m.ratio());
    std::printf("  SNGPC on the loopback: inventory of 31/12/2023 %.2f s (%s), quarter's movement files %.2f s (%d files written; %s); "
                "together %.2f s, %.2f x the balance's %.2f s\n",
                m.sngpc.inventory.seconds, qPrintable(exitOf(m.sngpc.inventory)), m.sngpc.movements.seconds, m.sngpc.movementFiles,
                qPrintable(exitOf(m.sngpc.movements)), m.sngpc.seconds(), m.sngpcRatio(), r.seconds);
    std::fflush(stdout);

    const QString relayHost = QStringLiteral("127.0.0.1/%1").arg(relay.port());
    relay.setDelay(std::chrono::milliseconds(0));
    relay.reset();
    {
        Store store(scale, work);
        m.relayed = store.balance(relayHost, &relay);
        m.sngpcRelayed = store.sngpc(relayHost, &relay);
    }
    const Relay::Counters& c = m.relayed.relayed;
    std::printf("  relay: %.2f s, %llu requests, %.2f per ledger row (%d rows); %llu connections, %s to the server, %s back\n",
                m.relayed.seconds, static_cast<unsigned long long>(c.requests), m.requestsPerRow(), m.relayed.ledgerRows,
                static_cast<unsigned long long>(c.connections), qPrintable(megabytes(c.bytesToServer)), qPrintable(megabytes(c.bytesToClient)));
    const SngpcRun& sr = m.sngpcRelayed;
    std::printf("  SNGPC through the relay: %.2f s, %llu requests (inventory %llu, movement files %llu), %.2f per ledger row\n",
                sr.seconds(), static_cast<unsigned long long>(sr.requests()), static_cast<unsigned long long>(sr.inventory.relayed.requests),
                static_cast<unsigned long long>(sr.movements.relayed.requests),
                m.relayed.ledgerRows > 0 ? double(sr.requests()) / m.relayed.ledgerRows : 0.0);
    std::fflush(stdout);

    if (options.delay) {
        relay.setDelay(*options.delay);
        relay.reset();
        m.delayed = Store(scale, work).balance(relayHost, &relay, options.limit);
        const long long ms = options.delay->count();
        if (m.delayed->gaveUp)
            std::printf("  relay at %lld ms a request: gave up after %.0f s, %llu requests made by then\n", ms, options.limit,
                        static_cast<unsigned long long>(m.delayed->relayed.requests));
        else
            std::printf("  relay at %lld ms a request: %.2f s (its %llu requests x %lld ms: %.2f s)\n", ms, m.delayed->seconds,
                        static_cast<unsigned long long>(m.delayed->relayed.requests), ms,
                        double(m.delayed->relayed.requests) * double(ms) / 1000);
    }

    std::printf("    %-24s %11s %10s %11s\n", "phase", "loopback", "requests", m.delayed ? "delayed" : "");
    for (int i = 0; i < r.phases.size(); ++i) {
        const auto cell = [i](const Run& run, bool requests) {
            const auto p = run.phase(i);
            if (!p) return QStringLiteral("not seen");
            return requests ? QString::number(p->second) : QStringLiteral("%1 s").arg(p->first, 0, 'f', 2);
        };
        std::printf("    %-24s %11s %10s %11s\n", r.phases[i].name, qPrintable(cell(r, false)), qPrintable(cell(m.relayed, true)),
                    m.delayed ? qPrintable(cell(*m.delayed, false)) : "");
    }
    std::fflush(stdout);
    return m;
}

// The median of a figure over the runs of a scale.
double median(const QList<Measure>& all, const QString& scale, const std::function<double(const Measure&)>& figure) {
    std::vector<double> values;
    for (const Measure& m : all)
        if (m.scale == scale) values.push_back(figure(m));
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

Options parse(const QStringList& args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == u"--repeat" && valued) o.repeat = std::max(1, args[++i].toInt());
        else if (args[i] == u"--delay" && valued) o.delay = std::chrono::milliseconds(std::max(0, args[++i].toInt()));
        else if (args[i] == u"--no-delay") o.delay.reset();
        else if (args[i] == u"--limit" && valued) o.limit = 60 * std::max(0.0, args[++i].toDouble());
        else if (args[i].startsWith(u"--")) fail(QStringLiteral("unknown option %1").arg(args[i]));
        else o.scales << args[i];
    }
    if (o.scales.isEmpty()) o.scales = {QStringLiteral("small"), QStringLiteral("quarter")};
    return o;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments().mid(1));
    std::optional<Relay> relay;
    try {
        relay.emplace(test::TestServer::host().section(u'/', 1).toInt());
    } catch (const std::exception& e) {
        fail(QStringLiteral("relay: %1").arg(QString::fromLocal8Bit(e.what())));
    }

    QTemporaryDir work;
    QList<Measure> all;
    // Scales taken in turn, so that each repetition sees the machine alike.
    for (int i = 0; i < options.repeat; ++i)
        for (const QString& scale : options.scales) all << measure(scale, work.path(), *relay, options);

    // The targets are set for the quarter; without it the largest scale run
    // shows where the module stands.
    const auto bySize = [](const QString& a, const QString& b) { return ordersOf(a) < ordersOf(b); };
    const QString judged = options.scales.contains(u"quarter") ? QStringLiteral("quarter")
                                                               : *std::max_element(options.scales.cbegin(), options.scales.cend(), bySize);
    const QString smallest = *std::min_element(options.scales.cbegin(), options.scales.cend(), bySize);
    const auto of = [&](const QString& scale, const std::function<double(const Measure&)>& figure) { return median(all, scale, figure); };
    std::printf("targets, on scale %s%s:\n", qPrintable(judged), options.repeat > 1 ? " (median of its runs)" : "");

    const double perRow = of(judged, &Measure::requestsPerRow);
    std::printf("  requests per ledger row: %.3f (at most 0.05): %s\n", perRow, verdict(perRow <= 0.05));
    if (!options.delay) std::printf("  through the relay at 20 ms a request: not measured (--no-delay)\n");
    else {
        const double seconds = of(judged, &Measure::delayedSeconds);
        const QString figure = std::isinf(seconds) ? QStringLiteral("gave up after %1 s").arg(options.limit, 0, 'f', 0)
                                                   : QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
        if (*options.delay == std::chrono::milliseconds(20))
            std::printf("  through the relay at 20 ms a request: %s (at most 120 s): %s\n", qPrintable(figure), verdict(seconds <= 120));
        else
            std::printf("  through the relay at %lld ms a request: %s (not judged: the target is at 20 ms)\n",
                        static_cast<long long>(options.delay->count()), qPrintable(figure));
    }
    const double ratio = of(judged, &Measure::ratio);
    std::printf("  loopback / floor: %.2f (at most 0.20): %s\n", ratio, verdict(ratio <= 0.2));
    const double mb = of(judged, [](const Measure& m) { return double(m.loopback.peakKb) / 1024; });
    std::printf("  peak memory: %.1f MB (at most 256): %s\n", mb, verdict(mb <= 256));

    // The SNGPC files are timed after the balance of the same store, against it.
    const double files = of(judged, [](const Measure& m) { return m.sngpc.seconds(); });
    const double own = of(judged, [](const Measure& m) { return m.loopback.seconds; });
    const double requests = of(judged, [](const Measure& m) { return double(m.sngpcRelayed.requests()); });
    std::printf("  SNGPC files: %.2f s, at most 2 x balance %.2f s: %s (%.2f x; %.0f requests)\n", files, own, verdict(files <= 2 * own),
                of(judged, &Measure::sngpcRatio), requests);

    const auto seconds = [](const Measure& m) { return m.loopback.seconds; };
    const auto rows = [](const Measure& m) { return double(m.loopback.ledgerRows); };
    if (ordersOf(smallest) < ordersOf(judged) && of(smallest, rows) > 0) {
        const double big = of(judged, seconds), little = of(smallest, seconds);
        const double bound = 1.3 * of(judged, rows) / of(smallest, rows) * little;
        std::printf("  growth: %s %.2f s, at most 1.3 x (%.0f / %.0f ledger rows) x %s %.2f s = %.2f s: %s\n", qPrintable(judged), big,
                    of(judged, rows), of(smallest, rows), qPrintable(smallest), little, bound, verdict(big <= bound));
        // The floors, linear in the rows, tell how the machine's load moved
        // between the two runs: at one commit cost the growth is that of the
        // runs' ratios to their floors.
        std::printf("  (growth at the same commit cost: %s / floor %.2f, %s / floor %.2f: %.2f)\n", qPrintable(judged), of(judged, &Measure::ratio),
                    qPrintable(smallest), of(smallest, &Measure::ratio), of(judged, &Measure::ratio) / of(smallest, &Measure::ratio));
    }
    return 0;
}
