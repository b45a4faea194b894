#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace quenzo::test {

// What a piece of code wrote to standard output and standard error while
// this lived. Nothing of the test's own may be printed meanwhile.
class Captured {
public:
    Captured() : savedOut_(dup(STDOUT_FILENO)), savedErr_(dup(STDERR_FILENO)) {
        out_.open();
        err_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out_.handle(), STDOUT_FILENO);
        dup2(err_.handle(), STDERR_FILENO);
    }
    ~Captured() { stop(); }
    QString out() { return read(out_); }
    QString err() { return read(err_); }

private:
    void stop() {
        if (savedOut_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }
    QString read(QTemporaryFile& file) {
        stop();
        QFile f(file.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    int savedOut_, savedErr_;
    QTemporaryFile out_, err_;
};

}  // namespace quenzo::test
