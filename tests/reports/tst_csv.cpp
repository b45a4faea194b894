#include "platform/error.h"
#include "reports/csv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quenzo::reports;
using quenzo::data::Decimal;
using quenzo::data::Value;

Q_DECLARE_METATYPE(quenzo::data::Value)
Q_DECLARE_METATYPE(quenzo::reports::DataTable)

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

DataTable texts(const QStringList& columns, const QList<QStringList>& rows) {
    DataTable t{columns, {}};
    for (const QStringList& r : rows) {
        QList<Value> values;
        for (const QString& v : r) values << Value(v);
        t.rows << values;
    }
    return t;
}

}  // namespace

class TstCsv : public QObject {
    Q_OBJECT

private slots:
    void fields_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("text") << Value("CLONAZEPAM") << "CLONAZEPAM";
        QTest::newRow("accents") << Value("CODEÍNA FOSFATO HEMIDRATADO") << "CODEÍNA FOSFATO HEMIDRATADO";
        QTest::newRow("blanks inside") << Value("ÁCIDO VALPRÓICO") << "ÁCIDO VALPRÓICO";
        QTest::newRow("a quantity stored as text") << Value("1,2500") << "1,2500";
        QTest::newRow("semicolon") << Value("Galena; Química") << "\"Galena; Química\"";
        QTest::newRow("double quote") << Value("Frasco 5\" quebrado") << "\"Frasco 5\"\" quebrado\"";
        QTest::newRow("apostrophe") << Value("Farmácia D'Ávila") << "Farmácia D'Ávila";
        QTest::newRow("line feed") << Value("linha 1\nlinha 2") << "\"linha 1\nlinha 2\"";
        QTest::newRow("carriage return") << Value("a\rb") << "\"a\rb\"";
        QTest::newRow("leading blank") << Value(" X") << "\" X\"";
        QTest::newRow("trailing blank") << Value("X ") << "\"X \"";
        QTest::newRow("trailing tab") << Value("X\t") << "\"X\t\"";
        QTest::newRow("empty text") << Value("") << "";
        QTest::newRow("NULL") << Value() << "";
        QTest::newRow("integer") << Value(-1234567) << "-1234567";
        QTest::newRow("decimal keeps its scale") << Value(Decimal{2500000, 6}) << "2,500000";
        QTest::newRow("negative decimal") << Value(Decimal{-285000, 6}) << "-0,285000";
        QTest::newRow("decimal of no decimals") << Value(Decimal{1234567, 0}) << "1234567";
        QTest::newRow("large decimal, no thousands separator") << Value(Decimal{-999999999999999, 4}) << "-99999999999,9999";
        QTest::newRow("double") << Value(2.5) << "2,5";
        QTest::newRow("date") << Value(QDate(2024, 3, 1)) << "01/03/2024";
        QTest::newRow("time") << Value(QTime(8, 5, 9)) << "08:05:09";
        QTest::newRow("time stamp") << Value(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 1), Qt::UTC)) << "31/12/2024 23:59:01";
    }

    // Each value as a spreadsheet user reads it, quoted only when it must be.
    void fields() {
        QFETCH(Value, value);
        QFETCH(QString, field);
        const DataTable table{{"DCB", "VALOR"}, {{Value("01234"), value}}};
        QCOMPARE(toCsv(table), QByteArray(kBom) + "DCB;VALOR\r\n01234;" + field.toUtf8() + "\r\n");
    }

    void roundTrip_data() {
        QTest::addColumn<DataTable>("table");
        QTest::newRow("plain") << texts({"LOJA", "COMPONENTE"}, {{"12345678000199", "DIAZEPAM"}, {"12345678000199", "LORAZEPAM"}});
        QTest::newRow("a name with a semicolon") << texts({"FORNECEDOR"}, {{"Galena; Química e Farmacêutica"}});
        QTest::newRow("a name with quotes") << texts({"FORNECEDOR"}, {{"\"Galena\" Química"}, {"\""}, {"\"\""}});
        QTest::newRow("column names with both") << texts({"QDE; \"g\"", "OBS"}, {{"1", "2"}});
        QTest::newRow("line ends inside a value") << texts({"OBSERVACAO", "N"}, {{"a\r\nb\nc\rd", "1"}, {"\r\n", "2"}});
        QTest::newRow("blanks around") << texts({"A", "B"}, {{" a ", "  "}});
        QTest::newRow("empty values, first and last") << texts({"A", "B", "C"}, {{"", "x", ""}, {"", "", ""}});
        QTest::newRow("header only") << texts({"A", "B"}, {});
    }

    // What is written reads back the same, whatever the texts hold.
    void roundTrip() {
        QFETCH(DataTable, table);
        QCOMPARE(fromCsv(toCsv(table)), table);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planilha.csv"));
        writeCsv(table, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(fromCsv(file.readAll()), table);
    }

    // A file saved again by a spreadsheet may lose the byte-order mark and
    // end its lines with LF only, or not end its last line.
    void readsWithoutMarkOrCarriageReturns() {
        QCOMPARE(fromCsv("A;B\n1;\"x;y\"\n2;z"), texts({"A", "B"}, {{"1", "x;y"}, {"2", "z"}}));
    }

    void aFileThatCannotBeWrittenIsNamed() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sem-pasta/planilha.csv"));
        try {
            writeCsv(texts({"A"}, {}), path);
            QFAIL("wrote into a missing folder");
        } catch (const quenzo::Error& e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o arquivo ") + path);
        }
    }
};

QTEST_APPLESS_MAIN(TstCsv)
#include "tst_csv.moc"
