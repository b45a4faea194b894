/*
 * Checks the report engine end to end: finding layout files, reporting faulty layouts, rendering
 * every form to PDF and comparing it with a stored reference dump, keeping the rows behind each
 * form as a table and a CSV spreadsheet, writing PDF/A metadata, and keeping the widest possible
 * data inside its boxes. It also tests the cover print and the reading of observations. A test
 * database built once from the fill in pharmacy() backs most tests through the shared Pharmacy
 * fixture. Each test gets a fresh TestPlatform, whose root holds the installed layouts.
 * Pharmacy::feed queries the rows each form's routine would read, and the engine pages those rows
 * and hands the documents to a recording, PDF or spreadsheet output.
 */
#include "data/tables.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "reports/csv.h"
#include "reports/layouterror.h"
#include "reports/pagepainter.h"
#include "routines/cover.h"
#include "routines/establishmentrecord.h"
#include "routines/forms.h"
#include "routines/observations.h"
#include "routines/suitedata.h"
#include "reportsupport.h"
#include "support/recordingview.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace quenzo;
using namespace quenzo::reports;
using namespace quenzo::routines;
using quenzo::data::Decimal;
using quenzo::data::Value;
using quenzo::test::Fill;
using quenzo::test::TestDatabase;
using quenzo::test::TestPlatform;

namespace {

// The store every form is printed for; its 14 digits are also the CGC and LOJA key in every
// fixture table.
const QString kLoja = QStringLiteral("12345678000199");
// A second store whose rows must never show up in the first store's forms.
const QString kOtherLoja = QStringLiteral("98765432000110");

// Twenty substance names, some with accents and one with a comma and a slash, so that sorting and
// text fitting meet real-looking names.
const QStringList kSubstancias = {
    "ALPRAZOLAM", "BUPROPIONA CLORIDRATO", "CARBAMAZEPINA", "CLONAZEPAM", "CODEÍNA FOSFATO HEMIDRATADO",
    "DEXTROPROPOXIFENO CLORIDRATO MICRONIZADO", "DIAZEPAM", "FENOBARBITAL", "FLUOXETINA CLORIDRATO", "LORAZEPAM",
    "METILFENIDATO CLORIDRATO", "MORFINA SULFATO PENTAIDRATADO", "PAROXETINA CLORIDRATO HEMIIDRATADO", "SERTRALINA CLORIDRATO",
    "SIBUTRAMINA CLORIDRATO MONOIDRATADO", "TOPIRAMATO", "TRAMADOL CLORIDRATO", "ZOLPIDEM HEMITARTARATO", "ÁCIDO VALPRÓICO",
    "ÓXIDO DE ZINCO COM CLONAZEPAM 0,5 MG/G"};

// A stable pseudo-varied quantity text for row i and column salt.
QString quantity(int i, int salt) {
    // The remainder keeps units below 2500000, so the figure is below 250 with four decimals. For
    // example, i 0 and salt 1 give 104729 units, which is 10.4729.
    const int units = (i * 7919 + salt * 104729) % 2500000;
    // About one value in five is the literal text "Zero", as the store keeps it. For example, i 0
    // and salt 5 give 523645 units, a multiple of 5, so the result is "Zero".
    return units % 5 == 0 ? QStringLiteral("Zero") : formatNumber(units / 10000.0, 4);
}

// Forty balance lines of the store (two pages of the form) and one of another store.
QList<QList<Value>> balanceLines() {
    // Each row follows the BSPOES column order set in pharmacy(): store, DCB, name, unit, then
    // seven quantity texts.
    QList<QList<Value>> rows;
    for (int i = 0; i < 40; ++i) {
        // Rows 20 to 39 reuse the twenty names with a " DIL. 1:10" suffix, cut to 40 characters,
        // so each name appears twice and the ordered query puts the two next to each other.
        const QString name = (kSubstancias[i % 20] + (i >= 20 ? QStringLiteral(" DIL. 1:10") : QString())).left(40);
        // The DCB code is 1000 + 37·i padded with zeros to five digits, from "01000" to "02443".
        // The unit is "mg" on every third row. Both outgoing-quantity columns take quantity(i, 3),
        // and the next column is always "Zero".
        rows.append({kLoja, QStringLiteral("%1").arg(1000 + i * 37, 5, 10, QLatin1Char('0')), name,
                     i % 3 == 0 ? QStringLiteral("mg") : QStringLiteral("g"), quantity(i, 1), quantity(i, 2), quantity(i, 3),
                     quantity(i, 3), QStringLiteral("Zero"), quantity(i, 4), quantity(i, 5)});
    }
    // A forty-first line belongs to the other store; feed filters it out by LOJA, and
    // aFormPrintsTheRowsItIsFed checks that it is never printed.
    rows.append({kOtherLoja, "09999", "DE OUTRA LOJA", "g", "1,0000", "Zero", "Zero", "Zero", "Zero", "Zero", "1,0000"});
    return rows;
}

// Twelve purchase lines of the store in BSPOAQUI column order.
QList<QList<Value>> acquisitionLines() {
    QList<QList<Value>> rows;
    // The first supplier name is longer than 40 characters, so the cut at 40 shows up in the
    // spreadsheet check.
    const QStringList suppliers = {"Distribuidora Farmacêutica São Paulo Comércio de Insumos Ltda", "Galena Química e Farmacêutica Ltda",
                                   "Fagron do Brasil Farmacêutica"};
    // One CNPJ is bare digits, one is formatted, and one is too short, cycling with i % 3.
    const QStringList cnpjs = {"61190096000192", "12.345.678/0001-95", "1234567"};
    // Row 0 has DCB "02000", quantity 0.125000 (125000 at scale 6), invoice "004500" and the date
    // 2024-01-03. spreadsheetsBesideThePdfs looks this row up by its invoice. The month steps
    // every five rows and the day by two, so row 11 is dated 2024-03-25.
    for (int i = 0; i < 12; ++i)
        rows.append({kLoja, QStringLiteral("%1").arg(2000 + i * 11, 5, 10, QLatin1Char('0')), kSubstancias[(i * 3) % 20], "g",
                     Decimal{qint64(125000 + i * 98765), 6}, cnpjs[i % 3], suppliers[i % 3].left(40),
                     QStringLiteral("%1").arg(4500 + i * 3, 6, 10, QLatin1Char('0')), QDate(2024, 1 + i / 5, 3 + i * 2)});
    return rows;
}

// Three substances with a running ledger each: an opening row, purchases, exits, one loss.
QList<QList<Value>> ledgerRows() {
    // Forty-eight rows in ESTDET column order, sixteen per substance, the count
    // tableOfTheRowsBehindAForm expects for the ledger.
    QList<QList<Value>> rows;
    const QStringList names = {"CLONAZEPAM", "FLUOXETINA CLORIDRATO", "SIBUTRAMINA CLORIDRATO MONOIDRATADO"};
    for (int s = 0; s < names.size(); ++s) {
        // Opening balances of 5, 6.25 and 7.5 in integer millionths, to be wrapped as Decimal with
        // scale 6.
        qint64 balance = 5000000 + s * 1250000;  // 6 decimals
        for (int i = 0; i < 16; ++i) {
            QString memo, es;
            qint64 quantity = 0, purchase = 0, dispense = 0, loss = 0;
            // Row 0 opens the period with no quantity. Rows 1, 6 and 11 are purchases. Row 9 is
            // the only loss; since 9 % 5 is 4, it is never a purchase. Every other row is a
            // dispense.
            if (i == 0) {
                memo = QStringLiteral("Saldo inicial do período");
            } else if (i % 5 == 1) {
                memo = QStringLiteral("Entrada - NF %1 Distribuidora Farmacêutica São Paulo").arg(4500 + i);
                es = QStringLiteral("Entrada");
                // A purchase grows with its row, so row 1 buys 2.001000.
                quantity = purchase = 2000000 + i * 1000;
            } else if (i == 9) {
                memo = QStringLiteral("Perda - frasco quebrado durante a pesagem");
                es = QStringLiteral("Saida");
                // A loss or a dispense is stored as a negative QDE, while its own column keeps the
                // positive amount.
                quantity = -(loss = 125000);
            } else {
                memo = QStringLiteral("Saída - Pedido 01/%1 fórmula %2").arg(31000 + s * 100 + i).arg(1 + i % 3);
                es = QStringLiteral("Saida");
                // Dispense amounts also grow with the row: row 2 takes 0.324690.
                quantity = -(dispense = 300000 + i * 12345);
            }
            // SALDOANTERIOR is the balance before the row and SALDOFINAL the balance after it. For
            // example, substance 0, row 1 goes from 5.000000 to 7.001000.
            const qint64 anterior = balance;
            balance += quantity;
            // Dates move to the next month every six rows, and the day is 1 + (5·i mod 28). Only
            // entries name a supplier. The code is "C1" to "C3", the lot is "L100/24" onward, and
            // the DCB is "02345" plus 111 for each substance.
            rows.append({kLoja, QStringLiteral("C%1").arg(s + 1), names[s], "g", QDate(2024, 1 + i / 6, 1 + (i * 5) % 28), memo, es,
                         Decimal{quantity, 6}, Decimal{anterior, 6}, Decimal{balance, 6}, Decimal{purchase, 6}, Decimal{dispense, 6},
                         Decimal{loss, 6}, es == u"Entrada" ? Value("Galena Química e Farmacêutica Ltda") : Value(),
                         QStringLiteral("L%1/24").arg(100 + i), QStringLiteral("0%1").arg(2345 + s * 111)});
        }
    }
    return rows;
}

// The DADOSGER columns in the order of the two establishment rows below; the values in each row
// must keep this order.
const QStringList kEstablishmentColumns = {"CGC", "FIRMA", "FARMACIA", "ENDERECO", "NUMERO", "CIDADE", "ESTADO", "NAUTORIZACAO",
                                      "TELEFONE", "FAX", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE", "PORTARIABSPO",
                                      "QDEFOLHASBSPO", "FARMACEUTICO", "CRF_Q", "REGIAO", "DATABSPO"};

// The named tables and rows the shared test database starts with.
Fill pharmacy() {
    return {
        {"DADOSGER",
         kEstablishmentColumns,
         {{kLoja, "Farmácia São João de Manipulação Ltda", "Farmácia São João", "Avenida Presidente Juscelino Kubitschek de Oliveira",
           "1234", "São José do Rio Preto", "SP", "1.23456.7", "(17) 3222-4455", "(17) 3222-4456", "2024", "Trimestral", "Primeiro",
           "344/98", 3, "Ana Conceição Araújo", "12345", "São Paulo", QDate(2024, 4, 10)},
          {kOtherLoja, "Outra Loja", "", "", "", "", "", "", "", "", "2024", "Anual", "", "", 0, "", "", "", Value()}}},
        {"BSPOES",
         {"LOJA", "DCB", "COMPONENTE", "UNIDADE", "ESTOQUEINICIAL", "QDEENTRADA", "QDESAIDA", "QDESAIDAPSIC", "QDESAIDANPSIC",
          "QDEPERDAS", "ESTOQUEFINAL"},
         balanceLines()},
        {"OBSBSPO",
         {"LOJA", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE", "NUMOBS", "OBSERVACAO"},
         {{kLoja, "2024", "Trimestral", "Primeiro", 2,
           "Estoque de CLONAZEPAM ajustado após a contagem de 31/03/2024; a diferença foi registrada como perda (quebra de frasco "
           "durante a pesagem), conforme o livro de registro específico, folha 12, e comunicada à autoridade sanitária."},
          {kLoja, "2024", "Trimestral", "Primeiro", 1, "Sem alterações de responsável técnico no trimestre."},
          {kLoja, "2024", "Trimestral", "Segundo", 3, "Do segundo trimestre."},
          {kLoja, "2024", "Anual", "", 4, "Do balanço anual."},
          {kLoja, "2024", "Anual", "Primeiro", 5, "Do balanço anual, gravada com trimestre."},
          {kLoja, "2023", "Trimestral", "Primeiro", 6, "De outro exercício."},
          {kLoja, "2024", "anual", "Primeiro", 8, "Tipo em minúsculas."},
          {kOtherLoja, "2024", "Trimestral", "Primeiro", 7, "De outra loja."}}},
        {"BSPOAQUI",
         {"LOJA", "DCB", "COMPONENTE", "UNIDADE", "QDECOMPRADA", "CNPJFORNECEDOR", "FORNECEDOR", "NOTAFISCAL", "DATANF"},
         acquisitionLines()},
        {"ESTDET",
         {"LOJA", "CODIGO", "COMPONENTE", "UNIDADE", "DATA", "HISTORICO", "ENTRADASAIDA", "QDE", "SALDOANTERIOR", "SALDOFINAL",
          "QDEENTRADA", "QDESAIDA", "QDEPERDA", "FORNECEDOR", "LOTE", "DCB"},
         ledgerRows()},
    };
}

// Every column of the forms' tables as wide as it can be: words of wide
// capitals, the longest figures, and for every fourth row a single long word.
Fill widest() {
    // One fill entry for each of the five tables the forms read, with their full column lists.
    Fill fill;
    // Each string literal in the list becomes a QString, so it can be compared with u"" literals
    // and passed to data::table.
    for (const QString name : {"DADOSGER", "BSPOES", "BSPOAQUI", "ESTDET", "OBSBSPO"}) {
        const data::TableDef& t = data::table(name);
        test::TableRows rows{name, t.columnNames(), {}};
        // The establishment table gets the one row the store's record needs; the others get forty
        // rows, enough for more than one page.
        const int count = name == u"DADOSGER" ? 1 : 40;
        for (int r = 0; r < count; ++r) {
            QList<Value> row;
            // The value is chosen by column, first matching branch wins. Keys take the store.
            // COMPONENTE takes a two-digit prefix (r / 3, so rows come in threes) plus 37 'W's, 40
            // characters in all. Every other BSPOES column except DCB and UNIDADE takes the
            // longest quantity text. Text columns take the full width of 'Ã' on every fourth row,
            // or wide words elsewhere. Decimals take -999999999998999 at the column's scale, since
            // integer division truncates -999999999999999 to -999999999999000 before adding 1.
            for (const data::ColumnDef& c : t.columns) {
                const QString column = c.columnName();
                if (column == u"LOJA" || column == u"CGC") row << kLoja;
                else if (column == u"COMPONENTE") row << QStringLiteral("%1 ").arg(r / 3, 2, 10, QLatin1Char('0')) + QString(37, u'W');
                else if (name == u"BSPOES" && column != u"DCB" && column != u"UNIDADE") row << QStringLiteral("-99999999,9999");
                else if (column == u"DCB" || column == u"NOTAFISCAL" || column == u"NUMERO") row << QString(c.width, u'9');
                else if (column == u"CNPJFORNECEDOR") row << QStringLiteral("99.999.999/9999-99");
                else if (column == u"ANUALTRIMESTRAL") row << QStringLiteral("Trimestral");
                else if (column == u"EXERCICIO") row << QStringLiteral("2024");
                else if (column == u"TRIMESTRE") row << QStringLiteral("Primeiro");
                else if (c.type == data::ColumnDef::Type::Text || c.type == data::ColumnDef::Type::Char)
                    row << (r % 4 == 3 ? QString(c.width, u'Ã') : QStringLiteral("WWWWWWW ÇÇÇÇÇÇ ").repeated(20).left(c.width));
                else if (c.type == data::ColumnDef::Type::Decimal) row << Decimal{-999999999999999 / 1000 * 1000 + 1, c.scale};
                else if (c.type == data::ColumnDef::Type::Integer) row << (column == u"NUMOBS" ? r : 999999);
                else if (c.type == data::ColumnDef::Type::Date) row << QDate(2024, 12, 31);
                else row << Value();
            }
            rows.rows << row;
        }
        fill << rows;
    }
    return fill;
}

// Builds "Select <every column of the table> from TABLE <rest>", where rest holds the where and
// order by clauses.
QString select(const QString& table, const QString& rest) {
    return QStringLiteral("Select ") + data::table(table).columnList() + QStringLiteral(" from ") + table + u' ' + rest;
}

// The suite's data on a database, and everything a routine is handed.
struct Pharmacy {
    // The fixture owns the test database, moved in. The body sets the store code on the run values
    // and points the suite's connection at that database.
    explicit Pharmacy(TestDatabase database) : db(std::move(database)), suite(run.loja) {
        run.loja = kLoja;
        suite.connection.setParams(db.params());
    }
    // The context borrows the fixture's members, so the fixture must outlive the routine call. The
    // runner decides whether reports are really run or only recorded.
    RoutineContext context(ReportRunner& runner) { return RoutineContext{run, suite, workArea, view, runner}; }

    // The rows a form is fed, as its routine reads them: the store's
    // establishment record for the header, and the form's own rows.
    void feed(FormRows& rows, const Form& form) {
        // Read once per feed. With no record, the header table is empty rather than missing, so
        // the layout still finds its connection.
        const std::optional<EstablishmentRecord> record = EstablishmentRecord::read(suite.connection, kLoja);
        rows.addTable(kEstablishmentConnection, u"DADOSGER", record ? std::vector<data::Row>{record->row()} : std::vector<data::Row>{});
        const QString object = form.object.name;
        // Forms are told apart by their object name. Both balance objects share the
        // "rvprjctBSPOES" prefix, and both acquisition objects share "rvprjctBSPOAqui". The cover
        // matches no branch and gets only the header table.
        if (object.startsWith(u"rvprjctBSPOES")) {
            // RDB$DB_KEY comes last in the sort so that lines with equal names keep a fixed order
            // between runs.
            rows.add(kBalanceLinesConnection, suite.connection.query(select(QStringLiteral("BSPOES"),
                                                                            QStringLiteral("where LOJA = ? order by COMPONENTE, RDB$DB_KEY")),
                                                                     {kLoja}));
            // Observations depend on the record's year and form type, so they are read with the
            // same record used for the header.
            rows.add(kObservationsConnection, readObservations(suite.connection, kLoja, record));
        } else if (object.startsWith(u"rvprjctBSPOAqui")) {
            rows.add(kAcquisitionsConnection, suite.connection.query(select(QStringLiteral("BSPOAQUI"),
                                                                            QStringLiteral("where LOJA = ? order by DATANF, COMPONENTE, RDB$DB_KEY")),
                                                                     {kLoja}));
        } else if (object == kLedgerForm.object.name) {
            rows.add(kLedgerConnection, suite.connection.query(select(QStringLiteral("ESTDET"),
                                                                      QStringLiteral("where LOJA = ? order by COMPONENTE, DATA, RDB$DB_KEY")),
                                                               {kLoja}));
        }
    }
    // A form run by the engine over the rows its routine would feed it.
    void print(ReportEngine& engine, const Form& form) {
        // The rows live in this frame until the engine has returned, so the connections handed to
        // run stay valid throughout.
        FormRows rows;
        feed(rows, form);
        engine.run(form.object, form.report, rows.connections());
    }

    RunValues run;
    TestDatabase db;
    routines::SuiteData suite;
    routines::WorkAreaData workArea;
    test::RecordingView view;
};

// What a poppler tool says of a PDF file: pdfinfo its information ("-meta":
// its XMP packet), pdffonts its fonts.
QString pdfTool(const QString& tool, const QString& file, const QStringList& options = {}) {
    // Starts the tool on the file with the options before it. If the tool is missing or fails, the
    // output is empty and the callers' checks fail on it.
    QProcess p;
    p.start(tool, options + QStringList{file});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The creation date of a PDF's information dictionary, and that of its XMP packet.
std::pair<QDateTime, QDateTime> creationDates(const QString& file) {
    // Matches a raw date such as "D:20240410093000-03'00'". The zone part is optional, and "Z" is
    // also allowed.
    static const QRegularExpression info(QStringLiteral("CreationDate: +D:(\\d{14})(?:Z|([+-])(\\d\\d)'(\\d\\d)')?"));
    static const QRegularExpression xmp(QStringLiteral("<xmp:CreateDate>([^<]*)</xmp:CreateDate>"));
    const auto i = info.match(pdfTool(QStringLiteral("pdfinfo"), file, {QStringLiteral("-rawdates")}));
    const auto x = xmp.match(pdfTool(QStringLiteral("pdfinfo"), file, {QStringLiteral("-meta")}));
    // An empty pair has invalid dates, which the caller's isValid check catches.
    if (!i.hasMatch() || !x.hasMatch()) return {};
    // With "Z" or no zone, the sign capture is empty and the hour and minute captures read as 0,
    // giving an offset of 0. "-03'00'" gives -1 × 10800 = -10800 seconds.
    const int offset = (i.captured(2) == u"-" ? -1 : 1) * (i.captured(3).toInt() * 3600 + i.captured(4).toInt() * 60);
    const QDateTime local = QDateTime::fromString(i.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    // The local digits are given the parsed offset so they can be compared with the XMP date,
    // which carries its own zone in ISO form.
    return {QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, offset), QDateTime::fromString(x.captured(1), Qt::ISODate)};
}

// Finds one of the seven known forms by its report object name, or returns nullptr when none
// matches. The data-driven tests check that result before using it.
const Form* formNamed(const QString& name) {
    for (const Form* f : {&kCoverForm, &kQuarterlyAcquisitionsForm, &kAnnualAcquisitionsForm, &kQuarterlyBalanceForm, &kAnnualBalanceForm,
                          &kAnnualBalanceViewForm, &kLedgerForm})
        if (f->object.name == name) return f;
    return nullptr;
}

// Fixture paths are fixed at build time by the QUENZO_REPORT_FIXTURES folder.
QString fixture(const char* name) { return QStringLiteral(QUENZO_REPORT_FIXTURES "/") + QLatin1String(name); }

// The NUMOBS values of the observation rows, in the order readObservations returned them. The
// tests compare them as lists, so order matters.
QList<int> numobs(const data::ResultRows& observations) {
    QList<int> out;
    const int column = observations.indexOf(u"NUMOBS");
    for (const data::Row& r : observations.rows) out << int(r[size_t(column)].toInt());
    return out;
}

}  // namespace

// Layout and PDF tests over the shared pharmacy database.
class TstReportEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TestPlatform> platform_;
    // Built once for the whole class. Tests that change data build their own Pharmacy instead of
    // touching this one.
    std::unique_ptr<Pharmacy> pharmacy_;

private slots:
    void initTestCase() { pharmacy_ = std::make_unique<Pharmacy>(TestDatabase::suite(pharmacy())); }
    void init() { platform_ = std::make_unique<TestPlatform>(); }
    void cleanup() { platform_.reset(); }

    // The layout is looked for in the report folder; without it the run
    // fails with the path it looked at.
    void missingLayoutFile() {
        test::RecordingOutput output;
        ReportEngine engine(output);
        // A fresh platform has no layouts installed, so the engine looks under Rpt of its root and
        // reports that exact path.
        const QString expected = platform_->root + QStringLiteral("/Rpt/bspoESt.rav");
        try {
            pharmacy_->print(engine, kQuarterlyBalanceForm);
            QFAIL("a missing layout file ran");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Arquivo de layout não encontrado: ") + expected);
        }
        // A failed run must deliver nothing.
        QVERIFY(output.delivered.isEmpty());
    }

    // A report name the file lacks gives no output and no message; names
    // are matched ignoring case.
    void reportNameTheFileLacks() {
        // The form's layout file is replaced by one holding only a differently named report.
        test::installLayoutAs(*platform_, fixture("other-report.rav"), QStringLiteral("bspoESt.rav"));
        platform::RecordingMessageSink messages;
        platform::ScopedMessageSink scope(messages);
        test::RecordingOutput output;
        ReportEngine engine(output);
        pharmacy_->print(engine, kQuarterlyBalanceForm);
        QVERIFY(output.delivered.isEmpty());
        QVERIFY(output.pagesStarted.isEmpty());
        // The missing report stays silent: no message goes to the recording sink.
        QVERIFY(messages.messages.isEmpty());
        // The same file under the report name "OUTRO" is found and delivered once.
        pharmacy_->print(engine, Form{kQuarterlyBalanceForm.object, QStringLiteral("OUTRO"), {}});
        QCOMPARE(output.delivered.size(), 1);
        QCOMPARE(output.delivered[0].report, QStringLiteral("OUTRO"));
    }

    void faultyLayouts_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        // A broken file expects an empty message, and every description contains the empty string,
        // so only the file and line are checked.
        QTest::newRow("broken file") << fixture("broken.rav") << 6 << QString();
        QTest::newRow("unknown field") << fixture("unknown-field.rav") << 6
                                       << QStringLiteral("campo \"RAZAOSOCIAL\" desconhecido na conexão \"rvdsDadosGer\"");
        QTest::newRow("unknown connection") << fixture("unknown-connection.rav") << 4
                                            << QStringLiteral("conexão de dados desconhecida \"rvdsEstoque\"");
    }

    // A file that cannot be used fails the run naming the file and the line,
    // whether the rows it is fed are there or not, and nothing is delivered.
    void faultyLayouts() {
        QFETCH(QString, fixture);
        QFETCH(int, line);
        QFETCH(QString, message);
        test::installLayoutAs(*platform_, fixture, QStringLiteral("bspoESt.rav"));
        test::RecordingOutput output;
        ReportEngine engine(output);
        const QString file = ReportEngine::layoutPath(kQuarterlyBalanceForm.object);
        // Runs twice: first with only an empty header table, then with the full feed. This shows
        // the layout is checked before the rows are used.
        for (bool fed : {false, true}) {
            FormRows rows;
            // Added before feed, so the fed run holds the header table twice.
            rows.addTable(kEstablishmentConnection, u"DADOSGER", {});
            if (fed) pharmacy_->feed(rows, kQuarterlyBalanceForm);
            try {
                engine.run(kQuarterlyBalanceForm.object, QStringLiteral("report1"), rows.connections());
                QFAIL("a faulty layout ran");
            } catch (const LayoutError& e) {
                QCOMPARE(e.file(), file);
                QCOMPARE(e.line(), line);
                QVERIFY2(e.description().contains(message), qPrintable(e.description()));
            }
        }
        QVERIFY(output.delivered.isEmpty());
    }

    // A form prints the rows it is fed, and nothing else: no observations
    // fed, none printed; another store's lines are not the store's.
    void aFormPrintsTheRowsItIsFed() {
        test::installLayouts(*platform_);
        FormRows rows;
        pharmacy_->feed(rows, kQuarterlyBalanceForm);
        FormRows withoutObservations;
        withoutObservations.addTable(kEstablishmentConnection, u"DADOSGER", {});
        // The balance lines are queried here without an order by; the check only needs a substance
        // to appear.
        withoutObservations.add(kBalanceLinesConnection, pharmacy_->suite.connection.query(select(QStringLiteral("BSPOES"),
                                                                                                  QStringLiteral("where LOJA = ?")),
                                                                                           {kLoja}));
        // An empty observations table is still fed, so the connection exists but has no rows.
        withoutObservations.addTable(kObservationsConnection, u"OBSBSPO", {});
        test::RecordingOutput output;
        ReportEngine engine(output);
        engine.run(kQuarterlyBalanceForm.object, QStringLiteral("Report1"), withoutObservations.connections());
        const QString text = dumpDocument(output.delivered.at(0).document);
        // With no observations the form prints its placeholder text instead.
        QVERIFY(text.contains(QStringLiteral("[Nenhuma observação.]")));
        QVERIFY(text.contains(QStringLiteral("[ALPRAZOLAM]")));
        // The other store's line is left out by the LOJA filter in the query, not by the layout.
        QVERIFY(!text.contains(QStringLiteral("DE OUTRA LOJA")));
    }

    // Every form renders from filled data to a PDF named after its layout
    // file and report, and pages as its checked-in reference says.
    void everyLayoutRenders_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");
        QTest::newRow("cover") << "rvprjctBspoCapa" << "report1" << "bspocapa-report1.pdf" << 1;
        QTest::newRow("balance, quarterly") << "rvprjctBSPOESt" << "Report1" << "bspoESt-Report1.pdf" << 2;
        QTest::newRow("balance, annual") << "rvprjctBSPOESAn" << "Report1" << "bspoESAn-Report1.pdf" << 2;
        QTest::newRow("balance view, annual") << "rvprjctBSPOESA" << "rptBal_Anual" << "rptBSPO-rptBal_Anual.pdf" << 2;
        QTest::newRow("acquisitions, quarterly") << "rvprjctBSPOAquiT" << "Report1" << "bspoaquiT-Report1.pdf" << 1;
        QTest::newRow("acquisitions, annual") << "rvprjctBSPOAquiA" << "Report1" << "bspoaquiA-Report1.pdf" << 1;
        QTest::newRow("ledger") << "rvprjctEstDet" << "Report1" << "estdetBSPO-Report1.pdf" << 2;
    }

    void everyLayoutRenders() {
        QFETCH(QString, object);
        QFETCH(QString, report);
        QFETCH(QString, file);
        QFETCH(int, pages);
        const Form* target = formNamed(object);
        QVERIFY(target);
        QCOMPARE(target->report, report);
        test::installLayouts(*platform_);

        // QUENZO_REPORT_PDF_DIR keeps the files for looking at them.
        QTemporaryDir temporary;
        // Setting this variable keeps the PDFs after the test; otherwise they go into a temporary
        // folder removed when it goes out of scope.
        const QString folder = qEnvironmentVariableIsSet("QUENZO_REPORT_PDF_DIR") ? qEnvironmentVariable("QUENZO_REPORT_PDF_DIR")
                                                                                   : temporary.path();
        // An output that keeps each delivered document for the page and dump checks and also
        // passes it on to the PDF writer.
        struct Both : ReportOutput {
            explicit Both(const QString& folder) : pdf(folder) {}
            void deliver(const Document& d, const ReportObject& o, const QString& r) override {
                documents.append(d);
                pdf.deliver(d, o, r);
            }
            PdfFolderOutput pdf;
            QList<Document> documents;
        } output(folder);
        ReportEngine engine(output);
        pharmacy_->print(engine, *target);

        // The file name joins the layout file's base name and the report name, for example
        // "bspoESt-Report1.pdf".
        QCOMPARE(output.pdf.written(), QStringList{QDir(folder).filePath(file)});
        QFile pdf(output.pdf.written().at(0));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Only the file's magic bytes are read; the PDF contents are checked elsewhere with the
        // poppler tools.
        QVERIFY(pdf.read(5) == "%PDF-");
        QCOMPARE(output.documents.at(0).pages.size(), pages);

        // The checked-in dump of the paged form; QUENZO_UPDATE_GOLDEN=1 rewrites it.
        const QString dump = dumpDocument(output.documents.at(0));
        // The reference dump is named after the PDF without its extension, in QUENZO_GOLDEN_DIR.
        const QString golden = QStringLiteral(QUENZO_GOLDEN_DIR "/") + QFileInfo(file).completeBaseName() + QStringLiteral(".txt");
        // An empty string means the dump matches the reference; otherwise it describes the
        // mismatch for the failure message.
        const QString mismatch = test::goldenMismatch(dump, golden);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void tableOfTheRowsBehindAForm_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("table");  // of the rows; empty for none
        QTest::addColumn<int>("rows");
        QTest::newRow("balance, quarterly") << "rvprjctBSPOESt" << "Report1" << "BSPOES" << 40;
        QTest::newRow("balance view, annual") << "rvprjctBSPOESA" << "rptBal_Anual" << "BSPOES" << 40;
        QTest::newRow("acquisitions, annual") << "rvprjctBSPOAquiA" << "Report1" << "BSPOAQUI" << 12;
        QTest::newRow("ledger") << "rvprjctEstDet" << "Report1" << "ESTDET" << 48;
        QTest::newRow("cover: no rows of its own") << "rvprjctBspoCapa" << "report1" << "" << 0;
    }

    // A form's document holds the rows of its main data band as the data
    // modules hold them, every field of the connection, in their order; the
    // observations under Form II are not among them.
    void tableOfTheRowsBehindAForm() {
        QFETCH(QString, object);
        QFETCH(QString, report);
        QFETCH(QString, table);
        QFETCH(int, rows);
        test::installLayouts(*platform_);
        const Form* form = formNamed(object);
        QCOMPARE(form->report, report);
        FormRows fed;
        pharmacy_->feed(fed, *form);
        test::RecordingOutput output;
        ReportEngine engine(output);
        engine.run(form->object, form->report, fed.connections());
        const DataTable& got = output.delivered.at(0).document.table;
        // The cover expects zero rows; it returns early once its columns are shown to be empty.
        QCOMPARE(got.rows.size(), rows);
        if (table.isEmpty()) {
            QVERIFY(got.columns.isEmpty());
            return;
        }
        // The source is the connection holding the main section's rows, picked by the table name
        // in the data row.
        DataSource& source = *fed.connections().find(table == u"BSPOES"   ? kBalanceLinesConnection
                                                      : table == u"ESTDET" ? kLedgerConnection
                                                                           : kAcquisitionsConnection);
        // The columns are checked twice: against the fed source's field names and against the
        // table definition. Together the checks show that every field of the connection is kept,
        // in order.
        QCOMPARE(got.columns, source.fieldNames());
        QCOMPARE(got.columns, data::table(table).columnNames());
        // Row by row, the table must equal the source in the order it was fed, which is also the
        // paging order.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < got.columns.size(); ++c) QCOMPARE(got.rows[r][c], source.value(r, got.columns[c]));
    }

    // Beside each form's PDF goes the spreadsheet of its rows, under the
    // PDF's name; the cover, without rows of its own, has none.
    void spreadsheetsBesideThePdfs() {
        test::installLayouts(*platform_);
        QTemporaryDir dir;
        const QString pdfs = dir.filePath(QStringLiteral("pdf")), spreadsheets = dir.filePath(QStringLiteral("planilhas"));
        // One folder for the PDFs and another for the spreadsheets.
        PdfFolderOutput output(pdfs, spreadsheets);
        ReportEngine engine(output);
        pharmacy_->print(engine, kQuarterlyBalanceForm);
        pharmacy_->print(engine, kQuarterlyAcquisitionsForm);
        pharmacy_->print(engine, kCoverForm);
        // The cover gets a PDF but no CSV, so the PDF list has three entries and the CSV list has
        // two.
        QCOMPARE(output.written(), (QStringList{pdfs + QStringLiteral("/bspoESt-Report1.pdf"), pdfs + QStringLiteral("/bspoaquiT-Report1.pdf"),
                                                pdfs + QStringLiteral("/bspocapa-report1.pdf")}));
        QCOMPARE(output.writtenSpreadsheets(), (QStringList{spreadsheets + QStringLiteral("/bspoESt-Report1.csv"),
                                                            spreadsheets + QStringLiteral("/bspoaquiT-Report1.csv")}));

        auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The balance's lines as stored: quantities are texts.
        const QByteArray balanceCsv = read(output.writtenSpreadsheets().at(0));
        // The file starts with a fixed three-byte prefix, then a semicolon-separated header in
        // BSPOES column order.
        QVERIFY(balanceCsv.startsWith("\xEF\xBB\xBFLOJA;DCB;COMPONENTE;UNIDADE;ESTOQUEINICIAL;"));
        const DataTable lines = fromCsv(balanceCsv);
        QCOMPARE(lines.rows.size(), 40);
        // The stored row of the first balance line, as texts, is compared with the first CSV row.
        // Quantities such as "Zero" come back as text, unchanged.
        const QList<Value> stored = balanceLines().at(0);
        QStringList first;
        for (const Value& v : stored) first << v.toString();
        QStringList got;
        for (const Value& v : lines.rows.at(0)) got << v.toString();
        QCOMPARE(got, first);
        // Acquisitions: a DECIMAL(15,6) with its six decimals, a date as dd/mm/yyyy.
        const DataTable purchases = fromCsv(read(output.writtenSpreadsheets().at(1)));
        QCOMPARE(purchases.rows.size(), 12);
        // The row is found by invoice number, because the ordered query decides where row 0 of
        // acquisitionLines ends up.
        const qsizetype invoice = purchases.columns.indexOf(u"NOTAFISCAL");
        const auto row = std::find_if(purchases.rows.begin(), purchases.rows.end(), [&](const QList<Value>& r) {
            return r.value(invoice) == Value("004500");
        });
        QVERIFY(row != purchases.rows.end());
        // Row 0 stored 125000 at scale 6, which is written with a decimal comma and all six
        // decimals.
        QCOMPARE(row->value(purchases.columns.indexOf(u"QDECOMPRADA")), Value("0,125000"));
        QCOMPARE(row->value(purchases.columns.indexOf(u"DATANF")), Value("03/01/2024"));
        // The supplier, cut to 40 characters when the rows were built, comes back as stored.
        QCOMPARE(row->value(purchases.columns.indexOf(u"FORNECEDOR")), Value("Distribuidora Farmacêutica São Paulo Com"));
    }

    // Whoever runs a form says what its PDF says about itself; the files are
    // PDF/A-1b, fonts embedded, with that in their metadata.
    void pdfsArePdfAWithTheirInformation() {
        test::installLayouts(*platform_);
        QTemporaryDir dir;
        PdfFolderOutput output(dir.path());
        ReportEngine engine(output);
        // The title, then three more texts. The last has an ampersand and angle brackets, which
        // the XMP packet must escape.
        const DocumentInfo info{QStringLiteral("Formulário II - BSPO do 1º trimestre de 2024"),
                                QStringLiteral("Balanço Completo de Entradas e Saídas - 1º trimestre de 2024"),
                                QStringLiteral("CNPJ 12.345.678/0001-99; 1º trimestre de 2024; Formulário II"),
                                QStringLiteral("Farmácia São João de Manipulação & Cia <Ltda>")};
        // The information stays set until replaced, so it is cleared before the second form is
        // printed.
        engine.setDocumentInfo(info);
        pharmacy_->print(engine, kQuarterlyBalanceForm);
        engine.setDocumentInfo({});
        pharmacy_->print(engine, kQuarterlyAcquisitionsForm);
        QCOMPARE(output.written().size(), 2);

        const QString balance = pdfTool(QStringLiteral("pdfinfo"), output.written().at(0));
        // pdfinfo pads its labels with spaces to a fixed column; the expected strings repeat that
        // padding.
        QVERIFY2(balance.contains(QStringLiteral("Title:           ") + info.title + u'\n'), qPrintable(balance));
        QVERIFY2(balance.contains(QStringLiteral("Creator:         QUENZO\n")), qPrintable(balance));
        QVERIFY2(balance.contains(QStringLiteral("PDF version:     1.4\n")), qPrintable(balance));
        QVERIFY2(balance.contains(QStringLiteral("Pages:           2\n")), qPrintable(balance));
        // The -meta output is the XMP packet, which must declare PDF/A part 1, conformance B, and
        // each given text.
        const QString xmp = pdfTool(QStringLiteral("pdfinfo"), output.written().at(0), {QStringLiteral("-meta")});
        for (const QString& expected :
             {QStringLiteral("<pdfaid:part>1</pdfaid:part>"), QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>"),
              QStringLiteral("<rdf:li xml:lang=\"x-default\">Formulário II - BSPO do 1º trimestre de 2024</rdf:li>"),
              QStringLiteral("<pdf:Keywords>CNPJ 12.345.678/0001-99; 1º trimestre de 2024; Formulário II</pdf:Keywords>"),
              QStringLiteral("<rdf:li xml:lang=\"x-default\">Balanço Completo de Entradas e Saídas - 1º trimestre de 2024</rdf:li>"),
              QStringLiteral("<rdf:li>Farmácia São João de Manipulação &amp; Cia &lt;Ltda&gt;</rdf:li>")})
            QVERIFY2(xmp.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + xmp));
        // mid(2) skips pdffonts' two header lines. Each remaining line is one font and must show "
        // yes " in its embedded column.
        const QStringList fonts = pdfTool(QStringLiteral("pdffonts"), output.written().at(0)).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString& font : fonts) QVERIFY2(font.contains(QStringLiteral(" yes ")), qPrintable(font));
        // The packet repeats the dictionary's creation date, zone included.
        const auto [infoDate, xmpDate] = creationDates(output.written().at(0));
        QVERIFY(infoDate.isValid());
        QCOMPARE(xmpDate, infoDate);
        QVERIFY(xmpDate.timeSpec() != Qt::LocalTime);

        // Without information of its own, a form's PDF has its layout's title.
        const QString acquisitions = pdfTool(QStringLiteral("pdfinfo"), output.written().at(1));
        // With no information given, the title comes from the layout.
        QVERIFY2(acquisitions.contains(QStringLiteral("Title:           Balanço de Aquisições - Trimestral\n")), qPrintable(acquisitions));
        const QString acquisitionsXmp = pdfTool(QStringLiteral("pdfinfo"), output.written().at(1), {QStringLiteral("-meta")});
        QVERIFY2(acquisitionsXmp.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")), qPrintable(acquisitionsXmp));
        // No keywords were given, so the packet has no keywords entry at all.
        QVERIFY(!acquisitionsXmp.contains(QStringLiteral("pdf:Keywords")));
    }

    // The information given to the runner goes with every document it
    // delivers until it is given another.
    void documentInfoGoesWithTheDocument() {
        test::installLayouts(*platform_);
        test::RecordingOutput output;
        ReportEngine engine(output);
        const DocumentInfo info{"Capa", "Formulário I", "CNPJ 12.345.678/0001-99", "Farmácia"};
        // The same information is delivered with both following prints, then cleared.
        engine.setDocumentInfo(info);
        pharmacy_->print(engine, kCoverForm);
        pharmacy_->print(engine, kCoverForm);
        engine.setDocumentInfo({});
        pharmacy_->print(engine, kCoverForm);
        QCOMPARE(output.delivered.size(), 3);
        QCOMPARE(output.delivered[0].document.info, info);
        QCOMPARE(output.delivered[1].document.info, info);
        // A cleared information compares equal to a default DocumentInfo.
        QCOMPARE(output.delivered[2].document.info, DocumentInfo{});
        // The document title still comes from the layout when no information is set.
        QCOMPARE(output.delivered[2].document.title, QStringLiteral("BSPO - Formulário I - Identificação"));
    }

    // With every column as wide as it can be, no text of any form leaves its
    // box or the page: texts are wrapped or cut, figures drawn smaller.
    void widestDataStaysInItsBoxes() {
        // A separate database filled with widest(), so the shared one keeps its ordinary data.
        Pharmacy p(TestDatabase::suite(widest()));
        test::installLayouts(*platform_);
        test::RecordingOutput output;
        ReportEngine engine(output);
        for (const Form* f : {&kCoverForm, &kQuarterlyAcquisitionsForm, &kAnnualAcquisitionsForm, &kQuarterlyBalanceForm, &kAnnualBalanceForm,
                              &kAnnualBalanceViewForm, &kLedgerForm})
            p.print(engine, *f);
        // One delivery for each of the seven forms.
        QCOMPARE(output.delivered.size(), 7);
        // Widths are measured with the real font measurer, not the paginator's fixed one, so the
        // check matches what the PDF shows.
        const FontMeasurer measurer;
        for (const auto& d : output.delivered) {
            if (qEnvironmentVariableIsSet("QUENZO_REPORT_PDF_DIR"))
                writePdf(d.document, QDir(qEnvironmentVariable("QUENZO_REPORT_PDF_DIR")).filePath(QStringLiteral("widest-") + d.layoutFile + QStringLiteral(".pdf")));
            // The page rectangle starts at the origin and has the document's page size.
            const QRectF page(QPointF(0, 0), d.document.pageSize);
            for (int i = 0; i < d.document.pages.size(); ++i)
                for (const Primitive& primitive : d.document.pages[i].primitives) {
                    const auto* t = std::get_if<TextPrimitive>(&primitive);
                    if (!t) continue;
                    const QString where = QStringLiteral("%1, page %2: [%3]").arg(d.layoutFile).arg(i + 1).arg(t->text);
                    QVERIFY2(page.contains(t->rect), qPrintable(where));
                    // A 0.01 pt tolerance allows for rounding in the measured widths.
                    QVERIFY2(measurer.width(t->text, t->font) <= t->rect.width() + 0.01, qPrintable(where));
                    // A text starting like the longest figure must be the whole figure. This
                    // proves figures are drawn smaller, never cut to a shorter number.
                    QVERIFY2(!t->text.startsWith(u"-99999999,99") || t->text == u"-99999999,9999", qPrintable(where));
                }
        }
    }

    // The cover print posts what was typed, reopens the store's record
    // unedited and prints the cover with it.
    void coverPrint() {
        Pharmacy p(TestDatabase::suite(pharmacy()));
        // The store's record is opened and changed in memory without being posted, so the cover
        // print must post it itself.
        p.suite.openStoreRecord();
        p.suite.establishment.edit();
        p.suite.establishment.setValue(u"FIRMA", "Farmácia D'Ávila");
        test::RecordingReports reports;
        QStringList header;
        // Collects FIRMA from every row of the header connection at the moment the recorded run
        // happens.
        reports.onRun = [&](const test::RecordingReports::Run& run) {
            DataSource& record = *run.rows->find(kEstablishmentConnection);
            for (int i = 0; i < record.rowCount(); ++i) header << record.value(i, QStringLiteral("FIRMA")).toString();
        };
        auto context = p.context(reports);
        // The recording runner stores the run's object, layout file and report name instead of
        // paging it.
        printCover(context);
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs[0].object, QStringLiteral("rvprjctBspoCapa"));
        QCOMPARE(reports.runs[0].layoutFile, QStringLiteral("bspocapa.rav"));
        QCOMPARE(reports.runs[0].report, QStringLiteral("report1"));
        // The typed name, with its apostrophe and accents, reached the printed header.
        QCOMPARE(header, QStringList{"Farmácia D'Ávila"});
        // After printing, the record is open again, in browse state, with one row for the store.
        QVERIFY(p.suite.establishment.isOpen());
        QCOMPARE(p.suite.establishment.state(), data::ResultSet::State::Browse);
        QCOMPARE(p.suite.establishment.recordCount(), 1);
        QCOMPARE(p.suite.establishment.asString(u"CGC"), kLoja);
    }

    // Nothing loaded to post is no error; a record the database refuses is
    // not lost without a word: the user is told the cover shows what is stored.
    void coverPrintWithoutOrWithAFailedPost() {
        Pharmacy p(TestDatabase::suite(pharmacy()));
        platform::RecordingMessageSink messages;
        platform::ScopedMessageSink scope(messages);
        test::RecordingReports reports;
        auto context = p.context(reports);
        // A first print with nothing edited posts nothing and shows no message.
        printCover(context);
        QCOMPARE(reports.runs.size(), 1);
        QVERIFY(messages.messages.isEmpty());

        p.suite.establishment.edit();
        p.suite.establishment.setValue(u"FIRMA", "Digitado");
        // A separate connection changes the same row underneath, so the edit typed in the suite
        // cannot be posted.
        data::Connection(p.db.params()).execute(QStringLiteral("update DADOSGER set FIRMA = ? where CGC = ?"), {"Mudado por outro", kLoja});
        printCover(context);
        QCOMPARE(reports.runs.size(), 2);
        // The refused post gives one warning with the "Atenção" caption; the cover is still
        // printed.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].caption, QStringLiteral("Atenção"));
        QVERIFY(messages.messages[0].text.startsWith(QStringLiteral("Os dados do estabelecimento não puderam ser gravados")));
        // The record reread after the failure shows the stored value, not the typed one.
        QCOMPARE(p.suite.establishment.asString(u"FIRMA"), QStringLiteral("Mudado por outro"));
    }

    void observations_data() {
        QTest::addColumn<QString>("formKind");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QList<int>>("expected");
        // The expected numbers follow the OBSBSPO fixture in pharmacy(). NUMOBS 2 was stored
        // before 1, so the order {1, 2} comes from sorting.
        QTest::newRow("quarter, in NUMOBS order") << "Trimestral" << "Primeiro" << QList<int>{1, 2};
        QTest::newRow("another quarter") << "Trimestral" << "Segundo" << QList<int>{3};
        QTest::newRow("annual: the quarter does not count") << "Anual" << "Segundo" << QList<int>{4, 5};
        // The type is matched exactly, so the lowercase record matches only the observation stored
        // as "anual" (NUMOBS 8).
        QTest::newRow("only \"Anual\" exactly is annual") << "anual" << "Primeiro" << QList<int>{8};
        QTest::newRow("no record: nothing") << "" << "" << QList<int>{};
    }

    // The observations of the store for the form its record describes.
    void observations() {
        QFETCH(QString, formKind);
        QFETCH(QString, quarter);
        QFETCH(QList<int>, expected);
        Pharmacy p(TestDatabase::suite(pharmacy()));
        data::Connection c(p.db.params());
        // An empty form kind deletes the record, so read gives no record and readObservations
        // returns nothing.
        if (formKind.isEmpty()) c.execute(QStringLiteral("delete from DADOSGER"));
        else c.execute(QStringLiteral("update DADOSGER set ANUALTRIMESTRAL = ?, TRIMESTRE = ? where CGC = ?"), {formKind, quarter, kLoja});
        // Uses the test's own Pharmacy, whose database these updates changed.
        QCOMPARE(numobs(readObservations(p.suite.connection, kLoja, EstablishmentRecord::read(p.suite.connection, kLoja))), expected);
    }

    // Quotes and backslashes in the store code and the record's exercise and
    // quarter do not break the statements, and match exactly.
    void quotesAndBackslashesInTheRecord() {
        // A database holding only these two tables. Both observation rows share store and year;
        // the second's quarter has one extra trailing control character.
        Pharmacy p(TestDatabase::suite({{"OBSBSPO", {"LOJA", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE", "NUMOBS"},
                                         {{"12'45", "2'\\4", "Trimestral", "1'\"\\t", 1}, {"12'45", "2'\\4", "Trimestral", "1'\"\\t\x01", 2}}},
                                        {"DADOSGER", {"CGC", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE"},
                                         {{"12'45", "2'\\4", "Trimestral", "1'\"\\t"}}}}));
        // The run's store code is replaced after construction with one holding a quote.
        p.run.loja = QStringLiteral("12'45");
        // Only NUMOBS 1 matches the record's quarter exactly; the row with the extra character is
        // excluded.
        QCOMPARE(numobs(readObservations(p.suite.connection, p.run.loja, EstablishmentRecord::read(p.suite.connection, p.run.loja))),
                 QList<int>{1});
        test::RecordingReports reports;
        auto context = p.context(reports);
        printCover(context);
        // The cover print still finds exactly one record for the quoted store code.
        QCOMPARE(p.suite.establishment.recordCount(), 1);
    }
};

QTEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"
