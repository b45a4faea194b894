#include "ui/formrelatadministrativo.h"

#include "data/datamodules.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "routines/deadline.h"
#include "startup/lifecycle.h"
#include "ui/colors.h"
#include "ui/enterrule.h"
#include "ui/establishmenteditor.h"
#include "ui/periodpanel.h"
#include "ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionMenuItem>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <optional>

namespace quenzo::ui {

namespace {

constexpr int kActivityInterval = 60000;

// The password field shows "#" for every character, at once.
class HashPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The menu bar shows an entry's icon beside its text, not instead of it.
class MenuBarStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuBarItem || !item || item->icon.isNull()) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
        return QProxyStyle::sizeFromContents(type, option, QSize(kIcon + kGap + text.width(), std::max(kIcon, text.height())),
                                             widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || !item || item->icon.isNull()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        plain.text.clear();
        QProxyStyle::drawControl(element, &plain, painter, widget);  // the item's background
        const QRect box = item->rect.adjusted(4, 0, -4, 0);
        const QRect iconRect(box.left(), box.center().y() - kIcon / 2, kIcon, kIcon);
        item->icon.paint(painter, iconRect);
        const QRect textRect = box.adjusted(kIcon + kGap, 0, 0, 0);
        proxy()->drawItemText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, item->palette,
                              item->state & State_Enabled, item->text, QPalette::ButtonText);
    }

private:
    static constexpr int kIcon = 16;
    static constexpr int kGap = 4;
};

// The home panel's picture: the module's name over a navy gradient.
QPixmap backgroundPicture(QSize size) {
    QPixmap picture(size);
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, QColor(176, 196, 222));
    p.fillRect(picture.rect(), gradient);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 48, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 120, size.width(), 90), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("QUENZO"));
    QFont subtitle(QStringLiteral("DejaVu Sans"), 13);
    p.setFont(subtitle);
    p.drawText(QRect(40, 215, size.width() - 80, 60), Qt::AlignHCenter | Qt::TextWordWrap,
               QStringLiteral("Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    return picture;
}

}  // namespace

TFormRelatAdministrativo::TFormRelatAdministrativo(startup::ModuleSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), run_(session.run) {
    setWindowTitle(QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->installEventFilter(this);
    buildReportsPanel(client_);
    buildLoginPanel(client_);
    PainelConfigLivro = new EstablishmentEditor(run_.loja, client_);
    connect(PainelConfigLivro, &EstablishmentEditor::printCover, this, [this] {
        gate([this] { runRoutine(rotinas_.printCover); });
    });
    buildInnerPanels();
    buildMenu();
    connectDataModules();

    Timer2 = new QTimer(this);
    Timer2->setInterval(kActivityInterval);
    connect(Timer2, &QTimer::timeout, this, &TFormRelatAdministrativo::onTimer2);
    Timer2->start();

    // Creation steps.
    run_.firstActivationDone = false;
    resize(800, 580);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    switch (session_.readSettings()) {
    case startup::SettingsOutcome::Missing: settingsMissing_ = true; return;
    // The window is still created with the values read so far and keeps its own colour.
    case startup::SettingsOutcome::Unreadable: return;
    case startup::SettingsOutcome::Read: break;
    }
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, colorFromSetting(run_.backgroundColour));
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
}

TFormRelatAdministrativo::~TFormRelatAdministrativo() = default;

void TFormRelatAdministrativo::buildReportsPanel(QWidget* client) {
    PainelRelatorios = new QWidget(client);
    PainelRelatorios->installEventFilter(this);
    PainelRelatorios->hide();
    img1 = new QLabel(PainelRelatorios);
    img1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    dbgrd1 = new QTableView(PainelRelatorios);
    dbgrd1->setGeometry(4, 456, 318, 37);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->verticalHeader()->hide();
    dbgrd1->verticalHeader()->setDefaultSectionSize(17);
    dbgrd1->horizontalHeader()->setFixedHeight(18);
    dbgrd1->horizontalHeader()->setStretchLastSection(true);

    stat1 = new QStatusBar(PainelRelatorios);
    stat1->setSizeGripEnabled(false);
    useFaceColours(stat1);
    stat1->setAutoFillBackground(true);
    // The sections keep their design widths where the text fits, grow with
    // the font where it does not, and the last one takes the rest of the bar.
    const QList<std::pair<QString, int>> sections = {
        {QStringLiteral("Usuário:"), 50}, {QString(), 100}, {QStringLiteral("Laboratorio Corrente:"), 50}};
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const auto& [text, width] = sections[i];
        auto* section = new QLabel(text);
        section->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        section->setMinimumWidth(std::max(width, section->sizeHint().width()));
        stat1->addWidget(section, i == sections.size() - 1 ? 1 : 0);
    }
    deadline_ = new QLabel;
    deadline_->setObjectName(QStringLiteral("prazoEntrega"));
    deadline_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    deadline_->setAutoFillBackground(true);
    stat1->addPermanentWidget(deadline_);
    deadline_->hide();
}

void TFormRelatAdministrativo::showDeadline() {
    std::optional<routines::FilingDeadline> deadline;
    try {
        deadline = routines::storeDeadline(session_.dm.connection, run_.loja, QDate::currentDate());
    } catch (const std::exception&) {
        // A server out of reach is told by whatever needs it next.
    }
    if (!deadline) {
        deadline_->hide();
        return;
    }
    const routines::FilingDeadline& d = *deadline;
    deadline_->setText(d.text);
    // Amber in the last five days, red once the date has passed.
    QPalette palette = stat1->palette();
    if (d.warning) {
        palette.setColor(QPalette::Window, d.overdue ? QColor(0xC0, 0x00, 0x00) : QColor(0xFF, 0xC0, 0x00));
        palette.setColor(QPalette::WindowText, d.overdue ? Qt::white : Qt::black);
    }
    deadline_->setPalette(palette);
    deadline_->show();
}

void TFormRelatAdministrativo::buildLoginPanel(QWidget* client) {
    PainelLogin = new TitledPanel(QStringLiteral("Identificação do Usuário"), client);
    const int top = PainelLogin->contentTop();
    label(QStringLiteral("Nome"), PainelLogin, QRect(16, top + 12, 60, 20));
    EditNome = lineEdit(PainelLogin, QRect(80, top + 10, 230, 22));
    EditNome->installEventFilter(this);
    label(QStringLiteral("Senha"), PainelLogin, QRect(16, top + 40, 60, 20));
    EditSenhaU = lineEdit(PainelLogin, QRect(80, top + 38, 120, 22));
    EditSenhaU->setEchoMode(QLineEdit::Password);
    auto* hashes = new HashPasswordStyle;
    hashes->setParent(EditSenhaU);
    EditSenhaU->setStyle(hashes);
    EditSenhaU->installEventFilter(this);
    BotOkSenha = button(QStringLiteral("OK"), QStyle::SP_DialogOkButton, PainelLogin, QRect(130, top + 72, 85, 26));
    BotCancSenha = button(QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton, PainelLogin, QRect(225, top + 72, 85, 26));
    setTabOrder(EditNome, EditSenhaU);
    setTabOrder(EditSenhaU, BotOkSenha);
    setTabOrder(BotOkSenha, BotCancSenha);
    installEnterRule(EditNome);

    connect(BotOkSenha, &QPushButton::clicked, this, &TFormRelatAdministrativo::validarUsuario);
    connect(BotCancSenha, &QPushButton::clicked, this, [this] {
        PainelLogin->hide();
        close();
    });
    // "Cancela" answers Esc until a login succeeds.
    escCancela_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escCancela_, &QShortcut::activated, BotCancSenha, &QPushButton::click);
}

void TFormRelatAdministrativo::buildInnerPanels() {
    PainelPeriodo2 = new PeriodPanel(PainelRelatorios);
    connect(PainelPeriodo2, &PeriodPanel::periodoGravado, this, &TFormRelatAdministrativo::runBalance);

    PainelTermometro = new TitledPanel(QStringLiteral("Progresso"), PainelRelatorios);
    int top = PainelTermometro->contentTop();
    Termometro = new PieGauge(PainelTermometro);
    Termometro->setGeometry(121, top + 8, 120, 120);
    Label1 = new QLabel(QStringLiteral("Pesquisando pedidos"), PainelTermometro);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, top + 136, 346, 20);

    PainelMemo1 = new TitledPanel(QStringLiteral("Erros de Consistência"), PainelRelatorios);
    top = PainelMemo1->contentTop();
    Memo1 = new QPlainTextEdit(PainelMemo1);
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setGeometry(8, top + 6, 412, 208);
    BotFecharMemo = button(QStringLiteral("Fechar"), QStyle::SP_DialogCloseButton, PainelMemo1, QRect(170, top + 222, 88, 26));
    connect(BotFecharMemo, &QPushButton::clicked, PainelMemo1, &QWidget::hide);

    pnlProgresso = new QFrame(PainelRelatorios);
    pnlProgresso->setFrameStyle(QFrame::Panel | QFrame::Raised);
    useFaceColours(pnlProgresso);
    pnlProgresso->setAutoFillBackground(true);
    pnlProgresso->hide();
    lbl19 = new QLabel(QStringLiteral("Aguarde..."), pnlProgresso);
    lbl19->setAlignment(Qt::AlignCenter);
    QFont big = lbl19->font();
    big.setPointSize(20);
    big.setBold(true);
    lbl19->setFont(big);
    QPalette navy = lbl19->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    lbl19->setPalette(navy);
    lbl19->setGeometry(0, 0, 593, 57);
}

void TFormRelatAdministrativo::buildMenu() {
    mm1 = menuBar();
    auto* style = new MenuBarStyle;
    style->setParent(mm1);
    mm1->setStyle(style);
    actConfigurar = mm1->addAction(standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Configurar"));
    actAquisicoes = mm1->addAction(QStringLiteral("Balanço de Aquisições"));
    QMenu* balanco = mm1->addMenu(QStringLiteral("Balanço"));
    actCalcular = balanco->addAction(QStringLiteral("Calcular Bal. Completo - Entradas e Saídas"));
    actVisualizarBalanco = balanco->addAction(QStringLiteral("Bal. Completo - Visualizar"));
    actVisualizarDetalhamento = balanco->addAction(QStringLiteral("Detalhamento - Visualizar"));
    balanco->addSeparator();
    actConferencia = balanco->addAction(QStringLiteral("Conferência do Balanço"));
    actSair = mm1->addAction(standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Sair"));

    connect(actConfigurar, &QAction::triggered, this, &TFormRelatAdministrativo::configurar);
    connect(actAquisicoes, &QAction::triggered, this, [this] { gate([this] { runRoutine(rotinas_.runAcquisitionsBalance); }); });
    connect(actCalcular, &QAction::triggered, this, [this] { gate([this] { armarPeriodo(); }); });
    connect(actVisualizarBalanco, &QAction::triggered, this, [this] { gate([this] { runRoutine(rotinas_.viewBalance); }); });
    connect(actVisualizarDetalhamento, &QAction::triggered, this,
            [this] { gate([this] { runRoutine(rotinas_.viewLedger); }); });
    // The check reads what the last runs stored and changes nothing: no gate.
    connect(actConferencia, &QAction::triggered, this, [this] { runRoutine(rotinas_.conferencia); });
    connect(actSair, &QAction::triggered, this, &QWidget::close);
}

void TFormRelatAdministrativo::connectDataModules() {
    preview_ = std::make_unique<reports::PreviewOutput>(this);
    session_.useReportOutput(*preview_);
    data::SuiteData& dm = session_.dm;
    data::WorkAreaData& dm2 = session_.dm2;
    PainelConfigLivro->setResultSets(dm.establishment, dm2.period);
    PainelPeriodo2->setPeriodo(dm2.period);
    dbgrd1->setModel(new ResultSetModel(dm.establishment,
                                        {{QStringLiteral("EXERCICIO"), QStringLiteral(" Exercício")},
                                         {QStringLiteral("ANUALTRIMESTRAL"), QStringLiteral(" Anual ou Trimestral?")},
                                         {QStringLiteral("TRIMESTRE"), QStringLiteral(" Trimestre")}},
                                        dbgrd1));
    dbgrd1->setColumnWidth(0, 64);
    dbgrd1->setColumnWidth(1, 152);
    new RowSelector(dbgrd1, dm.establishment);
}

// ---------------------------------------------------------------------------
// Gates and menu routines

void TFormRelatAdministrativo::gate(const std::function<void()>& routine) {
    if (routineRunning_) return;
    if (!gatesLifted_) {
        platform::showMessage(kGateMessage);
        return;
    }
    routine();
}

bool TFormRelatAdministrativo::runRoutine(const Rotina& routine) {
    if (!routine) {
        platform::showMessage(QStringLiteral("Esta rotina ainda não está disponível nesta versão do QUENZO."));
        return false;
    }
    // The routine lets the window handle its events to keep the gauge
    // moving: whatever else would start meanwhile (another routine, the
    // editor or the period panel writing) works on the same data modules,
    // so it waits until this one ends.
    if (routineRunning_) return false;
    RoutineContext ctx = session_.routineContext(*this);
    routineRunning_ = true;
    setRoutineControlsEnabled(false);
    bool ended = false;
    std::optional<QString> toComplete;
    try {
        routine(ctx);
        ended = true;
    } catch (const EstablishmentIncomplete& e) {
        toComplete = e.column();
    } catch (const std::exception& e) {
        // A routine stopped half-way by an error (a lost server, say) takes
        // its gauge and waiting notice with it, and the error is shown here:
        // carried on up, it would unwind through the toolkit's own frames.
        hideProgress();
        hideWaiting();
        platform::showUncaught(e);
    }
    routineRunning_ = false;
    setRoutineControlsEnabled(true);
    if (toComplete) showEstablishmentEditor(*toComplete);
    showDeadline();
    if (closeAfterRoutine_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return ended;
}

void TFormRelatAdministrativo::setRoutineControlsEnabled(bool enabled) {
    for (QAction* a : {actConfigurar, actAquisicoes, actCalcular, actVisualizarBalanco, actVisualizarDetalhamento, actConferencia, actSair})
        a->setEnabled(enabled);
    for (QWidget* w : {static_cast<QWidget*>(PainelConfigLivro), static_cast<QWidget*>(PainelPeriodo2), static_cast<QWidget*>(dbgrd1)})
        w->setEnabled(enabled);
}

void TFormRelatAdministrativo::configurar() {
    if (routineRunning_) return;
    editorFillsClient_ = true;
    PainelConfigLivro->setGeometry(client_->rect());
    PainelConfigLivro->show();
    PainelConfigLivro->raise();
    PainelConfigLivro->configurar();
}

void TFormRelatAdministrativo::armarPeriodo() { PainelPeriodo2->armar(); }

void TFormRelatAdministrativo::runBalance() {
    // A run that stopped on an error leaves the period panel up to try again.
    if (runRoutine(rotinas_.montarDetalhamento)) PainelPeriodo2->hide();
}

// ---------------------------------------------------------------------------
// What routines show

void TFormRelatAdministrativo::showProgress() {
    PainelTermometro->setGeometry(215, 112, 362, 187);
    PainelTermometro->show();
    PainelTermometro->raise();
}

void TFormRelatAdministrativo::hideProgress() { PainelTermometro->hide(); }
void TFormRelatAdministrativo::setProgressMaximum(int maximum) { Termometro->setMaximum(maximum); }
void TFormRelatAdministrativo::setProgressPosition(int position) { Termometro->setProgress(position); }

void TFormRelatAdministrativo::setProgressText(const QString& text) {
    Label1->setText(text);
    // Between records only pending events run: the phase shows now.
    Label1->repaint();
}

void TFormRelatAdministrativo::clearConsistency() { Memo1->clear(); }
void TFormRelatAdministrativo::addConsistencyLine(const QString& line) { Memo1->appendPlainText(line); }

void TFormRelatAdministrativo::showConsistency() {
    PainelMemo1->setGeometry(112, 80, 428, 280);
    PainelMemo1->show();
    PainelMemo1->raise();
}

void TFormRelatAdministrativo::showWaiting() {
    pnlProgresso->setGeometry(20, 160, 593, 57);
    pnlProgresso->show();
    pnlProgresso->raise();
    // The notice stands while the routine reads, without the event loop.
    pnlProgresso->repaint();
}

void TFormRelatAdministrativo::hideWaiting() { pnlProgresso->hide(); }
void TFormRelatAdministrativo::processPendingEvents() { QCoreApplication::processEvents(); }
void TFormRelatAdministrativo::showEstablishmentEditor(const QString& column) {
    editorFillsClient_ = false;
    PainelConfigLivro->setGeometry(3, 3, 622, 401);
    PainelConfigLivro->show();
    PainelConfigLivro->raise();
    PainelConfigLivro->focusField(column);
}

// ---------------------------------------------------------------------------
// Start-up and login

void TFormRelatAdministrativo::setCaption(const QString& caption) { setWindowTitle(caption); }

void TFormRelatAdministrativo::setLoginName(const QString& name) { EditNome->setText(name); }

void TFormRelatAdministrativo::closeWindow() {
    closedEarly_ = true;
    close();
}

QString TFormRelatAdministrativo::name() const { return EditNome->text(); }
QString TFormRelatAdministrativo::password() const { return EditSenhaU->text(); }
void TFormRelatAdministrativo::focusName() { EditNome->setFocus(Qt::OtherFocusReason); }
void TFormRelatAdministrativo::focusPassword() { EditSenhaU->setFocus(Qt::OtherFocusReason); }

void TFormRelatAdministrativo::closeLogin() {
    PainelLogin->hide();
    EditNome->clear();
    EditSenhaU->clear();
    escCancela_->setEnabled(false);
    loggedIn_ = true;
}

void TFormRelatAdministrativo::showReports() {
    PainelRelatorios->setGeometry(client_->rect());
    PainelRelatorios->show();
    showDeadline();
}

void TFormRelatAdministrativo::validarUsuario() {
    session_.logIn(*this);
}

// ---------------------------------------------------------------------------
// Lifecycle

// The window counts as activated when the system activates it, or once it
// is shown: without a window manager no activation ever arrives.
bool TFormRelatAdministrativo::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !run_.firstActivationDone) firstActivation();
    if (event->type() == QEvent::Show && !run_.firstActivationDone)
        QTimer::singleShot(0, this, [this] {
            if (!run_.firstActivationDone && isVisible()) firstActivation();
        });
    return handled;
}

void TFormRelatAdministrativo::firstActivation() {
    run_.firstActivationDone = true;
    if (!session_.activate()) {
        close();
        return;
    }
    img1->setPixmap(backgroundPicture(client_->size()));
    QCoreApplication::processEvents();

    PainelRelatorios->setGeometry(client_->rect());
    PainelRelatorios->hide();
    PainelLogin->setGeometry(215, 173, 331, 130);
    PainelLogin->show();
    PainelLogin->raise();
    if (EditSenhaU->isEnabled() && EditSenhaU->isVisible()) EditSenhaU->setFocus(Qt::OtherFocusReason);
}

void TFormRelatAdministrativo::onTimer2() {
    Timer2->stop();
    startup::writeActivityFile();  // an error leaves the timer stopped
    Timer2->start();
}

void TFormRelatAdministrativo::closeEvent(QCloseEvent* event) {
    // Torn down half-way, a routine would leave its work to chance: the
    // window closes when it ends.
    if (routineRunning_) {
        closeAfterRoutine_ = true;
        stat1->showMessage(QStringLiteral("O QUENZO será fechado ao fim da rotina em andamento."));
        event->ignore();
        return;
    }
    if (!closing_) {
        closing_ = true;
        Timer2->stop();
        session_.close();
        session_.dm.establishment.close();
    }
    event->accept();
}

bool TFormRelatAdministrativo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // Panels that fill an area follow its size.
        if (watched == client_) {
            if (PainelRelatorios->isVisible()) PainelRelatorios->setGeometry(client_->rect());
            if (PainelConfigLivro->isVisible() && editorFillsClient_) PainelConfigLivro->setGeometry(client_->rect());
        } else if (watched == PainelRelatorios) {
            img1->setGeometry(PainelRelatorios->rect());
            const int barHeight = stat1->sizeHint().height();
            stat1->setGeometry(0, PainelRelatorios->height() - barHeight, PainelRelatorios->width(), barHeight);
        }
    } else if (watched == EditSenhaU && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            validarUsuario();
            return true;
        }
    } else if (watched == EditNome && event->type() == QEvent::FocusOut) {
        EditNome->setText(upperAZ(EditNome->text()));
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace quenzo::ui
