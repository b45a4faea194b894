#pragma once

#include "sngpc/sngpcroutines.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QDateEdit;
class QFormLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quenzo::ui {

// What an SNGPC routine asks before it runs: the days, the folder the files
// go to and, while the store has none remembered, the pharmacist's CPF.
class SngpcDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Movements, Inventory, Reconciliation };

    // The days offered: the windows still due for the movements, the
    // balance's period for the reconciliation, the day before `today` for
    // the inventory. The CPF is asked while the store has none remembered.
    SngpcDialog(Kind kind, const sngpc::Outlook& outlook, const QString& folder, QWidget* parent,
                const QDate& today = QDate::currentDate());

    // The days typed; none for the movement windows still due.
    std::optional<std::pair<QDate, QDate>> period() const;
    QDate date() const;
    QString folder() const;
    QString cpf() const;

    void accept() override;

private:
    // The days the routine asks, offered from what the store remembers.
    void addDays(QVBoxLayout* layout, QFormLayout* form, const sngpc::Outlook& outlook, const QDate& yesterday);
    void addFolderAndCpf(QFormLayout* form, const QString& folder);
    QDateEdit* dateEdit(const QDate& date);
    void browse();

    Kind kind_;
    bool askCpf_;
    QRadioButton* dueButton_ = nullptr;
    QRadioButton* datesButton_ = nullptr;
    QDateEdit* fromEdit_ = nullptr;
    QDateEdit* toEdit_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QLineEdit* cpfEdit_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace quenzo::ui
