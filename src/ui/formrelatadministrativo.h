#pragma once

#include "settings/runvalues.h"
#include "startup/login.h"
#include "startup/startupwindow.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QStatusBar;
class QTableView;
class QTimer;

namespace quenzo::data {
class TDM;
class TDM2;
}  // namespace quenzo::data

namespace quenzo::ui {

class PieGauge;
class TitledPanel;

// The routines that stand behind the menu entries and the editor's cover
// button. The gated ones run only when the gates are lifted.
struct Rotinas {
    std::function<void()> configurar;
    std::function<void()> balancoAquisicoes;
    std::function<void()> calcularBalanco;
    std::function<void()> visualizarBalanco;
    std::function<void()> visualizarDetalhamento;
    std::function<void()> imprimirCapa;
};

inline const QString kGateMessage = QStringLiteral("ROTINA EM DESENVOLVIMENTO PARA ESTA VERSÃO DO SISTEMA");

// The module's only window: the panels, the menu and the handlers that
// belong to no routine; the routines themselves live in their subsystems.
class TFormRelatAdministrativo : public QMainWindow, public startup::StartupWindow, public startup::LoginView {
    Q_OBJECT

public:
    // Creation: size and place, the suite settings, the background colour,
    // the activity timer.
    explicit TFormRelatAdministrativo(RunValues& run, QWidget* parent = nullptr);
    ~TFormRelatAdministrativo() override;

    // The data modules, created after the window.
    void setDataModules(data::TDM& dm, data::TDM2& dm2);
    void setRotinas(Rotinas rotinas) { rotinas_ = std::move(rotinas); }
    // Lifted gates let the gated entries run their routines (command-line switch).
    void setGatesLifted(bool lifted) { gatesLifted_ = lifted; }

    // The settings file was missing: its message has been shown and the
    // module ends without going further.
    bool settingsMissing() const { return settingsMissing_; }
    // The window was closed before the message loop ran.
    bool closedEarly() const { return closedEarly_; }
    bool loggedIn() const { return loggedIn_; }

    // Shows the gate message, or runs the routine when the gates are lifted.
    void gate(const std::function<void()>& routine);

    // StartupWindow
    void setCaption(const QString& caption) override;
    void setLoginName(const QString& name) override;
    void closeWindow() override;

    // LoginView
    QString nome() const override;
    QString senha() const override;
    void focusNome() override;
    void focusSenha() override;
    void closeLogin() override;
    void showReports() override;

    // Panels and controls, named as the suite names them.
    QMenuBar* mm1;
    QAction *actConfigurar, *actAquisicoes, *actCalcular, *actVisualizarBalanco, *actVisualizarDetalhamento, *actSair;
    QWidget* PainelRelatorios;
    QLabel* img1;
    QTableView* dbgrd1;
    QStatusBar* stat1;
    TitledPanel* PainelLogin;
    QLineEdit* EditNome;
    QLineEdit* EditSenhaU;
    QPushButton* BotOkSenha;
    QPushButton* BotCancSenha;
    TitledPanel* PainelConfigLivro;
    TitledPanel* PainelPeriodo2;
    QLineEdit* DBEditDI;
    QLineEdit* DBEditDF;
    QPushButton* BotMontaRelatorio;
    QPushButton* BotCancelaRelatorios;
    TitledPanel* PainelTermometro;
    PieGauge* Termometro;
    QLabel* Label1;
    TitledPanel* PainelMemo1;
    QPlainTextEdit* Memo1;
    QPushButton* BotFecharMemo;
    QFrame* pnlProgresso;
    QLabel* lbl19;
    QTimer* Timer2;

public slots:
    void onTimer2();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildReportsPanel(QWidget* client);
    void buildLoginPanel(QWidget* client);
    void buildInnerPanels();
    void buildMenu();
    void firstActivation();
    void validarUsuario();
    void runMenuRoutine(const std::function<void()>& routine);

    RunValues& run_;
    data::TDM* dm_ = nullptr;
    data::TDM2* dm2_ = nullptr;
    Rotinas rotinas_;
    QWidget* client_;
    QShortcut* escCancela_;
    bool gatesLifted_ = false;
    bool settingsMissing_ = false;
    bool closedEarly_ = false;
    bool loggedIn_ = false;
    bool closing_ = false;
};

}  // namespace quenzo::ui
