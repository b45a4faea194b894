#include "startup/lifecycle.h"

#include "platform/messages.h"
#include "platform/platform.h"
#include "platform/text.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace quenzo::startup {

namespace {

// The date with the two-digit year the value holds; an invalid date when the
// text is not day/month/year.
QDate readShortDate(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3) return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].toInt(&okDay), month = parts[1].toInt(&okMonth), year = parts[2].toInt(&okYear);
    if (!okDay || !okMonth || !okYear || parts[2].size() != 2) return {};
    return QDate(2000 + year, month, day);
}

// The time starts after the blanks that follow the date: one, or the two the
// setup message itself shows.
QString timeAfter(const QString& value, qsizetype dateEnd) {
    qsizetype start = dateEnd;
    while (start < value.size() && start < dateEnd + 2 && value[start] == u' ') ++start;
    return value.mid(start, 8);
}

}  // namespace

CutOver checkCutOver(const QString& v) {
    CutOver result;
    if (v.left(14) == u"<INFORMAR DATA") return result;
    const QString s = v.left(19);
    QString date;
    if (s.size() > 8 && s[8] == u' ') {
        date = s.left(8);
        result.time = timeAfter(v, 8);
    } else {
        date = s.left(6) + s.mid(8, 2);
        result.time = timeAfter(v, 10);
    }
    const QDate d = readShortDate(date);
    if (!d.isValid()) return result;
    result.date = formatDateTime(u"yy/mm/dd", d);
    result.ok = true;
    return result;
}

QStringList cutOverMessages() {
    const QString q = QStringLiteral("\"");
    return {
        QStringLiteral("ATENÇÃO: A data de utilização da versão anterior à 12.10, não foi informada no arquivo de configuração "
                       "VELMORA.INI. \rO QUENZO não pode ser montado sem esta informação porque os cálculos das quantidades "
                       "consumidas poderão ficar incorretos. Solicite o suporte da DORVAK SISTEMAS para ajudá-lo a fazer esta "
                       "configuração da maneira correta."),
        QStringList{QStringLiteral("PROCEDIMENTO PARA CONFIGURAÇÃO: "),
                    QStringLiteral("  "),
                    QStringLiteral("Incluir na seção ") + q + QStringLiteral("CONFIG. GERAIS") + q +
                        QStringLiteral(" do VELMORA.INI uma linha contendo o seguinte texto:"),
                    QStringLiteral("  "),
                    QStringLiteral("     FOI USADA UMA VERSAO ANTERIOR A 12.10 (fc) ATE.: dd/mm/aa  hh:nn:ss"),
                    QStringLiteral("  "),
                    QStringLiteral("Onde dd/mm/aa é a data em que uma versão anterior foi atualizada para a versão"),
                    QStringLiteral("          12.10 ou superior, e hh:nn:ss é o horário em que foi feita a atualização."),
                    QStringLiteral("  "),
                    QStringLiteral("ATENÇÃO: O texto deve ser idêntico ao apresentado acima,"),
                    QStringLiteral("                   inclusive as letras maiúsculas e minúsculas.")}
            .join(u'\r'),
        QStringLiteral("O módulo do QUENZO será fechado."),
    };
}

SettingsOutcome readSettings(RunValues& run) {
    run.previousVersionUntil = QStringLiteral("<INFORMAR DATA");
    try {
        if (!settings::readSuiteSettingsFile(platform::current().programFolder(), run)) {
            platform::showMessage(settings::kSettingsMissingMessage);
            return SettingsOutcome::Missing;
        }
    } catch (const Error& e) {
        platform::showMessage(e.message(), {}, platform::Icon::Error);
        return SettingsOutcome::Unreadable;
    }
    return SettingsOutcome::Read;
}

bool applyCutOver(RunValues& run) {
    const CutOver cutOver = checkCutOver(run.previousVersionUntil);
    if (!cutOver.ok) {
        for (const QString& message : cutOverMessages()) platform::showMessage(message);
        return false;
    }
    run.previousVersionTime = cutOver.time;
    run.previousVersionDate = cutOver.date;
    return true;
}

void setNumberFormats() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

void writeActivityFile() {
    const QDateTime now = QDateTime::currentDateTime();
    platform::writeSuiteTextFile(QStringLiteral("c:\\velmora\\ULTATIV.LLF"),
                                 {formatDateTime(u"dd/mm/yy", now.date()), formatDateTime(u"hh:nn:ss", {}, now.time())});
}

void handOverSynchronizer(RunValues& run) {
    run.synchronizerWasRunning = false;
    if (!platform::current().synchronizerRunning()) return;
    try {
        platform::writeSuiteTextFile(QStringLiteral("c:\\velmora\\Pontrel.Fec"), {QStringLiteral("Favor fechar o PONTREL")});
        run.synchronizerWasRunning = true;
    } catch (const Error& e) {
        platform::showMessage(e.message(), {}, platform::Icon::Error);
    }
}

void restartSynchronizer(bool wasRunning) {
    if (!wasRunning) return;
    const QString program = platform::current().suitePath(QStringLiteral("c:\\velmora\\Pontrel.exe"));
    if (QFileInfo::exists(program)) platform::current().startProgram(program);
}

}  // namespace quenzo::startup
