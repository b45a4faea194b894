// Pictures of the window's screens for the user's manual, on the demo
// pharmacy: the window started as `quenzo --liberar-rotinas` starts it (from
// the demo's program folder, VELMORA.INI beside it, VELMORA_ROOT set), its
// panels opened one by one and each grabbed into a PNG.
//
//   quenzo-manual-shots OUTPUT_FOLDER [CONSISTENCY_LINES_FILE]

#include "app/program.h"
#include "platform/messages.h"
#include "startup/modulesession.h"
#include "ui/mainwindow.h"
#include "ui/messageboxsink.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace quenzo;

namespace {

QString outputFolder;

bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// Lets the window paint what changed, then keeps its picture.
void shot(QWidget* widget, const QString& name) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const QString path = outputFolder + u'/' + name + QStringLiteral(".png");
    if (!widget->grab().save(path)) std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// A dialog that `open` shows modally, grabbed once its title shows up and then closed.
void shotOfDialog(const QString& title, const QString& name, const std::function<void()>& open) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, title, name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != title) continue;
            poll->stop();
            QTimer::singleShot(500, w, [w, name] {
                shot(w, name);
                w->close();
            });
            return;
        }
    });
    poll->start(100);
    open();
    poll->stop();
    poll->deleteLater();
}

template <class T>
T* named(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "quenzo-manual-shots: %s não encontrado na janela\n", name);
        std::exit(1);
    }
    return found;
}

QStringList consistencyLines(const QString& file) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) return {QStringLiteral("   DESCRIÇÕES NÃO ENCONTRADAS"), QStringLiteral("   NO CADASTRO DE COMPONENTES")};
    return QString::fromUtf8(f.readAll()).split(u'\n');
}

void takeShots(ui::MainWindow& window, const startup::ModuleSession& session, const QString& linesFile) {
    waitUntil([&] { return session.values().firstActivationDone; });
    named<QLineEdit>(window, "nameEdit")->setText(QStringLiteral("DEMO"));
    named<QLineEdit>(window, "passwordEdit")->setText(QStringLiteral("DEMO"));
    shot(&window, QStringLiteral("entrada"));
    named<QPushButton>(window, "loginButton")->click();
    waitUntil([&] { return window.loggedIn(); });
    shot(&window, QStringLiteral("inicio"));

    window.configure();
    shot(&window, QStringLiteral("configurar"));
    named<QPushButton>(window, "closeButton")->click();

    named<QAction>(window, "calculateAction")->trigger();
    shot(&window, QStringLiteral("periodo"));
    named<QPushButton>(window, "cancelButton")->click();
    named<QWidget>(window, "periodPanel")->hide();

    platform::RoutineView& view = window;
    view.setProgressMaximum(100);
    view.setProgressPosition(40);
    view.setProgressText(QStringLiteral("Pesquisando pedidos"));
    view.showProgress();
    shot(&window, QStringLiteral("progresso"));
    view.hideProgress();

    view.clearConsistency();
    for (const QString& line : consistencyLines(linesFile)) view.addConsistencyLine(line);
    view.showConsistency();
    named<QPlainTextEdit>(window, "consistencyText")->moveCursor(QTextCursor::Start);  // the first lines, from their start
    shot(&window, QStringLiteral("consistencia"));
    named<QPushButton>(window, "closeConsistencyButton")->click();

    // F1 on the period panel: the manual at the balance's section.
    named<QAction>(window, "calculateAction")->trigger();
    named<QAction>(window, "manualAction")->trigger();
    QWidget* manual = named<QWidget>(window, "manualViewer");
    shot(manual, QStringLiteral("ajuda"));
    manual->close();
    named<QPushButton>(window, "cancelButton")->click();
    named<QWidget>(window, "periodPanel")->hide();

    shotOfDialog(QStringLiteral("Sobre o QUENZO"), QStringLiteral("sobre"), [&] { named<QAction>(window, "aboutAction")->trigger(); });
    shotOfDialog(QStringLiteral("Visualização do Relatório"), QStringLiteral("visualizacao"),
                 [&] { named<QAction>(window, "viewBalanceAction")->trigger(); });
    shotOfDialog(QStringLiteral("SNGPC - Gerar arquivos de movimentação"), QStringLiteral("sngpc-movimentacao"),
                 [&] { named<QAction>(window, "sngpcMovementsAction")->trigger(); });
    shotOfDialog(QStringLiteral("SNGPC - Gerar inventário"), QStringLiteral("sngpc-inventario"),
                 [&] { named<QAction>(window, "sngpcInventoryAction")->trigger(); });
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    app::prepareProgram(QStringLiteral("QUENZO"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("uso: quenzo-manual-shots PASTA [LINHAS_DE_CONSISTENCIA]\n", stderr);
        return 2;
    }
    outputFolder = arguments[1];
    QDir().mkpath(outputFolder);

    ui::MessageBoxSink messages;
    platform::ScopedMessageSink sink(messages);
    startup::ModuleSession session;
    ui::MainWindow window(session);
    window.setGatesLifted(true);
    if (session.start(window) != startup::StartOutcome::Started) return 1;
    window.show();
    takeShots(window, session, arguments.value(2));
    window.close();
    return 0;
}
