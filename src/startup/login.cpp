/*
 * Checks a typed login against the USUARIOS table and the module's access mark, then records the
 * logon. The steps run in this order: empty name, unknown user, wrong password, no access to the
 * module. Each failing step shows its message, puts the focus back on the field to retype and
 * returns false. Name and password are compared only after uppercasing and encoding.
 */
#include "startup/login.h"

#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win1252.h"
#include "routines/suitedata.h"
#include "startup/credential.h"

#include <QDateTime>
#include <QDir>

namespace quenzo::startup {

namespace {

// The cast to unsigned char gives 128 to 255 for the upper Win-1252 characters, not negative
// codes.
unsigned code8(QChar c) { return static_cast<unsigned char>(platform::toWin1252(QString(c)).at(0)); }

void notAuthorized(LoginView& view) {
    platform::showMessage(QStringLiteral("Usuário ") + view.name() + QStringLiteral(" não autorizado"));
    view.focusName();
}

}  // namespace

bool mayUseModule(const QString& access, QChar initial) {
    if (access.size() < 8) return false;
    // Adding 256 keeps the sum positive for codes below 9. Example: initial 'A' (65) is matched by
    // an 8th character of code 74, since (74 + 256 - 9) % 256 = 65.
    return ((code8(access[7]) + 256 - 9) % 256) == code8(initial);
}

bool validateUser(routines::SuiteData& suite, RunValues& run, LoginView& view) {
    // The suite keeps a LOG folder beside its programs; an existing one is fine.
    QDir().mkdir(platform::current().programFolder().left(60) + QStringLiteral("LOG"));

    if (view.name().isEmpty()) {
        platform::showMessage(QStringLiteral("Não foi informado o Nome do Usuário."));
        view.focusName();
        return false;
    }
    run.loggedUser = upperAZ(view.name()).left(60);
    const QString n = encodeCredential(run.loggedUser);

    const data::ResultRows users =
        suite.connection.query(QStringLiteral("Select USUARIO, SENHA, ACESSO from USUARIOS where USUARIO = ?"), {n});
    // The server's match is checked again by exact comparison of the encoded name, and only the
    // first row is used.
    if (users.rows.empty() || users.rows[0][0].toString() != n) {
        notAuthorized(view);
        return false;
    }
    const data::Row& user = users.rows[0];
    // Only the first 20 characters of SENHA take part in the comparison.
    if (encodeCredential(upperAZ(view.password())) != user[1].toString().left(20)) {
        platform::showMessage(QStringLiteral("Senha incorreta. Tente novamente."));
        view.focusPassword();
        return false;
    }
    run.userAccess = user[2].toString().left(20);
    if (!mayUseModule(run.userAccess, run.loggedUser.at(0))) {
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
    suite.openStoreRecord();
    return true;
}

}  // namespace quenzo::startup
