// quenzo-demogen: fills a suite database with a demonstration compounding
// pharmacy for one store (see generator.h).

#include "generator.h"
#include "options.h"

#include "platform/error.h"
#include "platform/platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <cstdio>

using namespace quenzo;
using namespace quenzo::demo;

namespace {

void print(FILE* out, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), out);
    std::fputc('\n', out);
}

// The work area the module itself would open: the central server of the
// suite database followed by the station's folder.
QString defaultWorkArea(const QString& database, const QString& station) {
    static const QRegularExpression server(QStringLiteral("^([^:]{2,}):"));
    const auto m = server.match(database);
    if (!m.hasMatch()) return {};
    return m.captured(1) + QStringLiteral(":C:\\velmora\\interfac") + station + QStringLiteral("\\velmora.bd");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenzo-demogen"));
    // Qt's own texts of the help in the module's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    const auto [lastYear, lastQuarter] = lastCompleteQuarter(QDate::currentDate());
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Grava no banco da suíte uma farmácia de manipulação de demonstração para uma loja: estação, usuário, "
        "dados do estabelecimento, cadastro de componentes, um trimestre de pedidos, compras, perdas e contagens de estoque.\n"
        "Ao ser executado de novo, substitui os dados de demonstração da loja; os dados de outras lojas não são alterados. "
        "Não use em um banco de produção."));
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("banco"), QStringLiteral("Banco da suíte (servidor/porta:nome ou caminho)."),
                                   QStringLiteral("banco"), QStringLiteral("127.0.0.1/3055:C:\\velmora\\dados\\velmora.bd"));
    const QCommandLineOption area(QStringLiteral("area"),
                                  QStringLiteral("Banco da área de trabalho da estação, onde PERIODO recebe as datas do trimestre "
                                                 "(padrão: o mesmo servidor, C:\\velmora\\interfacEE\\velmora.bd)."),
                                  QStringLiteral("banco"));
    const QCommandLineOption withoutWorkArea(QStringLiteral("sem-area"), QStringLiteral("Não grava PERIODO na área de trabalho."));
    const QCommandLineOption scaleOption(QStringLiteral("escala"),
                                         QStringLiteral("demo (algumas centenas de pedidos), small (1.000 pedidos), quarter "
                                                        "(15.000 pedidos) ou um número de pedidos."),
                                         QStringLiteral("escala"), QStringLiteral("demo"));
    const QCommandLineOption seedOption(QStringLiteral("semente"), QStringLiteral("Semente: a mesma semente grava os mesmos dados."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption exercise(QStringLiteral("exercicio"), QStringLiteral("Ano do trimestre (padrão: o do último trimestre completo)."),
                                       QStringLiteral("aaaa"), QString::number(lastYear));
    const QCommandLineOption quarter(QStringLiteral("trimestre"), QStringLiteral("Trimestre, de 1 a 4 (padrão: o último completo)."),
                                       QStringLiteral("t"), QString::number(lastQuarter));
    const QCommandLineOption account(QStringLiteral("conta"), QStringLiteral("Conta do Windows da estação (padrão: a conta atual)."),
                                     QStringLiteral("conta"), platform::current().accountName());
    const QCommandLineOption cnpj(QStringLiteral("cnpj"), QStringLiteral("CNPJ da loja."), QStringLiteral("cnpj"),
                                  DemoOptions().cnpj);
    const QCommandLineOption station(QStringLiteral("estacao"), QStringLiteral("Código da estação."), QStringLiteral("código"),
                                     DemoOptions().station);
    const QCommandLineOption cutOverOption(QStringLiteral("corte"),
                                           QStringLiteral("Data e hora do corte de versão, como no VELMORA.INI (dd/mm/aa hh:nn:ss)."),
                                           QStringLiteral("data hora"), QStringLiteral("01/01/10 00:00:00"));
    const QCommandLineOption cutOverInTheQuarter(QStringLiteral("corte-no-trimestre"),
                                              QStringLiteral("Põe o corte de versão dentro do trimestre, para que haja pedidos "
                                                             "antes e depois dele."));
    const QCommandLineOption laboratory(QStringLiteral("laboratorio"), QStringLiteral("Laboratório da loja (TABLAB)."),
                                        QStringLiteral("nome"), DemoOptions().laboratory);
    const QCommandLineOption user(QStringLiteral("usuario"), QStringLiteral("Usuário do QUENZO a criar."), QStringLiteral("nome"),
                                  DemoOptions().user);
    const QCommandLineOption password(QStringLiteral("senha"), QStringLiteral("Senha do usuário (até 6 caracteres)."),
                                      QStringLiteral("senha"), DemoOptions().password);
    const QCommandLineOption replace(QStringLiteral("substituir"),
                                     QStringLiteral("Substitui os dados da loja e da estação mesmo que não tenham sido gravados "
                                                    "por este programa."));
    parser.addOptions({database, area, withoutWorkArea, scaleOption, seedOption, exercise, quarter, account, cnpj, station, cutOverOption,
                       cutOverInTheQuarter, laboratory, user, password, replace});
    parser.process(app);

    DemoOptions o;
    o.database = parser.value(database);
    o.station = parser.value(station);
    o.workArea = parser.isSet(withoutWorkArea) ? QString() : parser.isSet(area) ? parser.value(area) : defaultWorkArea(o.database, o.station);
    bool ok = true;
    const auto scale = Scale::fromText(parser.value(scaleOption));
    if (!scale) {
        print(stderr, QStringLiteral("Escala desconhecida: %1. Use demo, small, quarter ou um número de pedidos.").arg(parser.value(scaleOption)));
        return 2;
    }
    o.scale = *scale;
    o.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        print(stderr, QStringLiteral("A semente deve ser um número inteiro não negativo."));
        return 2;
    }
    o.exercise = parser.value(exercise).toInt();
    o.quarter = parser.value(quarter).toInt();
    o.accountName = parser.value(account);
    const auto digits = cnpjDigits(parser.value(cnpj));
    o.cnpj = digits.value_or(parser.value(cnpj));
    o.laboratory = parser.value(laboratory);
    o.user = parser.value(user);
    o.password = parser.value(password);
    o.replaceOtherData = parser.isSet(replace);
    if (parser.isSet(cutOverInTheQuarter)) o.cutOver = cutOverInsideQuarter(o.exercise, o.quarter);
    else o.cutOver = parseCutOver(parser.value(cutOverOption)).value_or(QDateTime());

    try {
        const DemoReport report = generateDemo(o);
        for (const QString& line : report.summary) print(stdout, line);
        for (const QString& warning : report.warnings) print(stderr, QStringLiteral("Aviso: ") + warning);
    } catch (const Error& e) {
        print(stderr, e.message());
        return 1;
    }
    return 0;
}
