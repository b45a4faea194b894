#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quenzo::app {

// One store of a chain run: how its own run of the program ended.
struct StoreRun {
    QString cnpj;
    int status = -1;    // -1: it crashed or was killed
    QString lastError;  // the last line it wrote on standard error
    QString log;        // where its two outputs were kept
};

struct ChainSettings {
    QString program;           // this program
    QStringList arguments;     // the routine and its own options
    QString pdfFolder, csvFolder;  // each store in a sub-folder named by its CNPJ
    int parallel = 2;
    QString user, password;    // handed over in the environment, never as arguments
};

// Runs the routine for each store, `parallel` at a time, each as a run of
// the program of its own with --loja: the store lock keeps two runs of one
// store apart, and a store that fails does not stop the others. `ended` is
// told of each store as it ends; `pump` is called while waiting and may
// throw to end the chain, which then stops the runs under way.
QList<StoreRun> runForEveryStore(const QStringList& cnpjs, const ChainSettings& settings,
                                 const std::function<void(const StoreRun&)>& ended, const std::function<void()>& pump);

// The line a store's run gets in the summary.
QString summaryLine(const StoreRun& run);
// The chain's exit status: 0 when every store was clean, 4 when all ran to
// their end but some listed something, 1 when any failed.
int chainStatus(const QList<StoreRun>& runs);

}  // namespace quenzo::app
