#include "startup/station.h"

#include "data/datamodules.h"
#include "data/tables.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "startup/startupwindow.h"

#include <QDateTime>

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

QString selectStation(data::SuiteData& dm, RunValues& run, StartupWindow& window) {
    run.station.clear();
    QString result;
    run.windowsAccount = platform::current().accountName().left(60);
    window.setLoginName(run.windowsAccount);

    data::ResultSet& stationRows = dm.stations;
    stationRows.close();
    // On a WIN1252 database the server's UPPER also changes accented letters,
    // the module's only a to z: the server finds every candidate on either
    // kind of database, and the first whose name matches by the module's
    // rule is the station.
    stationRows.setCommandText(QStringLiteral("Select ") + data::table(u"ESTACOES").columnList() +
                                   QStringLiteral(" from ESTACOES where upper(USUARIO) = upper(?)"),
                               {upperAZ(run.windowsAccount)});
    stationRows.open();
    const QString account = upperAZ(run.windowsAccount);
    while (!stationRows.eof() && upperAZ(stationRows.asString(u"USUARIO")) != account) stationRows.next();

    // An account name the system could not give would otherwise match a
    // station row whose user is empty.
    if (run.windowsAccount.isEmpty() || stationRows.eof() || upperAZ(stationRows.asString(u"USUARIO")) != account) {
        platform::showMessage(failureMessage(run.windowsAccount));
        stationRows.close();
        return result;
    }

    run.station = stationRows.asString(u"ESTACAO").left(2);
    result = stationRows.asString(u"DATBASNAM");
    run.loja = stationRows.asString(u"CNPJ").left(14);
    if (run.loja.isEmpty())
        platform::showMessage(QStringLiteral("Erro na configuração da tabela ESTACOES:\rO campo CNPJ tabela ESTACOES não foi "
                                             "preenchido para o a estação ") +
                              run.station);

    window.setCaption(QStringLiteral("  QUENZO  -  Usuário: \"") + run.windowsAccount + QStringLiteral("\"   Estação: ") +
                      run.station + QStringLiteral("  Loja: ") + punctuatedStore(run.loja));

    // The station is marked in use in the cache only: the result set has no
    // rule that writes it back, and closing it below discards the change.
    const QDateTime now = QDateTime::currentDateTime();
    stationRows.edit();
    stationRows.setValue(u"EMUSO", "S");
    stationRows.setValue(u"ATCAIXA", QStringLiteral("Ultima atividade: ") + formatDateTime(u"dd/mm/yy", now.date()) + u' ' +
                                         formatDateTime(u"hh:nn:ss", {}, now.time()));
    stationRows.post();
    stationRows.close();
    return result;
}

}  // namespace quenzo::startup
