#include "app/storechain.h"

#include "app/cliprogram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace quenzo::app {

namespace {

QString punctuated(const QString& cnpj) {
    if (cnpj.size() != 14) return cnpj;
    return QStringLiteral("%1.%2.%3/%4-%5").arg(cnpj.mid(0, 2), cnpj.mid(2, 3), cnpj.mid(5, 3), cnpj.mid(8, 4), cnpj.mid(12, 2));
}

struct Running {
    StoreRun run;
    std::unique_ptr<QProcess> process;  // killed with it, should the chain end early
};

Running start(const QString& cnpj, const ChainSettings& settings) {
    Running r;
    r.run.cnpj = cnpj;
    QStringList arguments = settings.arguments;
    arguments << QStringLiteral("--loja") << cnpj;
    const QString pdf = QDir(settings.pdfFolder).filePath(cnpj);
    QDir().mkpath(pdf);
    arguments << QStringLiteral("--pdf") << pdf;
    if (!settings.csvFolder.isEmpty()) arguments << QStringLiteral("--csv") << QDir(settings.csvFolder).filePath(cnpj);
    r.run.log = QDir(pdf).filePath(settings.arguments.value(0) + QStringLiteral(".log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENZO_USUARIO"), settings.user);
    environment.insert(QStringLiteral("QUENZO_SENHA"), settings.password);
    r.process = std::make_unique<QProcess>();
    r.process->setProcessEnvironment(environment);
    r.process->setStandardOutputFile(r.run.log);
    r.process->setStandardInputFile(QProcess::nullDevice());
    r.process->start(settings.program, arguments);
    return r;
}

void finish(Running& r) {
    QProcess& p = *r.process;
    // A run that never started or crashed is no completed run.
    r.run.status = p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit ? -1 : p.exitCode();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // Both outputs stay together in the store's log.
    QFile log(r.run.log);
    if (log.open(QIODevice::Append)) log.write(err.toUtf8());
    for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts)) r.run.lastError = line;
    if (p.error() == QProcess::FailedToStart) r.run.lastError = p.errorString();
}

}  // namespace

QList<StoreRun> runForEveryStore(const QStringList& cnpjs, const ChainSettings& settings,
                                 const std::function<void(const StoreRun&)>& ended, const std::function<void()>& pump) {
    QList<StoreRun> done;
    std::vector<Running> running;
    qsizetype next = 0;
    while (next < cnpjs.size() || !running.empty()) {
        while (next < cnpjs.size() && int(running.size()) < settings.parallel) running.push_back(start(cnpjs[next++], settings));
        for (auto r = running.begin(); r != running.end();) {
            if (r->process->state() != QProcess::NotRunning && !r->process->waitForFinished(50)) {
                ++r;
                continue;
            }
            finish(*r);
            ended(r->run);
            done << r->run;
            r = running.erase(r);
        }
        pump();
    }
    return done;
}

QString summaryLine(const StoreRun& run) {
    const QString store = QStringLiteral("Loja ") + punctuated(run.cnpj) + QStringLiteral(": ");
    switch (run.status) {
    case kDone: return store + QStringLiteral("concluída");
    case kDoneWithPendings: return store + QStringLiteral("concluída com pendências (veja %1)").arg(run.log);
    default:
        return store + QStringLiteral("falhou (situação %1)%2; veja %3")
                           .arg(run.status)
                           .arg(run.lastError.isEmpty() ? QString() : QStringLiteral(": ") + run.lastError, run.log);
    }
}

int chainStatus(const QList<StoreRun>& runs) {
    int status = kDone;
    for (const StoreRun& r : runs) {
        if (r.status != kDone && r.status != kDoneWithPendings) return kRoutineFailed;
        if (r.status == kDoneWithPendings) status = kDoneWithPendings;
    }
    return status;
}

}  // namespace quenzo::app
