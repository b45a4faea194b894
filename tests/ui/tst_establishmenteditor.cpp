#include "ui/establishmenteditor.h"
#include "ui/windowfixture.h"
#include "support/named.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quenzo;
using namespace quenzo::test;
using quenzo::data::Value;
using ui::EstablishmentEditor;

namespace {

const QString kOtherLoja = QStringLiteral("99888777000166");
const QString kPeriodSql = QStringLiteral("select DATAINICIAL, DATAFINAL, CHAVE from PERIODO");
const QString kEstablishmentSql = QStringLiteral("select CGC, FIRMA, ESTADO, EXERCICIO, ANUALTRIMESTRAL, TRIMESTRE from DADOSGER");

const TableRows kEstablishment = {"DADOSGER",
                             {"CGC", "FIRMA", "EXERCICIO", "ANUALTRIMESTRAL", "TRIMESTRE"},
                             {{kLoja, "Botica Central", "2024", "Trimestral", "Quarto"},
                              {kOtherLoja, "Filial Norte", "2023", "Anual", "Primeiro"}}};
// A period stored before, which a close that derives nothing must keep.
const Fill kPreviousPeriod = {{"PERIODO", {"DATAINICIAL", "DATAFINAL", "CHAVE"}, {{QDate(2020, 1, 1), QDate(2020, 3, 31), "K"}}}};
const QString kAnterior = QStringLiteral("2020-01-01|2020-03-31|K");

// The window logged in, the editor opened by "Configurar".
struct Editor : Window {
    explicit Editor(const Fill& suite = {kUsers, kEstablishment}, const Fill& work = kPreviousPeriod)
        : Window(kCutOver, suite, work) {
        ready();
        named<QAction>(window, "configureAction")->trigger();
    }
    EstablishmentEditor& e() { return *named<ui::EstablishmentEditor>(window, "establishmentEditor"); }

    // Replaces a field's text by typing, as a user would.
    static void type(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        for (QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void setRecord(const QString& exercise, const QString& annualOrQuarterly, const QString& quarter) {
        type(named<QComboBox>(e(), "exerciseCombo"), exercise);
        type(named<QComboBox>(e(), "formKindCombo"), annualOrQuarterly);
        type(named<QComboBox>(e(), "quarterCombo"), quarter);
    }
    void fechar() { QTest::mouseClick(named<QPushButton>(e(), "closeButton"), Qt::LeftButton); }
    QStringList period() const { return rows(work, kPeriodSql); }
    QStringList establishment() const { return rows(db, kEstablishmentSql); }
    void selectGridRow(int row) {
        QTableView* grid = named<QTableView>(e(), "storesGrid");
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

}  // namespace

class TstEstablishmentEditor : public QObject {
    Q_OBJECT

private slots:
    void configurarLoadsTheStoresRow() {
        Editor w;
        EstablishmentEditor& e = w.e();
        QVERIFY(e.isVisible());
        QCOMPARE(e.geometry(), w.window->centralWidget()->rect());
        QCOMPARE(w.suite.establishment.state(), data::ResultSet::State::Edit);
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(e, "companyNameEdit"));
        QCOMPARE(named<QLineEdit>(e, "companyNameEdit")->text(), QStringLiteral("Botica Central"));
        QCOMPARE(named<QLineEdit>(e, "cnpjEdit")->displayText(), QStringLiteral("12.345.678/0001-99"));
        QCOMPARE(named<QComboBox>(e, "exerciseCombo")->currentText(), QStringLiteral("2024"));
        QCOMPARE(named<QComboBox>(e, "quarterCombo")->currentText(), QStringLiteral("Quarto"));
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->rowCount(), 1);
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" CNPJ"));
        QCOMPARE(named<QPushButton>(e, "allStoresButton")->text(), QStringLiteral("Mostrar todas as lojas"));
        QCOMPARE(named<QComboBox>(e, "exerciseCombo")->count(), 41);
        QCOMPARE(named<QComboBox>(e, "exerciseCombo")->itemText(40), QStringLiteral("2050"));
        // The window follows its size while the editor fills it.
        w.window->resize(900, 650);
        QTRY_COMPARE(e.geometry(), w.window->centralWidget()->rect());
    }

    // A store without a record starts one under its own CNPJ, which closing
    // stores with accents, quotes and backslashes intact, and from which it
    // derives the period.
    void newRecordForAStoreWithoutOne() {
        Editor w({kUsers}, {});
        EstablishmentEditor& e = w.e();
        QCOMPARE(w.suite.establishment.state(), data::ResultSet::State::Insert);
        QCOMPARE(named<QLineEdit>(e, "cnpjEdit")->displayText(), QStringLiteral("12.345.678/0001-99"));
        Editor::type(named<QLineEdit>(e, "companyNameEdit"), QStringLiteral("Farmácia São João D'Ávila \"1\" C:\\"));
        Editor::type(named<QLineEdit>(e, "stateEdit"), QStringLiteral("sp"));
        QCOMPARE(named<QLineEdit>(e, "stateEdit")->text(), QStringLiteral("SP"));
        w.setRecord(QStringLiteral("2024"), QStringLiteral("Trimestral"), QStringLiteral("Quarto"));
        QTest::keyClick(named<QLineEdit>(e, "companyNameEdit"), Qt::Key_Escape);  // Esc is "Fechar Janela"
        QVERIFY(!e.isVisible());
        QVERIFY(w.sink.messages.isEmpty());
        QCOMPARE(w.establishment(), QStringList{kLoja + QStringLiteral("|Farmácia São João D'Ávila \"1\" C:\\|SP|2024|Trimestral|Quarto")});
        QCOMPARE(w.period(), QStringList{"2024-10-01|2024-12-31|<null>"});
        QVERIFY(!w.workArea.period.isOpen());
        QVERIFY(w.suite.establishment.isOpen());  // the home grid shows it
    }

    void closingDerivesThePeriod_data() {
        QTest::addColumn<QString>("exercise");
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<bool>("withPeriod");
        QTest::addColumn<QString>("periodo");
        QTest::newRow("fourth quarter") << "2024" << "Trimestral" << "Quarto" << true << "2024-10-01|2024-12-31|K";
        QTest::newRow("annual with a quarter") << "2024" << "Anual" << "Segundo" << true << "2024-01-01|2024-12-31|K";
        QTest::newRow("lower-case anual") << "2024" << "anual" << "Segundo" << true << "2024-04-01|2024-06-30|K";
        QTest::newRow("empty quarter keeps the dates") << "2024" << "Trimestral" << "" << true << kAnterior;
        QTest::newRow("empty quarter, no PERIODO row") << "2024" << "Trimestral" << "" << false << "<null>|<null>|<null>";
    }
    void closingDerivesThePeriod() {
        QFETCH(QString, exercise);
        QFETCH(QString, annual);
        QFETCH(QString, quarter);
        QFETCH(bool, withPeriod);
        Editor w({kUsers, kEstablishment}, withPeriod ? kPreviousPeriod : Fill{});
        w.setRecord(exercise, annual, quarter);
        QCOMPARE(named<QComboBox>(w.e(), "formKindCombo")->currentText(), annual);  // typed exactly, not completed from the list
        w.fechar();
        QVERIFY(w.sink.messages.isEmpty());
        QVERIFY(!w.e().isVisible());
        QTEST(w.period().join(u';'), "periodo");
        QCOMPARE(w.establishment().first(), QStringList({kLoja, "Botica Central", "<null>", exercise, annual,
                                                         quarter.isEmpty() ? QStringLiteral("<null>") : quarter})
                                           .join(u'|'));
    }

    // All stores shown, on another store's row: that row is stored, the
    // period left alone.
    void anotherStoresRowKeepsThePeriod() {
        Editor w;
        EstablishmentEditor& e = w.e();
        QTest::mouseClick(named<QPushButton>(e, "allStoresButton"), Qt::LeftButton);
        QCOMPARE(named<QPushButton>(e, "allStoresButton")->text(), QStringLiteral("Mostrar apenas a loja local"));
        QCOMPARE(QApplication::focusWidget(), named<QComboBox>(e, "exerciseCombo"));
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->rowCount(), 2);
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->index(1, 0).data().toString(), QStringLiteral("99.888.777/0001-66"));
        w.selectGridRow(1);
        QCOMPARE(w.suite.establishment.recNo(), 2);
        QCOMPARE(named<QLineEdit>(e, "companyNameEdit")->text(), QStringLiteral("Filial Norte"));
        QCOMPARE(named<QComboBox>(e, "formKindCombo")->currentText(), QStringLiteral("Anual"));
        Editor::type(named<QLineEdit>(e, "companyNameEdit"), QStringLiteral("Filial Norte II"));
        w.fechar();
        QVERIFY(w.sink.messages.isEmpty());
        QCOMPARE(w.period(), QStringList{kAnterior});
        QCOMPARE(w.establishment()[1], kOtherLoja + QStringLiteral("|Filial Norte II|<null>|2023|Anual|Primeiro"));
    }

    // The grid edits the CNPJ in place; moving to another row stores the change.
    void gridEditsInPlace() {
        Editor w;
        EstablishmentEditor& e = w.e();
        QTest::mouseClick(named<QPushButton>(e, "allStoresButton"), Qt::LeftButton);
        w.selectGridRow(1);
        QTableView* grid = named<QTableView>(e, "storesGrid");
        grid->setFocus();
        // Opens the cell of the second row and types over it.
        const auto typeInCell = [grid](const QString& digits) -> QLineEdit* {
            grid->edit(grid->model()->index(1, 0));
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (cell) {
                cell->home(false);
                QTest::keyClicks(cell, digits);
            }
            return cell;
        };
        QLineEdit* cell = typeInCell(QStringLiteral("55444333000122"));
        QVERIFY(cell);
        // Esc in the cell drops the cell's edit, not the editor.
        QTest::keyClick(cell, Qt::Key_Escape);
        QVERIFY(e.isVisible());
        QCOMPARE(w.suite.establishment.asString(u"CGC"), kOtherLoja);
        cell = typeInCell(QStringLiteral("55444333000122"));
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_Return);  // the grid commits once the key is handled
        QTRY_COMPARE(named<QLineEdit>(e, "cnpjEdit")->displayText(), QStringLiteral("55.444.333/0001-22"));
        QCOMPARE(w.suite.establishment.asString(u"CGC"), QStringLiteral("55444333000122"));
        w.selectGridRow(0);
        QCOMPARE(named<QLineEdit>(e, "companyNameEdit")->text(), QStringLiteral("Botica Central"));
        QCOMPARE(w.establishment()[1], QStringLiteral("55444333000122|Filial Norte|<null>|2023|Anual|Primeiro"));
    }

    // A new CNPJ moves the record away from the store: the period stays, and
    // the next "Configurar" starts a new record.
    void changedCnpj() {
        Editor w;
        EstablishmentEditor& e = w.e();
        named<QLineEdit>(e, "cnpjEdit")->setFocus();
        named<QLineEdit>(e, "cnpjEdit")->home(false);
        QTest::keyClicks(named<QLineEdit>(e, "cnpjEdit"), QStringLiteral("11222333000144"));
        QCOMPARE(named<QLineEdit>(e, "cnpjEdit")->displayText(), QStringLiteral("11.222.333/0001-44"));
        w.fechar();
        QCOMPARE(w.period(), QStringList{kAnterior});
        QCOMPARE(w.establishment()[0], QStringLiteral("11222333000144|Botica Central|<null>|2024|Trimestral|Quarto"));
        named<QAction>(w.window, "configureAction")->trigger();
        QCOMPARE(w.suite.establishment.state(), data::ResultSet::State::Insert);
        QCOMPARE(named<QLineEdit>(e, "cnpjEdit")->displayText(), QStringLiteral("12.345.678/0001-99"));
        QCOMPARE(named<QLineEdit>(e, "companyNameEdit")->text(), QString());
    }

    // Closing the result set for the toggle drops what was typed; the caption
    // says the next step and survives "Configurar".
    void toggleLosesATypedChange() {
        Editor w;
        EstablishmentEditor& e = w.e();
        Editor::type(named<QLineEdit>(e, "companyNameEdit"), QStringLiteral("Nome digitado"));
        QTest::mouseClick(named<QPushButton>(e, "allStoresButton"), Qt::LeftButton);
        QCOMPARE(named<QLineEdit>(e, "companyNameEdit")->text(), QStringLiteral("Botica Central"));
        QCOMPARE(w.suite.establishment.state(), data::ResultSet::State::Edit);
        QCOMPARE(w.establishment()[0].section(u'|', 1, 1), QStringLiteral("Botica Central"));

        w.fechar();
        named<QAction>(w.window, "configureAction")->trigger();
        QCOMPARE(named<QPushButton>(e, "allStoresButton")->text(), QStringLiteral("Mostrar apenas a loja local"));
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->rowCount(), 1);
        QTest::mouseClick(named<QPushButton>(e, "allStoresButton"), Qt::LeftButton);
        QCOMPARE(named<QPushButton>(e, "allStoresButton")->text(), QStringLiteral("Mostrar todas as lojas"));
        QCOMPARE(named<QTableView>(e, "storesGrid")->model()->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), named<QComboBox>(e, "exerciseCombo"));
    }

    void enterMovesTheFocus_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("next field") << "companyNameEdit" << "addressEdit";
        QTest::newRow("next line") << "stateEdit" << "cnpjEdit";
        QTest::newRow("Fax to Exercício") << "faxEdit" << "exerciseCombo";
        QTest::newRow("combo to combo") << "exerciseCombo" << "formKindCombo";
        QTest::newRow("Total Folhas to Responsável") << "sheetsEdit" << "pharmacistEdit";
        QTest::newRow("Data back to Razão Social") << "signedOnEdit" << "companyNameEdit";
    }
    void enterMovesTheFocus() {
        QFETCH(QString, from);
        Editor w;
        auto* field = w.e().findChild<QWidget*>(from);
        QVERIFY(field);
        field->setFocus();
        const QString before = field->property("currentText").isValid() ? field->property("currentText").toString()
                                                                         : field->property("text").toString();
        QTest::keyClick(field, Qt::Key_Return);
        QTEST(QApplication::focusWidget()->objectName(), "to");
        const QString after = field->property("currentText").isValid() ? field->property("currentText").toString()
                                                                        : field->property("text").toString();
        QCOMPARE(after, before);
    }

    // An exercise that is not a year, where the period needs one, keeps the
    // editor open with its record as typed; nothing is stored until it is a year.
    void exerciseThatIsNotAYear_data() {
        QTest::addColumn<QString>("exercise");
        QTest::newRow("letters") << "20x4";
        QTest::newRow("empty") << "";
        QTest::newRow("two digits") << "24";
    }
    void exerciseThatIsNotAYear() {
        QFETCH(QString, exercise);
        Editor w;
        EstablishmentEditor& e = w.e();
        const QStringList stored = w.establishment();
        w.setRecord(exercise, QStringLiteral("Trimestral"), QStringLiteral("Terceiro"));
        QTest::keyClick(named<QComboBox>(e, "quarterCombo"), Qt::Key_Escape);
        QCOMPARE(w.sink.texts(), QStringList{"Exercício inválido: informe o ano com quatro dígitos, por exemplo 2024."});
        QCOMPARE(w.sink.messages[0].caption, QStringLiteral("Atenção"));
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), named<QComboBox>(e, "exerciseCombo"));
        QCOMPARE(w.suite.establishment.state(), data::ResultSet::State::Edit);
        QCOMPARE(named<QComboBox>(e, "exerciseCombo")->currentText(), exercise);
        QCOMPARE(named<QComboBox>(e, "quarterCombo")->currentText(), QStringLiteral("Terceiro"));
        QCOMPARE(w.establishment(), stored);
        QVERIFY(!w.workArea.period.isOpen());
        QCOMPARE(w.period(), QStringList{kAnterior});

        Editor::type(named<QComboBox>(e, "exerciseCombo"), QStringLiteral("2025"));
        w.fechar();
        QVERIFY(!e.isVisible());
        QCOMPARE(w.sink.messages.size(), 1);
        QCOMPARE(w.period(), QStringList{"2025-07-01|2025-09-30|K"});
        QCOMPARE(w.establishment()[0], kLoja + QStringLiteral("|Botica Central|<null>|2025|Trimestral|Terceiro"));
    }

    // A record the database does not take is said so; the editor still
    // closes and derives the period from what was typed.
    void recordNotStoredIsReported() {
        Editor w;
        w.setRecord(QStringLiteral("2025"), QStringLiteral("Anual"), QString());
        // Another station changes the row meanwhile: the write no longer finds it as read.
        data::Connection(w.db.params()).execute(QStringLiteral("update DADOSGER set FIRMA = ? where CGC = ?"), {"Outra estação", kLoja});
        w.fechar();
        QCOMPARE(w.sink.messages.size(), 1);
        QCOMPARE(w.sink.messages[0].icon, platform::Icon::Error);
        QVERIFY2(w.sink.messages[0].text.contains(QStringLiteral("não foi encontrado como foi lido")), qPrintable(w.sink.texts()[0]));
        QVERIFY(!w.e().isVisible());
        QCOMPARE(w.establishment()[0], kLoja + QStringLiteral("|Outra estação|<null>|2024|Trimestral|Quarto"));
        QCOMPARE(w.period(), QStringList{"2025-01-01|2025-12-31|K"});
    }

    // "Configurar" while the editor shows reloads the store's row.
    void configurarAgainDropsATypedChange() {
        Editor w;
        Editor::type(named<QLineEdit>(w.e(), "companyNameEdit"), QStringLiteral("Nome digitado"));
        named<QAction>(w.window, "configureAction")->trigger();
        QCOMPARE(named<QLineEdit>(w.e(), "companyNameEdit")->text(), QStringLiteral("Botica Central"));
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(w.e(), "companyNameEdit"));
    }
};

QTEST_MAIN(TstEstablishmentEditor)
#include "tst_establishmenteditor.moc"
