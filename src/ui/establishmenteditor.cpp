#include "ui/establishmenteditor.h"

#include "routines/period.h"
#include "data/datamodules.h"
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

const QString kTodasAsLojas = QStringLiteral("Mostrar todas as lojas");
const QString kApenasLocal = QStringLiteral("Mostrar apenas a loja local");
// The CNPJ's mask: eight, four and two digits, the last two optional.
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-00;_");

// Letters typed into the field are turned to upper case at once.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = upperAZ(input);
        return Acceptable;
    }
};

// A grid cell edited through an input mask.
class MaskedDelegate : public QStyledItemDelegate {
public:
    MaskedDelegate(QString mask, QObject* parent) : QStyledItemDelegate(parent), mask_(std::move(mask)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setInputMask(mask_);
        edit->setFrame(false);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QLineEdit*>(editor)->displayText(), Qt::EditRole);
    }

private:
    QString mask_;
};

// One field of a line: its caption over its control.
template <class Control>
Control* field(QBoxLayout* line, const QString& caption, Control* control, int stretch, int width = 0) {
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
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->addItems(items);
    return box;
}

QGroupBox* group(const QString& title, QBoxLayout* into) {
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
bool linhaDaLoja(data::ResultSet& establishment, const QString& loja) {
    return establishment.isOpen() && !establishment.isEmpty() && establishment.asString(u"CGC") == loja;
}

routines::ExercisePeriod periodoDaLinha(data::ResultSet& establishment) {
    return routines::exercisePeriod(establishment.asString(u"ANUALTRIMESTRAL"), establishment.asString(u"TRIMESTRE"),
                                       establishment.asString(u"EXERCICIO"));
}

}  // namespace

EstablishmentEditor::EstablishmentEditor(const QString& loja, QWidget* parent)
    : TitledPanel(QStringLiteral("QUENZO - Balanço de Medicamentos Psicoativos e Outros Sujeitos a Controle Especial"), parent),
      loja_(loja) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, contentTop() + 4, 6, 6);
    outer->setSpacing(6);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* stores = new QVBoxLayout;
    stores->setSpacing(1);
    stores->addWidget(new QLabel(QStringLiteral("Unidades (lojas)")));
    DBGrid1 = new QTableView;
    DBGrid1->setFixedWidth(140);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(19);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setItemDelegate(new MaskedDelegate(kMascaraCnpj, DBGrid1));
    stores->addWidget(DBGrid1, 1);
    body->addLayout(stores);

    auto* groups = new QVBoxLayout;
    groups->setSpacing(4);
    body->addLayout(groups, 1);

    QGroupBox* estabelecimento = group(QStringLiteral(" Identificação do Estabelecimento "), groups);
    QHBoxLayout* l = line(estabelecimento);
    DBEditFirma = field(l, QStringLiteral("Razão Social"), new QLineEdit, 1);
    l = line(estabelecimento);
    DBEditEndereco = field(l, QStringLiteral("Endereço"), new QLineEdit, 5);
    DBEditNumero = field(l, QStringLiteral("Nº"), new QLineEdit, 0, 56);
    DBEditCidade = field(l, QStringLiteral("Cidade"), new QLineEdit, 3);
    DBEditUF = field(l, QStringLiteral("UF"), new QLineEdit, 0, 32);
    DBEditUF->setValidator(new UpperCaseValidator(DBEditUF));
    l = line(estabelecimento);
    DBEditCNPJ = field(l, QStringLiteral("CNPJ"), new QLineEdit, 0, 150);
    DBEditAutorizacao = field(l, QStringLiteral("Nº Autorização"), new QLineEdit, 0, 110);
    l->addStretch(1);
    l = line(estabelecimento);
    DBEditTelefone = field(l, QStringLiteral("Telefone"), new QLineEdit, 1);
    DBEditFax = field(l, QStringLiteral("Fax"), new QLineEdit, 1);

    QGroupBox* formulario = group(QStringLiteral(" Identificação do Formulário "), groups);
    l = line(formulario);
    QStringList years;
    for (int year = 2010; year <= 2050; ++year) years << QString::number(year);
    dbcbb1 = field(l, QStringLiteral("Exercício"), combo(years), 0, 72);
    dbcbb2 = field(l, QStringLiteral("Anual/Trimestral"), combo({QStringLiteral("Trimestral"), QStringLiteral("Anual")}), 0, 110);
    dbcbb3 = field(l, QStringLiteral("Trimestre"),
                   combo({QStringLiteral("Primeiro"), QStringLiteral("Segundo"), QStringLiteral("Terceiro"), QStringLiteral("Quarto")}),
                   0, 100);
    DBEditPortaria = field(l, QStringLiteral("Nº Portaria"), new QLineEdit, 1);
    DBEditFolhas = field(l, QStringLiteral("Total Folhas"), new QLineEdit, 0, 72);

    QGroupBox* responsavel = group(QStringLiteral(" Identificação do Responsável pela Informação "), groups);
    l = line(responsavel);
    DBEditResponsavel = field(l, QStringLiteral("Responsável"), new QLineEdit, 3);
    DBEditCRF = field(l, QStringLiteral("CRF / CRQ"), new QLineEdit, 1);
    DBEditRegiao = field(l, QStringLiteral("Região"), new QLineEdit, 1);
    DBEditData = field(l, QStringLiteral("Data"), new QLineEdit, 0, 72);
    groups->addStretch(1);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    BotTodasLojas = button(kTodasAsLojas, QStyle::SP_FileDialogListView, this);
    BotImprimirCapa = button(QStringLiteral("Imprimir Formulário de Identificação - Capa"), QStyle::SP_FileIcon, this);
    BotFecharJanela = button(QStringLiteral("Fechar Janela"), QStyle::SP_DialogCloseButton, this);
    for (QPushButton* b : {BotTodasLojas, BotImprimirCapa, BotFecharJanela}) {
        b->setMinimumHeight(28);
        buttons->addWidget(b);
    }

    const QList<std::pair<QWidget*, const char*>> names = {
        {DBGrid1, "DBGrid1"},           {DBEditFirma, "DBEditFirma"},   {DBEditEndereco, "DBEditEndereco"},
        {DBEditNumero, "DBEditNumero"}, {DBEditCidade, "DBEditCidade"}, {DBEditUF, "DBEditUF"},
        {DBEditCNPJ, "DBEditCNPJ"},     {DBEditAutorizacao, "DBEditAutorizacao"}, {DBEditTelefone, "DBEditTelefone"},
        {DBEditFax, "DBEditFax"},       {dbcbb1, "dbcbb1"},             {dbcbb2, "dbcbb2"},
        {dbcbb3, "dbcbb3"},             {DBEditPortaria, "DBEditPortaria"}, {DBEditFolhas, "DBEditFolhas"},
        {DBEditResponsavel, "DBEditResponsavel"}, {DBEditCRF, "DBEditCRF"}, {DBEditRegiao, "DBEditRegiao"},
        {DBEditData, "DBEditData"},     {BotTodasLojas, "BotTodasLojas"}, {BotImprimirCapa, "BotImprimirCapa"},
        {BotFecharJanela, "BotFecharJanela"}};
    for (const auto& [control, name] : names) control->setObjectName(QString::fromLatin1(name));

    const QList<QWidget*> order = {DBEditFirma, DBEditEndereco, DBEditNumero, DBEditCidade, DBEditUF, DBEditCNPJ,
                                   DBEditAutorizacao, DBEditTelefone, DBEditFax, dbcbb1, dbcbb2, dbcbb3,
                                   DBEditPortaria, DBEditFolhas, DBEditResponsavel, DBEditCRF, DBEditRegiao, DBEditData,
                                   BotTodasLojas, BotImprimirCapa, BotFecharJanela, DBGrid1};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // Enter moves on as Tab would, but for three fixed jumps that make a
    // cycle through the groups.
    for (qsizetype i = 0; i < order.indexOf(DBEditData) + 1; ++i) {
        QWidget* f = order[i];
        QWidget* jump = f == DBEditFax ? static_cast<QWidget*>(dbcbb1)
                        : f == DBEditFolhas ? DBEditResponsavel
                        : f == DBEditData ? DBEditFirma
                                          : nullptr;
        installEnterRule(f, jump);
    }

    connect(BotTodasLojas, &QPushButton::clicked, this, &EstablishmentEditor::BotTodasLojasClick);
    connect(BotImprimirCapa, &QPushButton::clicked, this, &EstablishmentEditor::printCover);
    connect(BotFecharJanela, &QPushButton::clicked, this, &EstablishmentEditor::BotFecharJanelaClick);
    // "Fechar Janela" is the window's cancel button while the editor shows.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, BotFecharJanela, &QPushButton::click);
}

void EstablishmentEditor::setResultSets(data::ResultSet& establishment, data::ResultSet& period) {
    dadosGer_ = &establishment;
    period_ = &period;

    const ColumnFormat cnpj = ColumnFormat::digits(kMascaraCnpj);
    grade_ = new ResultSetModel(establishment, {{QStringLiteral("CGC"), QStringLiteral(" CNPJ"), cnpj}}, this);
    grade_->setWriter([this](int row, const ResultSetModel::Column& column, const QString& text) {
        linhas_->moveTo(row);
        const data::Value value = column.format.read(text).value_or(data::Value());
        if (dadosGer_->value(column.field) != value) binder_->setColumn(column.field, value);
        return true;
    });
    DBGrid1->setModel(grade_);
    linhas_ = new RowSelector(DBGrid1, establishment);

    binder_ = new ColumnBinder(establishment, this);
    const QList<std::pair<QLineEdit*, const char*>> edits = {
        {DBEditFirma, "FIRMA"},           {DBEditEndereco, "ENDERECO"},    {DBEditNumero, "NUMERO"},
        {DBEditCidade, "CIDADE"},         {DBEditUF, "ESTADO"},            {DBEditAutorizacao, "NAUTORIZACAO"},
        {DBEditTelefone, "TELEFONE"},     {DBEditFax, "FAX"},              {DBEditPortaria, "PORTARIABSPO"},
        {DBEditFolhas, "QDEFOLHASBSPO"},  {DBEditResponsavel, "FARMACEUTICO"}, {DBEditCRF, "CRF_Q"},
        {DBEditRegiao, "REGIAO"},         {DBEditData, "DATABSPO"}};
    for (const auto& [edit, column] : edits) binder_->bind(edit, QString::fromLatin1(column));
    binder_->bind(DBEditCNPJ, QStringLiteral("CGC"), cnpj);
    binder_->bind(dbcbb1, QStringLiteral("EXERCICIO"));
    binder_->bind(dbcbb2, QStringLiteral("ANUALTRIMESTRAL"));
    binder_->bind(dbcbb3, QStringLiteral("TRIMESTRE"));
    connect(binder_, &ColumnBinder::columnWritten, DBGrid1->viewport(), qOverload<>(&QWidget::update));
    connect(linhas_, &RowSelector::moved, binder_, &ColumnBinder::reload);
}

void EstablishmentEditor::editarLojaOuIncluir() {
    data::openEstablishmentRecord(*dadosGer_, loja_);
    if (!dadosGer_->isEmpty() && dadosGer_->asString(u"CGC") == loja_) dadosGer_->edit();
    else dadosGer_->append();
}

void EstablishmentEditor::configurar() {
    editarLojaOuIncluir();
    DBEditFirma->setFocus(Qt::OtherFocusReason);
}

void EstablishmentEditor::BotTodasLojasClick() {
    if (BotTodasLojas->text() == kTodasAsLojas) {
        dadosGer_->close();  // a change not yet posted is dropped
        dadosGer_->setCommandText(QStringLiteral("Select ") + data::table(u"DADOSGER").columnList() + QStringLiteral(" from DADOSGER"));
        dadosGer_->open();
        BotTodasLojas->setText(kApenasLocal);
        if (dadosGer_->isEmpty()) dadosGer_->insert();
        else dadosGer_->edit();
    } else {
        editarLojaOuIncluir();
        BotTodasLojas->setText(kTodasAsLojas);
    }
    dbcbb1->setFocus(Qt::OtherFocusReason);
}

// Checked before anything is hidden or stored: a period that cannot be
// derived would leave the record stored and PERIODO open and unwritten.
bool EstablishmentEditor::exercicioValido() {
    if (!linhaDaLoja(*dadosGer_, loja_) || !periodoDaLinha(*dadosGer_).invalidYear) return true;
    platform::showMessage(QStringLiteral("Exercício inválido: informe o ano com quatro dígitos, por exemplo 2024."),
                          QStringLiteral("Atenção"), platform::Icon::Warning);
    dbcbb1->setFocus(Qt::OtherFocusReason);
    return false;
}

void EstablishmentEditor::BotFecharJanelaClick() {
    if (!exercicioValido()) return;
    hide();
    try {
        dadosGer_->post();
    } catch (const Error& e) {
        // The editor still closes and the period is still derived, but a
        // record the database did not take is said so, not passed over.
        platform::showMessage(e.message(), {}, platform::Icon::Error);
    }
    routines::openPeriod(*period_);
    if (linhaDaLoja(*dadosGer_, loja_)) {
        const routines::ExercisePeriod period = periodoDaLinha(*dadosGer_);
        if (period.defined) {
            period_->setValue(u"DATAINICIAL", period.start);
            period_->setValue(u"DATAFINAL", period.end);
        }
    }
    period_->post();
    period_->close();
}

void EstablishmentEditor::focusField(const QString& column) {
    if (QWidget* control = binder_ ? binder_->control(column) : nullptr) control->setFocus(Qt::OtherFocusReason);
}

void EstablishmentEditor::showEvent(QShowEvent* event) {
    TitledPanel::showEvent(event);
    // The row may have moved while the editor was hidden.
    if (binder_) binder_->reload();
}

}  // namespace quenzo::ui
