#pragma once

#include "ui/widgets.h"

class QLineEdit;
class QPushButton;

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::ui {

class ColumnBinder;

// The period of the balance run: the start and end dates of PERIODO's row,
// typed "dd/mm/yy". Armed by the routine behind the balance entry; "Calcular
// Balanço" stores the period and hands over to the run, "Cancelar" drops the
// typed dates.
class PeriodPanel : public TitledPanel {
    Q_OBJECT
public:
    explicit PeriodPanel(QWidget* parent);

    void setPeriod(data::ResultSet& period);

    // Arms the panel for the balance run, places and shows it, opens the
    // period for editing (a new row when PERIODO has none) and puts the
    // focus on the start date.
    void arm();
    // "Calcular Balanço" stores the period and hands over to the balance
    // run only once the panel has been armed for it.
    bool armedForBalance() const { return armedForBalance_; }

signals:
    // The period is stored and closed: the balance run may start.
    void periodStored();

private:
    void calculate();
    void cancelTyping();
    void storeAndHandOver();
    bool periodReadable();

    // Each with its object name, the member's name without the underscore.
    QLineEdit* startDateEdit_;
    QLineEdit* endDateEdit_;
    QPushButton* calculateButton_;
    QPushButton* cancelButton_;
    data::ResultSet* period_ = nullptr;
    ColumnBinder* binder_ = nullptr;
    bool armedForBalance_ = false;
};

}  // namespace quenzo::ui
