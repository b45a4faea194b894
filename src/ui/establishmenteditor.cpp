/*
 * Builds the panel that edits the DADOSGER rows: a one-column grid of store CNPJs beside three
 * groups of bound fields, above three buttons. The constructor only lays out the widgets. setData
 * must run before configure, toggleAllStores or closeEditor, because it stores the result-set
 * pointers, gives the grid its model and RowSelector, and binds each field through a ColumnBinder.
 * Edits in the grid and in the fields both reach the row through that binder, and a RowSelector
 * move reloads the fields. closeEditor posts the row, then writes the period derived from it into
 * PERIODO.
 */
#include "ui/establishmenteditor.h"

#include "routines/period.h"
#include "routines/establishmentrecord.h"
#include "routines/suitedata.h"
#include "data/resultset.h"
#include "data/tables.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "ui/columnbinding.h"
#include "ui/enterrule.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

namespace quenzo::ui {

namespace {

// toggleAllStores compares the button's current text with kAllStores to choose its step, so these
// must stay exactly the texts set on the button.
const QString kAllStores = QStringLiteral("Mostrar todas as lojas");
const QString kThisStoreOnly = QStringLiteral("Mostrar apenas a loja local");
// The CNPJ's mask: eight, four and two digits, the last two optional.
const QString kCnpjMask = QStringLiteral("99.999.999/9999-00;_");

// Letters typed into the field are turned to upper case at once.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every text is accepted and only rewritten in place, so the validator never blocks typing;
    // the cursor position is left as it was.
    State validate(QString& input, int&) const override {
        input = upperAZ(input);
        return Acceptable;
    }
};

// A grid cell edited through an input mask.
class MaskedDelegate : public QStyledItemDelegate {
public:
    MaskedDelegate(QString mask, QObject* parent) : QStyledItemDelegate(parent), mask_(std::move(mask)) {}
    // A frameless edit that carries the delegate's mask, so a grid cell is typed through the same
    // CNPJ layout as cnpjEdit_.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setInputMask(mask_);
        edit->setFrame(false);
        return edit;
    }
    // The cell's EditRole text goes straight into the masked edit.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    // displayText keeps the mask's literals and blank characters. The model's writer, set in
    // setData, then reads that text through the column's format.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->displayText(), Qt::EditRole);
    }

private:
    QString mask_;
};

// One field of a line: its caption over its control.
template <class Control>
Control* field(QBoxLayout* line, const QString& caption, Control* control, int stretch, int width = 0) {
    // Stacks the caption over the control in a tight column of its own. setBuddy lets the
    // caption's mnemonic focus the control. A width of 0 leaves the size to the stretch factor; a
    // positive width fixes it.
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* text = new QLabel(caption);
    text->setBuddy(control);
    column->addWidget(text);
    column->addWidget(control);
    if (width > 0) control->setFixedWidth(width);
    line->addLayout(column, stretch);
    return control;
}

// Any text may be typed; the list completes what is typed only where the
// letter case matches, so that a text is stored exactly as typed.
QComboBox* combo(const QStringList& items) {
    // NoInsert keeps typed text out of the list, so the list stays the fixed choices while the
    // bound column still gets whatever is typed.
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->addItems(items);
    return box;
}

QGroupBox* group(const QString& title, QBoxLayout* into) {
    // The box gets its own vertical layout. line() later reaches that layout through box->layout()
    // and casts it to QBoxLayout, so only boxes made here may be passed to it.
    auto* box = new QGroupBox(title);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(6, 2, 6, 4);
    lines->setSpacing(3);
    into->addWidget(box);
    return box;
}

QHBoxLayout* line(QGroupBox* box) {
    auto* l = new QHBoxLayout;
    l->setSpacing(6);
    static_cast<QBoxLayout*>(box->layout())->addLayout(l);
    return l;
}

// The store's own row derives the period; another store's row, or none,
// leaves it alone.
bool storeRow(data::ResultSet& establishment, const QString& loja) {
    // Only an open, non-empty set whose current row has CGC equal to loja_ counts. A closed set,
    // an empty one, or another store's row is never the store's row.
    return establishment.isOpen() && !establishment.isEmpty() && establishment.asString(u"CGC") == loja;
}

// The period of the record being edited, as the routines will read it once stored.
routines::ExercisePeriod rowPeriod(data::ResultSet& establishment) {
    // Builds a Row from the current row's values in the order of DADOSGER's column names, then
    // asks EstablishmentRecord for the period. Nothing is written back to the set.
    data::Row row;
    for (const QString& column : data::table(u"DADOSGER").columnNames()) row.push_back(establishment.value(column));
    return routines::EstablishmentRecord(std::move(row)).period();
}

}  // namespace

// The layout leaves contentTop() above the body for the panel's title. The build functions must
// create every control before nameControls, orderKeys and the connects use them.
EstablishmentEditor::EstablishmentEditor(const QString& loja, QWidget* parent)
    : TitledPanel(QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"), parent),
      loja_(loja) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, contentTop() + 4, 6, 6);
    outer->setSpacing(6);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    buildStoresColumn(body);

    auto* groups = new QVBoxLayout;
    groups->setSpacing(4);
    body->addLayout(groups, 1);
    buildEstablishmentGroup(groups);
    buildFormGroup(groups);
    buildPharmacistGroup(groups);
    groups->addStretch(1);
    buildButtons(outer);
    nameControls();
    orderKeys();

    connect(allStoresButton_, &QPushButton::clicked, this, &EstablishmentEditor::toggleAllStores);
    connect(printCoverButton_, &QPushButton::clicked, this, &EstablishmentEditor::printCover);
    connect(closeButton_, &QPushButton::clicked, this, &EstablishmentEditor::closeEditor);
    // "Fechar Janela" is the window's cancel button while the editor shows.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With WindowShortcut, Esc fires anywhere in the window. It clicks the button, so Esc goes
    // through closeEditor and its exercise check.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, closeButton_, &QPushButton::click);
}

void EstablishmentEditor::buildStoresColumn(QBoxLayout* body) {
    auto* stores = new QVBoxLayout;
    stores->setSpacing(1);
    stores->addWidget(new QLabel(QStringLiteral("Unidades (lojas)")));
    // The grid stays empty until setData gives it a model. Any key, a double click or the edit key
    // starts editing a cell, and each cell edits through the CNPJ mask.
    storesGrid_ = new QTableView;
    storesGrid_->setFixedWidth(140);
    storesGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    storesGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    storesGrid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    storesGrid_->verticalHeader()->hide();
    storesGrid_->verticalHeader()->setDefaultSectionSize(19);
    storesGrid_->horizontalHeader()->setStretchLastSection(true);
    storesGrid_->setItemDelegate(new MaskedDelegate(kCnpjMask, storesGrid_));
    stores->addWidget(storesGrid_, 1);
    body->addLayout(stores);
}

void EstablishmentEditor::buildEstablishmentGroup(QBoxLayout* groups) {
    QGroupBox* establishmentBox = group(QStringLiteral(" Identificação do Estabelecimento "), groups);
    QHBoxLayout* l = line(establishmentBox);
    companyNameEdit_ = field(l, QStringLiteral("Razão Social"), new QLineEdit, 1);
    l = line(establishmentBox);
    addressEdit_ = field(l, QStringLiteral("Endereço"), new QLineEdit, 5);
    numberEdit_ = field(l, QStringLiteral("Nº"), new QLineEdit, 0, 56);
    cityEdit_ = field(l, QStringLiteral("Cidade"), new QLineEdit, 3);
    stateEdit_ = field(l, QStringLiteral("UF"), new QLineEdit, 0, 32);
    // Only the UF field is forced to upper case as it is typed.
    stateEdit_->setValidator(new UpperCaseValidator(stateEdit_));
    l = line(establishmentBox);
    cnpjEdit_ = field(l, QStringLiteral("CNPJ"), new QLineEdit, 0, 150);
    authorizationEdit_ = field(l, QStringLiteral("Nº Autorização"), new QLineEdit, 0, 110);
    l->addStretch(1);
    l = line(establishmentBox);
    phoneEdit_ = field(l, QStringLiteral("Telefone"), new QLineEdit, 1);
    faxEdit_ = field(l, QStringLiteral("Fax"), new QLineEdit, 1);
}

void EstablishmentEditor::buildFormGroup(QBoxLayout* groups) {
    QGroupBox* formBox = group(QStringLiteral(" Identificação do Formulário "), groups);
    QHBoxLayout* l = line(formBox);
    QStringList years;
    // Offers the years 2010 to 2050. Because the combo is editable, any other year can still be
    // typed, and exerciseValid checks it on close.
    for (int year = 2010; year <= 2050; ++year) years << QString::number(year);
    exerciseCombo_ = field(l, QStringLiteral("Exercício"), combo(years), 0, 72);
    formKindCombo_ = field(l, QStringLiteral("Anual/Trimestral"), combo({QStringLiteral("Trimestral"), QStringLiteral("Anual")}), 0, 110);
    quarterCombo_ = field(l, QStringLiteral("Trimestre"),
                            combo({QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"), QStringLiteral("Quarto")}),
                            0, 100);
    ordinanceEdit_ = field(l, QStringLiteral("Nº Portaria"), new QLineEdit, 1);
    sheetsEdit_ = field(l, QStringLiteral("Total Folhas"), new QLineEdit, 0, 72);
}

void EstablishmentEditor::buildPharmacistGroup(QBoxLayout* groups) {
    QGroupBox* pharmacistBox = group(QStringLiteral(" Identificação do Responsável pela Informação "), groups);
    QHBoxLayout* l = line(pharmacistBox);
    pharmacistEdit_ = field(l, QStringLiteral("Responsável"), new QLineEdit, 3);
    crfEdit_ = field(l, QStringLiteral("CRF / CRQ"), new QLineEdit, 1);
    regionEdit_ = field(l, QStringLiteral("Região"), new QLineEdit, 1);
    signedOnEdit_ = field(l, QStringLiteral("Data"), new QLineEdit, 0, 72);
}

void EstablishmentEditor::buildButtons(QBoxLayout* outer) {
    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    allStoresButton_ = button(kAllStores, QStyle::SP_FileDialogListView, this);
    printCoverButton_ = button(QStringLiteral("Imprimir Formulário de Identificação - Capa"), QStyle::SP_FileIcon, this);
    closeButton_ = button(QStringLiteral("Fechar Janela"), QStyle::SP_DialogCloseButton, this);
    for (QPushButton* b : {allStoresButton_, printCoverButton_, closeButton_}) {
        b->setMinimumHeight(28);
        buttons->addWidget(b);
    }
}

void EstablishmentEditor::nameControls() {
    // Each control's object name is its member's name without the underscore.
    const QList<std::pair<QWidget*, const char*>> names = {
        {storesGrid_, "storesGrid"}, {companyNameEdit_, "companyNameEdit"}, {addressEdit_, "addressEdit"},
        {numberEdit_, "numberEdit"}, {cityEdit_, "cityEdit"}, {stateEdit_, "stateEdit"}, {cnpjEdit_, "cnpjEdit"},
        {authorizationEdit_, "authorizationEdit"}, {phoneEdit_, "phoneEdit"}, {faxEdit_, "faxEdit"},
        {exerciseCombo_, "exerciseCombo"}, {formKindCombo_, "formKindCombo"}, {quarterCombo_, "quarterCombo"},
        {ordinanceEdit_, "ordinanceEdit"}, {sheetsEdit_, "sheetsEdit"}, {pharmacistEdit_, "pharmacistEdit"},
        {crfEdit_, "crfEdit"}, {regionEdit_, "regionEdit"}, {signedOnEdit_, "signedOnEdit"},
        {allStoresButton_, "allStoresButton"}, {printCoverButton_, "printCoverButton"}, {closeButton_, "closeButton"}};
    for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));
}

// Tab runs through the fields group by group, then the buttons, and ends on the grid.
void EstablishmentEditor::orderKeys() {
    const QList<QWidget*> order = {companyNameEdit_, addressEdit_, numberEdit_, cityEdit_, stateEdit_, cnpjEdit_,
                                   authorizationEdit_, phoneEdit_, faxEdit_, exerciseCombo_, formKindCombo_, quarterCombo_,
                                   ordinanceEdit_, sheetsEdit_, pharmacistEdit_, crfEdit_, regionEdit_, signedOnEdit_,
                                   allStoresButton_, printCoverButton_, closeButton_, storesGrid_};
    // Chains neighbouring pairs: setTabOrder(a, b) then setTabOrder(b, c) gives a → b → c.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // Enter moves on as Tab would, but for three fixed jumps that make a
    // cycle through the groups.
    for (qsizetype i = 0; i < order.indexOf(signedOnEdit_) + 1; ++i) {
        QWidget* f = order[i];
        // The cast gives the conditional chain one common QWidget* type across its QComboBox and
        // QLineEdit branches.
        QWidget* jump = f == faxEdit_ ? static_cast<QWidget*>(exerciseCombo_)
                        : f == sheetsEdit_ ? pharmacistEdit_
                        : f == signedOnEdit_ ? companyNameEdit_
                                          : nullptr;
        installEnterRule(f, jump);
    }

}

// configure, toggleAllStores and closeEditor dereference suite_, establishment_ and period_
// without checking them, so this must run before any of them.
void EstablishmentEditor::setData(routines::SuiteData& suite, routines::WorkAreaData& workArea) {
    suite_ = &suite;
    data::ResultSet& establishment = suite.establishment;
    establishment_ = &establishment;
    period_ = &workArea.period;

    const ColumnFormat cnpj = ColumnFormat::digits(kCnpjMask);
    // A single grid column, CGC captioned " CNPJ", shown and read with the same digits format that
    // cnpjEdit_ uses.
    gridModel_ = new ResultSetModel(establishment, {{QStringLiteral("CGC"), QStringLiteral(" CNPJ"), cnpj}}, this);
    // A grid edit first makes its row current, so the binder writes into that row. Text the format
    // cannot read becomes NULL. An unchanged value is not set, so just leaving a cell does not put
    // the row into edit.
    gridModel_->setWriter([this](int row, const ResultSetModel::Column& column, const QString& text) {
        rowSelector_->moveTo(row);
        const data::Value value = column.format.read(text).value_or(data::Value());
        if (establishment_->value(column.field) != value) binder_->setColumn(column.field, value);
        return true;
    });
    storesGrid_->setModel(gridModel_);
    // rowSelector_ is created after the writer is installed. The writer uses it only when a cell
    // is committed, and by then it exists.
    rowSelector_ = new RowSelector(storesGrid_, establishment);

    binder_ = new ColumnBinder(establishment, this);
    const QList<std::pair<QLineEdit*, const char*>> edits = {
        {companyNameEdit_, "FIRMA"},           {addressEdit_, "ENDERECO"},    {numberEdit_, "NUMERO"},
        {cityEdit_, "CIDADE"},         {stateEdit_, "ESTADO"},            {authorizationEdit_, "NAUTORIZACAO"},
        {phoneEdit_, "TELEFONE"},     {faxEdit_, "FAX"},              {ordinanceEdit_, "PORTARIABSPO"},
        {sheetsEdit_, "QDEFOLHASBSPO"},  {pharmacistEdit_, "FARMACEUTICO"}, {crfEdit_, "CRF_Q"},
        {regionEdit_, "REGIAO"},         {signedOnEdit_, "DATABSPO"}};
    // Format comes from each column's type here; only CGC below is given its own.
    for (const auto& [edit, column] : edits) binder_->bind(edit, QString::fromLatin1(column));
    // CGC holds only digits and is shown through the CNPJ mask, as in the grid.
    binder_->bind(cnpjEdit_, QStringLiteral("CGC"), cnpj);
    binder_->bind(exerciseCombo_, QStringLiteral("EXERCICIO"));
    binder_->bind(formKindCombo_, QStringLiteral("ANUALTRIMESTRAL"));
    binder_->bind(quarterCombo_, QStringLiteral("TRIMESTRE"));
    // Each write from a field repaints the grid, so a CNPJ typed in cnpjEdit_ shows in its row at
    // once.
    connect(binder_, &ColumnBinder::columnWritten, storesGrid_->viewport(), qOverload<>(&QWidget::update));
    // The result set does not announce a move of its current row, so a grid selection move reloads
    // the fields explicitly.
    connect(rowSelector_, &RowSelector::moved, binder_, &ColumnBinder::reload);
}

void EstablishmentEditor::editStoreOrInsert() {
    suite_->openStoreRecord();
    // Only the current row's CGC is compared with loja_. If it matches, that row goes into edit;
    // an empty set or another store's row gets a new row appended.
    if (!establishment_->isEmpty() && establishment_->asString(u"CGC") == loja_) establishment_->edit();
    else establishment_->append();
}

void EstablishmentEditor::configure() {
    editStoreOrInsert();
    companyNameEdit_->setFocus(Qt::OtherFocusReason);
}

void EstablishmentEditor::toggleAllStores() {
    // With the caption kAllStores, every record is opened and the caption becomes kThisStoreOnly.
    // With the other caption, the store's own row is opened again and the caption flips back.
    if (allStoresButton_->text() == kAllStores) {
        suite_->openEveryRecord();  // a change not yet posted is dropped
        allStoresButton_->setText(kThisStoreOnly);
        // With every record open, an empty set gets a new row inserted; otherwise the current row
        // goes into edit, whichever store it belongs to.
        if (establishment_->isEmpty()) establishment_->insert();
        else establishment_->edit();
    } else {
        editStoreOrInsert();
        allStoresButton_->setText(kAllStores);
    }
    exerciseCombo_->setFocus(Qt::OtherFocusReason);
}

// Checked before anything is hidden or stored: a period that cannot be
// derived would leave the record stored and PERIODO open and unwritten.
bool EstablishmentEditor::exerciseValid() {
    // Passes unless the current row is the store's own and its derived period flags invalidYear.
    // Another store's row is never checked.
    if (!storeRow(*establishment_, loja_) || !rowPeriod(*establishment_).invalidYear) return true;
    platform::showMessage(QStringLiteral("Exercício inválido: informe o ano com quatro dígitos, por exemplo 2024."),
                          QStringLiteral("Atenção"), platform::Icon::Warning);
    exerciseCombo_->setFocus(Qt::OtherFocusReason);
    return false;
}

void EstablishmentEditor::closeEditor() {
    // Checked before hide(), so a refused year leaves the editor visible with the focus on
    // Exercício.
    if (!exerciseValid()) return;
    hide();
    try {
        establishment_->post();
    } catch (const Error& e) {
        // The editor still closes and the period is still derived, but a
        // record the database did not take is said so, not passed over.
        platform::showMessage(e.message(), {}, platform::Icon::Error);
    }
    // PERIODO is opened, posted and closed on every close. When the row is not the store's own or
    // its period is undefined, DATAINICIAL and DATAFINAL are simply not set.
    routines::openPeriod(*period_);
    if (storeRow(*establishment_, loja_)) {
        // The period is derived from the current row's values, the same ones post just tried to
        // store.
        const routines::ExercisePeriod period = rowPeriod(*establishment_);
        if (period.defined) {
            period_->setValue(u"DATAINICIAL", period.start);
            period_->setValue(u"DATAFINAL", period.end);
        }
    }
    period_->post();
    period_->close();
}

void EstablishmentEditor::focusField(const QString& column) {
    // binder_ is null before setData, and a column that no control is bound to gives nullptr;
    // either way the focus does not move.
    if (QWidget* control = binder_ ? binder_->control(column) : nullptr) control->setFocus(Qt::OtherFocusReason);
}

void EstablishmentEditor::showEvent(QShowEvent* event) {
    TitledPanel::showEvent(event);
    // The row may have moved while the editor was hidden.
    if (binder_) binder_->reload();
}

}  // namespace quenzo::ui
