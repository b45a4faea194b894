#include "startup/login.h"

#include "data/datamodules.h"
#include "data/tables.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win1252.h"
#include "startup/credential.h"

#include <QDateTime>
#include <QDir>

namespace quenzo::startup {

namespace {

unsigned code8(QChar c) { return static_cast<unsigned char>(platform::toWin1252(QString(c)).at(0)); }

void notAuthorized(LoginView& view) {
    platform::showMessage(QStringLiteral("Usuário ") + view.nome() + QStringLiteral(" não autorizado"));
    view.focusNome();
}

}  // namespace

bool temAcessoAoModulo(const QString& acesso, QChar initial) {
    if (acesso.size() < 8) return false;
    return ((code8(acesso[7]) + 256 - 9) % 256) == code8(initial);
}

bool Validar_Usuario(data::SuiteData& dm, RunValues& run, LoginView& view) {
    // The suite keeps a LOG folder beside its programs; an existing one is fine.
    QDir().mkdir(platform::current().programFolder().left(60) + QStringLiteral("LOG"));

    if (view.nome().isEmpty()) {
        platform::showMessage(QStringLiteral("Não foi informado o Nome do Usuário."));
        view.focusNome();
        return false;
    }
    run.loggedUser = upperAZ(view.nome()).left(60);
    const QString n = Codificar_Credencial(run.loggedUser);

    data::ResultSet& usuarios = dm.users;
    struct CloseAtEnd {
        data::ResultSet& r;
        ~CloseAtEnd() { r.close(); }
    } closeAtEnd{usuarios};
    usuarios.close();
    usuarios.setCommandText(
        QStringLiteral("Select ") + data::table(u"USUARIOS").columnList() + QStringLiteral(" from USUARIOS where USUARIO = ?"), {n});
    usuarios.open();

    if (usuarios.asString(u"USUARIO") != n) {
        notAuthorized(view);
        return false;
    }
    if (Codificar_Credencial(upperAZ(view.senha())) != usuarios.asString(u"SENHA").left(20)) {
        platform::showMessage(QStringLiteral("Senha incorreta. Tente novamente."));
        view.focusSenha();
        return false;
    }
    run.userAccess = usuarios.asString(u"ACESSO").left(20);
    usuarios.close();
    if (!temAcessoAoModulo(run.userAccess, run.loggedUser.at(0))) {
        notAuthorized(view);
        return false;
    }

    view.closeLogin();
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = formatDateTime(u"dd/mm/yy", now.date());
    const QString time = formatDateTime(u"hh:nn:ss", {}, now.time());
    try {
        platform::writeSuiteTextFile(QStringLiteral("c:\\velmora\\LOGON.LLF"), {n, run.loggedUser, date, time});
        platform::writeSuiteTextFile(QStringLiteral("c:\\velmora\\ultativ.LLF"), {date, time});
    } catch (const Error& e) {
        // The user is logged in all the same: say what failed and go on to the reports.
        platform::showMessage(e.message(), {}, platform::Icon::Error);
    }

    view.showReports();
    data::openEstablishmentRecord(dm.establishment, run.loja);
    return true;
}

}  // namespace quenzo::startup
