#include "startup/station.h"

#include "routines/suitedata.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "startup/startupwindow.h"

#include <algorithm>

namespace quenzo::startup {

namespace {

QString failureMessage(const QString& userRow) {
    const QString q = QStringLiteral("\"");
    return QStringList{
        QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário ") + q + userRow + q + QStringLiteral(". "),
        QString(),
        QStringLiteral("Causas prováveis: "),
        QString(),
        QStringLiteral("  1) Na tabela ") + q + QStringLiteral("Estacoes.db") + q +
            QStringLiteral(" não foi incluída uma estação para o usuário ") + q + userRow + q + QStringLiteral("."),
        QStringLiteral("     Obs: Criar também a área de trabalho física (pasta C:\\Velmora\\InterfacXX) para este usuário."),
        QStringLiteral("  --> Favor contactar o suporte técnico da DORVAK SISTEMAS <--"),
    }.join(u'\r');
}

}  // namespace

QString punctuatedStore(const QString& loja) {
    return loja.mid(0, 2) + u'.' + loja.mid(2, 3) + u'.' + loja.mid(5, 3) + u'/' + loja.mid(8, 4) + u'-' + loja.mid(12, 2);
}

QString selectStation(routines::SuiteData& suite, RunValues& run, StartupWindow& window) {
    run.station.clear();
    run.windowsAccount = platform::current().accountName().left(60);
    window.setLoginName(run.windowsAccount);

    // On a WIN1252 database the server's UPPER also changes accented letters,
    // the module's only a to z: the server finds every candidate on either
    // kind of database, and the first whose name matches by the module's
    // rule is the station.
    const QString account = upperAZ(run.windowsAccount);
    const data::ResultRows candidates = suite.connection.query(
        QStringLiteral("Select USUARIO, ESTACAO, DATBASNAM, CNPJ from ESTACOES where upper(USUARIO) = upper(?) order by RDB$DB_KEY"), {account});
    const auto station = std::find_if(candidates.rows.begin(), candidates.rows.end(),
                                      [&](const data::Row& r) { return upperAZ(r[0].toString()) == account; });
    // An account name the system could not give would otherwise match a
    // station row whose user is empty.
    if (run.windowsAccount.isEmpty() || station == candidates.rows.end()) {
        platform::showMessage(failureMessage(run.windowsAccount));
        return {};
    }

    run.station = (*station)[1].toString().left(2);
    run.loja = (*station)[3].toString().left(14);
    if (run.loja.isEmpty())
        platform::showMessage(QStringLiteral("Erro na configuração da tabela ESTACOES:\rO campo CNPJ tabela ESTACOES não foi "
                                             "preenchido para o a estação ") +
                              run.station);

    window.setCaption(QStringLiteral("  QUENZO  -  Usuário: \"") + run.windowsAccount + QStringLiteral("\"   Estação: ") +
                      run.station + QStringLiteral("  Loja: ") + punctuatedStore(run.loja));
    return (*station)[2].toString();
}

}  // namespace quenzo::startup
