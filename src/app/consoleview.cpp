#include "app/consoleview.h"

#include "app/termination.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace quenzo::app {

namespace {

constexpr qint64 kRedrawIntervalMs = 100;  // ten times a second
constexpr int kTextColumns = 32;           // room the phase texts need

void put(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

QString progressLine(const QString& text, int position, int maximum, qint64 elapsedMs, int width) {
    const int top = std::max(maximum, 0);
    const int shown = std::clamp(position, 0, top);
    const int barWidth = width >= 60 ? 20 : 10;
    const int filled = top > 0 ? int(qint64(barWidth) * shown / top) : 0;
    const qint64 seconds = elapsedMs / 1000;
    QStringList right{QStringLiteral("[%1%2]").arg(QString(filled, u'#'), QString(barWidth - filled, u'-')),
                      QStringLiteral("%1/%2").arg(shown).arg(top),
                      QStringLiteral("%1:%2:%3")
                          .arg(seconds / 3600, 2, 10, QChar(u'0'))
                          .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                          .arg(seconds % 60, 2, 10, QChar(u'0'))};
    const int usable = std::max(0, width - 1);
    const auto joined = [&right] { return QStringLiteral("  ") + right.join(QStringLiteral("  ")); };
    // On a narrow terminal the bar goes first, then the clock; the counts stay whole.
    if (joined().size() > usable) right.removeFirst();
    if (joined().size() > usable && right.size() > 1) right.removeLast();
    const QString tail = joined();
    const int room = std::max(0, usable - int(tail.size()));
    return (text.left(room).leftJustified(std::min(room, kTextColumns)) + tail).left(usable);
}

ConsoleView::Terminal ConsoleView::Terminal::ofStandardError() {
    Terminal t;
    t.progress = isatty(STDERR_FILENO);
    winsize size{};
    if (t.progress && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) t.width = size.ws_col;
    t.clockMs = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return timer->elapsed();
    };
    return t;
}

ConsoleView::ConsoleView(Terminal terminal) : terminal_(std::move(terminal)) {}

ConsoleView::~ConsoleView() { finish(); }

void ConsoleView::showProgress() {
    if (startedMs_ < 0) startedMs_ = terminal_.clockMs();
    progressVisible_ = true;
    update();
}

void ConsoleView::hideProgress() {
    progressVisible_ = false;
    if (!lineWanted()) clearLine();
    else update();
}

void ConsoleView::setProgressMaximum(int maximum) {
    maximum_ = maximum;
    newGauge_ = true;
    update();
}

void ConsoleView::setProgressPosition(int position) {
    position_ = position;
    update();
}

void ConsoleView::setProgressText(const QString& text) {
    text_ = text;
    // A phase opens a new gauge and is drawn at once, however short it is;
    // the texts a phase changes as it goes wait for the next redraw.
    if (newGauge_ && lineWanted()) {
        newGauge_ = false;
        draw();
    } else {
        update();
    }
}

void ConsoleView::clearConsistency() {
    consistency_.clear();
    consistencyPrinted_ = 0;
    consistencyShown_ = false;
}

void ConsoleView::addConsistencyLine(const QString& line) {
    consistency_ << line;
    // The panel, once up, shows what is added to it.
    if (consistencyShown_) printConsistency();
}

void ConsoleView::showConsistency() {
    consistencyShown_ = true;
    printConsistency();
}

void ConsoleView::printConsistency() {
    aside([this] {
        QString lines;
        for (; consistencyPrinted_ < consistency_.size(); ++consistencyPrinted_) lines += consistency_[consistencyPrinted_] + u'\n';
        put(stdout, lines);
    });
}

void ConsoleView::showWaiting() {
    waiting_ = true;
    update();
}

void ConsoleView::hideWaiting() {
    waiting_ = false;
    if (!lineWanted()) clearLine();
    else update();
}

void ConsoleView::processPendingEvents() {
    QCoreApplication::processEvents();
    update();  // the elapsed time moves on
    throwIfInterrupted();
}

void ConsoleView::show(const platform::Message& message) {
    aside([&] { console_.show(message); });
}

void ConsoleView::notice(const QString& line) {
    aside([&] { put(stderr, line + u'\n'); });
}

void ConsoleView::finish() {
    progressVisible_ = waiting_ = false;
    clearLine();
}

void ConsoleView::update() {
    if (!lineWanted()) return;
    if (lineShown_ && terminal_.clockMs() - drawnMs_ < kRedrawIntervalMs) return;
    draw();
}

void ConsoleView::draw() {
    drawnMs_ = terminal_.clockMs();
    const QString line = progressVisible_
                             ? progressLine(text_, position_, maximum_, drawnMs_ - startedMs_, terminal_.width)
                             : QStringLiteral("Aguarde...");
    put(stderr, u'\r' + line + QStringLiteral("\x1b[K"));
    lineShown_ = true;
}

void ConsoleView::clearLine() {
    if (!lineShown_) return;
    put(stderr, QStringLiteral("\r\x1b[K"));
    lineShown_ = false;
}

template <class Print>
void ConsoleView::aside(Print print) {
    const bool redraw = lineShown_;
    clearLine();
    print();
    if (redraw && lineWanted()) draw();
}

}  // namespace quenzo::app
