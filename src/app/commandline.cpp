#include "app/commandline.h"

#include "acquisitions/balancoaquisicoes.h"
#include "app/cliprogram.h"
#include "balance/balancorun.h"
#include "balance/views.h"
#include "conference/conference.h"
#include "data/datamodules.h"
#include "routines/deadline.h"
#include "routines/periodo.h"
#include "routines/reportroutines.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quenzo::app {

namespace {

// Options of every routine.
struct CommonOptions {
    QCommandLineOption usuario{QStringLiteral("usuario"),
                               QStringLiteral("Nome do usuário do QUENZO. Sem esta opção, vale a variável QUENZO_USUARIO; "
                                              "sem ela, o nome é perguntado no terminal."),
                               QStringLiteral("NOME")};
    QCommandLineOption senha{QStringLiteral("senha"),
                             QStringLiteral("Senha do usuário. Sem esta opção, vale a variável QUENZO_SENHA, que não aparece "
                                            "na lista de processos; sem ela, a senha é perguntada no terminal, sem eco."),
                             QStringLiteral("SENHA")};
    QCommandLineOption pdf{QStringLiteral("pdf"),
                           QStringLiteral("Grava os relatórios em PDF/A nesta pasta, com o nome do leiaute e do relatório "
                                          "(bspoESt-Report1.pdf). Sem esta opção, na pasta atual."),
                           QStringLiteral("PASTA")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("Grava também as linhas de cada relatório como planilha nesta pasta "
                                          "(bspoESt-Report1.csv: separada por ponto e vírgula, vírgula decimal, UTF-8)."),
                           QStringLiteral("PASTA")};
};

const QString kExitStatuses = QStringLiteral(
    "Situação ao terminar: 0 rotina concluída; 1 a rotina parou com erro; 2 argumentos inválidos ou rotina "
    "desconhecida; 3 falha na abertura do módulo ou no login; 4 rotina concluída com pendências (listadas na saída: "
    "movimentos não gravados, substâncias fora do balanço, descrições não encontradas, pontos da conferência); 5 prazo "
    "de entrega vencido (prazo); 130 ou 143 interrompida por Ctrl+C ou SIGTERM.");

void addCommon(QCommandLineParser& parser, const CommonOptions& common) {
    parser.addOptions({common.usuario, common.senha, common.pdf, common.csv});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("rotina"), QStringLiteral("A rotina a executar."));
}

QString generalHelp(QCommandLineParser& parser, const QList<CommandRoutine>& routines) {
    qsizetype width = 0;
    for (const CommandRoutine& r : routines) width = std::max(width, r.name.size());
    QString description = QStringLiteral("QUENZO pela linha de comando: executa uma rotina do módulo, por exemplo "
                                         "num balanço agendado.\n\nRotinas:\n");
    for (const CommandRoutine& r : routines) description += QStringLiteral("  ") + r.name.leftJustified(width + 2) + r.help + u'\n';
    description += QStringLiteral("\nAs opções de cada rotina: quenzo-cli ROTINA --help.\n") + kExitStatuses;
    parser.setApplicationDescription(description);
    return parser.helpText();
}

QString routineHelp(QCommandLineParser& parser, const CommandRoutine& routine) {
    parser.setApplicationDescription(routine.name + QStringLiteral(": ") + routine.help + QStringLiteral("\n\n") + kExitStatuses);
    return parser.helpText();
}

const CommandRoutine* find(const QList<CommandRoutine>& routines, const QString& name) {
    for (const CommandRoutine& r : routines)
        if (r.name == name) return &r;
    return nullptr;
}

CommandLine wrong(const QString& text) {
    CommandLine c;
    c.kind = CommandLine::Kind::Wrong;
    c.text = text;
    return c;
}

// The folder of --`option` that `files` ("dos relatórios") are written
// into, made when missing; empty when it cannot be used.
QString outputFolder(const QString& option, const QString& files, const QString& given, QString& problem) {
    const QFileInfo info(given);
    if (given.isEmpty()) problem = QStringLiteral("Informe a pasta %1 em --%2.").arg(files, option);
    else if (info.exists() && !info.isDir()) problem = QStringLiteral("--%1: \"%2\" não é uma pasta.").arg(option, given);
    else if (!info.exists() && !QDir().mkpath(given)) problem = QStringLiteral("Não foi possível criar a pasta \"%1\" de --%2.").arg(given, option);
    else if (!QFileInfo(given).isWritable()) problem = QStringLiteral("Sem permissão para gravar na pasta \"%1\" de --%2.").arg(given, option);
    return problem.isEmpty() ? QFileInfo(given).absoluteFilePath() : QString();
}

QDate dateOption(const QCommandLineParser& parser, const QString& option) {
    const QString text = parser.value(option);
    const QDate date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw UsageError(QStringLiteral("Data inválida em --%1: \"%2\". Escreva-a DD/MM/AAAA, como 31/03/2024.").arg(option, text));
    return date;
}

// The store's filing deadline on standard output, from its establishment
// record; 5 once it has passed, so that a scheduler can send a reminder.
std::optional<int> filingDeadline(RoutineContext& ctx) {
    const std::optional<routines::FilingDeadline> deadline =
        routines::storeDeadline(ctx.dm.sqlcon1, ctx.run.LojaAtual, QDate::currentDate());
    if (!deadline)
        throw Error(QStringLiteral("A loja %1 não tem cadastro do estabelecimento: preencha-o em \"Configurar\", no QUENZO.")
                        .arg(ctx.run.LojaAtual));
    std::fputs((deadline->text + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return deadline->overdue ? kOverdue : kDone;
}

RoutineRun prepareBalanco(const QCommandLineParser& parser) {
    const bool de = parser.isSet(QStringLiteral("de")), ate = parser.isSet(QStringLiteral("ate"));
    if (de != ate) throw UsageError(QStringLiteral("Informe as duas datas do período, --de e --ate, ou nenhuma delas."));
    std::optional<std::pair<QDate, QDate>> periodo;
    if (de) {
        const QDate inicio = dateOption(parser, QStringLiteral("de"));
        periodo.emplace(inicio, dateOption(parser, QStringLiteral("ate")));
        // Refused before anything runs: such a period is never stored.
        try {
            routines::checkPeriod(periodo->first, periodo->second, QStringLiteral("corrija --de e --ate."));
        } catch (const Error& e) {
            throw UsageError(e.message());
        }
    }
    return [periodo](RoutineContext& ctx) -> std::optional<int> {
        calcularBalanco(ctx, periodo);
        return std::nullopt;
    };
}

}  // namespace

std::function<RoutineRun(const QCommandLineParser&)> withoutArguments(void (*routine)(RoutineContext&)) {
    return [routine](const QCommandLineParser&) {
        return RoutineRun([routine](RoutineContext& ctx) -> std::optional<int> {
            routine(ctx);
            return std::nullopt;
        });
    };
}

const QList<CommandRoutine>& commandRoutines() {
    static const QList<CommandRoutine> routines = {
        {QStringLiteral("balanco"),
         QStringLiteral("Calcula o balanço completo de entradas e saídas do período e gera o seu relatório."),
         {QCommandLineOption(QStringLiteral("de"),
                             QStringLiteral("Primeiro dia do período; com --ate, o período é gravado antes do cálculo. "
                                            "Sem as duas datas, vale o período já gravado."),
                             QStringLiteral("DD/MM/AAAA")),
          QCommandLineOption(QStringLiteral("ate"), QStringLiteral("Último dia do período."), QStringLiteral("DD/MM/AAAA"))},
         prepareBalanco},
        {QStringLiteral("aquisicoes"),
         QStringLiteral("Monta o balanço de aquisições do trimestre ou do ano indicado no cadastro do estabelecimento e gera "
                        "o seu relatório."),
         {},
         withoutArguments(acquisitions::balancoAquisicoes)},
        {QStringLiteral("ver-balanco"),
         QStringLiteral("Gera de novo o relatório do último balanço calculado, trimestral ou anual conforme o cadastro do "
                        "estabelecimento."), {},
         withoutArguments(balance::visualizarBalanco)},
        {QStringLiteral("detalhamento"), QStringLiteral("Gera o relatório do estoque detalhado do último balanço calculado."), {},
         withoutArguments(balance::visualizarDetalhamento)},
        {QStringLiteral("conferencia"),
         QStringLiteral("Confere o último balanço calculado: o que a fiscalização perguntaria antes da entrega (saldos "
                        "negativos, ajustes de contagem, substâncias sem contagem inicial, DCB, fornecedores sem CNPJ)."),
         {},
         withoutArguments(conference::runConference)},
        {QStringLiteral("prazo"),
         QStringLiteral("Mostra o prazo de entrega do BSPO da loja, conforme o cadastro do estabelecimento; termina com 5 "
                        "quando o prazo já venceu."),
         {},
         [](const QCommandLineParser&) { return RoutineRun(filingDeadline); }},
        {QStringLiteral("capa"),
         QStringLiteral("Imprime o Formulário de Identificação (capa) com o cadastro do estabelecimento da loja."), {},
         withoutArguments(routines::imprimirCapa)},
    };
    return routines;
}

CommandLine parseCommandLine(const QStringList& arguments, const QList<CommandRoutine>& routines) {
    const CommonOptions common;

    // The routine is found with every routine's options known, wherever
    // its name stands among them.
    QCommandLineParser any;
    addCommon(any, common);
    for (const CommandRoutine& r : routines)
        for (const QCommandLineOption& o : r.options) any.addOption(o);
    if (!any.parse(arguments)) return wrong(any.errorText());
    const QStringList positional = any.positionalArguments();
    const CommandRoutine* routine = positional.isEmpty() ? nullptr : find(routines, positional.first());

    QCommandLineParser own;
    addCommon(own, common);
    if (routine) own.addOptions(routine->options);

    if (any.isSet(QStringLiteral("help"))) {
        CommandLine help;
        help.kind = CommandLine::Kind::Help;
        help.text = routine ? routineHelp(own, *routine) : generalHelp(own, routines);
        return help;
    }
    if (any.isSet(QStringLiteral("version"))) {
        CommandLine version;
        version.kind = CommandLine::Kind::Version;
        version.text = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
        return version;
    }
    if (positional.isEmpty()) return wrong(QStringLiteral("Informe a rotina a executar."));
    if (!routine) return wrong(QStringLiteral("Rotina desconhecida: \"%1\".").arg(positional.first()));
    if (positional.size() > 1) return wrong(QStringLiteral("Argumento a mais: \"%1\".").arg(positional.at(1)));
    // Options of other routines are wrong here.
    if (!own.parse(arguments)) return wrong(own.errorText());

    CommandLine c;
    c.kind = CommandLine::Kind::Run;
    c.routine = routine->name;
    try {
        c.run = routine->prepare(own);
    } catch (const UsageError& e) {
        return wrong(e.message());
    }
    if (own.isSet(common.usuario)) c.usuario = own.value(common.usuario);
    if (own.isSet(common.senha)) c.senha = own.value(common.senha);
    if (own.isSet(common.pdf)) {
        QString problem;
        c.pdfFolder = outputFolder(QStringLiteral("pdf"), QStringLiteral("dos relatórios"), own.value(common.pdf), problem);
        if (!problem.isEmpty()) return wrong(problem);
    }
    if (own.isSet(common.csv)) {
        QString problem;
        c.csvFolder = outputFolder(QStringLiteral("csv"), QStringLiteral("das planilhas"), own.value(common.csv), problem);
        if (!problem.isEmpty()) return wrong(problem);
    }
    return c;
}

void calcularBalanco(RoutineContext& ctx, const std::optional<std::pair<QDate, QDate>>& periodo) {
    data::ResultSet& p = ctx.dm2.Periodo;
    if (periodo) {
        routines::abrirPeriodo(p);
        p.setValue(u"DATAINICIAL", periodo->first);
        p.setValue(u"DATAFINAL", periodo->second);
        routines::gravarPeriodo(p);
    } else {
        p.close();
        p.open();
        const QDate inicio = p.asDate(u"DATAINICIAL"), fim = p.asDate(u"DATAFINAL");
        p.close();
        // The run checks it again; here the remedy names the options.
        routines::checkPeriod(inicio, fim, QStringLiteral("informe as datas com --de e --ate."));
    }
    balance::Montar_Detalhamento_FB(ctx);
}

}  // namespace quenzo::app
