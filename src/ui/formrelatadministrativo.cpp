/*
 * Builds the module's main window: title, a hidden login frame holding the name edit, and an
 * 800×580 size centred on the primary screen. It then reads the suite settings from the program
 * folder into run_. A missing file or a thrown Error returns early and keeps the default
 * background, so only a full read applies CorDeFundo.
 */
#include "ui/formrelatadministrativo.h"

#include "platform/messages.h"
#include "platform/platform.h"
#include "ui/colors.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace quenzo::ui {

TFormRelatAdministrativo::TFormRelatAdministrativo(RunValues& run, QWidget* parent) : QMainWindow(parent), run_(run) {
    setWindowTitle(QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"));
    auto* client = new QWidget(this);
    setCentralWidget(client);
    PainelLogin = new QFrame(client);
    PainelLogin->hide();
    EditNome = new QLineEdit(PainelLogin);

    run_.PrimeiraAtivacaoFeita = false;
    resize(800, 580);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    run_.VersaoAnteriorAte = QStringLiteral("<INFORMAR DATA");
    try {
        if (!settings::readSuiteSettingsFile(platform::current().programFolder(), run_)) {
            settingsMissing_ = true;
            platform::showMessage(settings::kSettingsMissingMessage);
            return;
        }
    } catch (const Error& e) {
        // The window is still created with the values read so far and keeps its own colour.
        platform::showMessage(e.message(), {}, platform::Icon::Error);
        return;
    }
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, colorFromSetting(run_.CorDeFundo));
    client->setPalette(palette);
    // Without autoFillBackground a plain QWidget does not paint its palette's Window colour.
    client->setAutoFillBackground(true);
}

void TFormRelatAdministrativo::setCaption(const QString& caption) { setWindowTitle(caption); }

void TFormRelatAdministrativo::setLoginName(const QString& name) { EditNome->setText(name); }

void TFormRelatAdministrativo::closeWindow() {
    // Set before close(), so closedEarly() already reads true while the close runs.
    closedEarly_ = true;
    close();
}

// Every close is accepted.
void TFormRelatAdministrativo::closeEvent(QCloseEvent* event) { event->accept(); }

}  // namespace quenzo::ui
