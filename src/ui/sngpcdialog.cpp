#include "ui/sngpcdialog.h"

#include "sngpc/identifiers.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quenzo::ui {

namespace {

QString dayText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// "3 arquivos a enviar: de 05/01/2026 a 25/01/2026", or why there is none.
QString dueText(const std::vector<sngpc::Window>& due, const QDate& inventoryDate) {
    if (!inventoryDate.isValid())
        return QStringLiteral("A loja ainda não tem inventário gerado: gere o inventário antes dos arquivos de movimentação.");
    if (due.empty()) return QStringLiteral("Nenhum arquivo pendente: o último enviado já chega a ontem.");
    return QStringLiteral("%1 arquivo(s) a enviar: de %2 a %3.").arg(due.size()).arg(dayText(due.front().start), dayText(due.back().end));
}

QString title(SngpcDialog::Kind kind) {
    switch (kind) {
    case SngpcDialog::Kind::Movements: return QStringLiteral("SNGPC - Gerar arquivos de movimentação");
    case SngpcDialog::Kind::Inventory: return QStringLiteral("SNGPC - Gerar inventário");
    case SngpcDialog::Kind::Reconciliation: return QStringLiteral("SNGPC - Conciliação com o BSPO");
    }
    return {};
}

}  // namespace

SngpcDialog::SngpcDialog(Kind kind, const sngpc::Outlook& outlook, const QString& folder, QWidget* parent, const QDate& today)
    : QDialog(parent), kind_(kind), askCpf_(outlook.state.cpf.isEmpty() && kind != Kind::Reconciliation) {
    setWindowTitle(title(kind));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    addDays(layout, form, outlook, today.addDays(-1));
    addFolderAndCpf(form, folder);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setStyleSheet(QStringLiteral("color: #800000"));
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(kind == Kind::Reconciliation ? QStringLiteral("Conciliar") : QStringLiteral("Gerar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SngpcDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SngpcDialog::reject);
    layout->addWidget(buttons);
}

void SngpcDialog::addDays(QVBoxLayout* layout, QFormLayout* form, const sngpc::Outlook& outlook, const QDate& yesterday) {
    const std::vector<sngpc::Window>& due = outlook.due;
    if (kind_ == Kind::Movements) {
        auto* dueLabel = new QLabel(dueText(due, outlook.state.inventoryDate));
        dueLabel->setObjectName(QStringLiteral("dueLabel"));
        dueLabel->setWordWrap(true);
        layout->insertWidget(0, dueLabel);
        dueButton_ = new QRadioButton(QStringLiteral("Os arquivos pendentes"));
        datesButton_ = new QRadioButton(QStringLiteral("Os dias de"));
        dueButton_->setObjectName(QStringLiteral("dueButton"));
        datesButton_->setObjectName(QStringLiteral("datesButton"));
        (due.empty() ? datesButton_ : dueButton_)->setChecked(true);
        dueButton_->setEnabled(!due.empty());
        form->addRow(dueButton_);
        fromEdit_ = dateEdit(due.empty() ? yesterday.addDays(-6) : due.front().start);
        toEdit_ = dateEdit(due.empty() ? yesterday : due.back().end);
        auto* days = new QHBoxLayout;
        days->addWidget(fromEdit_);
        days->addWidget(new QLabel(QStringLiteral("até")));
        days->addWidget(toEdit_);
        form->addRow(datesButton_, days);
    } else if (kind_ == Kind::Inventory) {
        fromEdit_ = dateEdit(yesterday);
        form->addRow(QStringLiteral("Estoque ao fim do dia"), fromEdit_);
    } else {
        fromEdit_ = dateEdit(outlook.balanced ? outlook.balanced->first : yesterday.addDays(-6));
        toEdit_ = dateEdit(outlook.balanced ? outlook.balanced->second : yesterday);
        form->addRow(QStringLiteral("De"), fromEdit_);
        form->addRow(QStringLiteral("Até"), toEdit_);
    }
    if (fromEdit_) fromEdit_->setObjectName(QStringLiteral("fromEdit"));
    if (toEdit_) toEdit_->setObjectName(QStringLiteral("toEdit"));
}

void SngpcDialog::addFolderAndCpf(QFormLayout* form, const QString& folder) {
    if (kind_ != Kind::Reconciliation) {
        folderEdit_ = new QLineEdit(folder);
        folderEdit_->setObjectName(QStringLiteral("folderEdit"));
        auto* browseButton = new QPushButton(QStringLiteral("Procurar..."));
        connect(browseButton, &QPushButton::clicked, this, &SngpcDialog::browse);
        auto* where = new QHBoxLayout;
        where->addWidget(folderEdit_, 1);
        where->addWidget(browseButton);
        form->addRow(QStringLiteral("Pasta dos arquivos"), where);
    }
    if (askCpf_) {
        cpfEdit_ = new QLineEdit;
        cpfEdit_->setObjectName(QStringLiteral("cpfEdit"));
        cpfEdit_->setInputMask(QStringLiteral("000.000.000-00;_"));
        form->addRow(QStringLiteral("CPF do farmacêutico que transmite"), cpfEdit_);
    }
}

QDateEdit* SngpcDialog::dateEdit(const QDate& date) {
    auto* edit = new QDateEdit(date);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

void SngpcDialog::browse() {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta dos arquivos do SNGPC"), folder());
    if (!chosen.isEmpty()) folderEdit_->setText(QDir::toNativeSeparators(chosen));
}

std::optional<std::pair<QDate, QDate>> SngpcDialog::period() const {
    if (!toEdit_ || (dueButton_ && dueButton_->isChecked())) return std::nullopt;
    return std::pair{fromEdit_->date(), toEdit_->date()};
}

QDate SngpcDialog::date() const { return fromEdit_->date(); }
QString SngpcDialog::folder() const { return folderEdit_ ? folderEdit_->text().trimmed() : QString(); }
QString SngpcDialog::cpf() const {
    return cpfEdit_ ? cpfEdit_->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))) : QString();
}

// Refuses what the routine would refuse anyway, while the person can still
// mend it here.
void SngpcDialog::accept() {
    QString problem;
    if (const auto days = period(); days && days->second < days->first)
        problem = QStringLiteral("A data final é anterior à inicial.");
    else if (folderEdit_ && !QFileInfo(folder()).isDir())
        problem = QStringLiteral("A pasta %1 não existe.").arg(folder());
    else if (askCpf_ && !sngpc::validCpf(cpf()))
        problem = QStringLiteral("Informe um CPF válido: os dígitos verificadores não conferem.");
    if (problem.isEmpty()) return QDialog::accept();
    problem_->setText(problem);
    problem_->show();
}

}  // namespace quenzo::ui
