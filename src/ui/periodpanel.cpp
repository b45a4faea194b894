#include "ui/periodpanel.h"

#include "data/resultset.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "routines/period.h"
#include "ui/columnbinding.h"
#include "ui/enterrule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quenzo::ui {

PeriodPanel::PeriodPanel(QWidget* parent) : TitledPanel(QStringLiteral("Informe o Período"), parent) {
    const int top = contentTop();
    label(QStringLiteral("Data Inicial"), this, QRect(40, top + 16, 100, 20));
    label(QStringLiteral("Data Final"), this, QRect(180, top + 16, 100, 20));
    startDateEdit_ = lineEdit(this, QRect(40, top + 38, 100, 22));
    endDateEdit_ = lineEdit(this, QRect(180, top + 38, 100, 22));
    calculateButton_ =
        button(QStringLiteral("Calcular Balanço"), QStyle::SP_DialogApplyButton, this, QRect(30, top + 84, 130, 28));
    cancelButton_ =
        button(QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton, this, QRect(170, top + 84, 130, 28));
    startDateEdit_->setObjectName(QStringLiteral("startDateEdit"));
    endDateEdit_->setObjectName(QStringLiteral("endDateEdit"));
    calculateButton_->setObjectName(QStringLiteral("calculateButton"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    for (QLineEdit* date : {startDateEdit_, endDateEdit_}) installEnterRule(date);
    setTabOrder(startDateEdit_, endDateEdit_);
    setTabOrder(endDateEdit_, calculateButton_);
    setTabOrder(calculateButton_, cancelButton_);
    connect(calculateButton_, &QPushButton::clicked, this, &PeriodPanel::calculate);
    connect(cancelButton_, &QPushButton::clicked, this, &PeriodPanel::cancelTyping);
}

void PeriodPanel::setPeriod(data::ResultSet& period) {
    period_ = &period;
    delete binder_;
    binder_ = new ColumnBinder(period, this);
    binder_->bind(startDateEdit_, QStringLiteral("DATAINICIAL"));
    binder_->bind(endDateEdit_, QStringLiteral("DATAFINAL"));
}

void PeriodPanel::arm() {
    armedForBalance_ = true;
    setGeometry(225, 134, 330, 157);
    show();
    raise();
    routines::openPeriod(*period_);
    startDateEdit_->setFocus(Qt::OtherFocusReason);
}

void PeriodPanel::calculate() {
    if (armedForBalance_ && !periodReadable()) return;
    hide();
    storeAndHandOver();
}

// The panel stays open until the dates make a period the run can use
// (routines::checkPeriod), pointing at the field to correct. A field that
// holds no date is named on its own, with the way dates are typed.
bool PeriodPanel::periodReadable() {
    if (!period_ || !period_->isOpen()) return true;  // storing it reports why it cannot be stored
    const QDate start = period_->asDate(u"DATAINICIAL");
    const QDate end = period_->asDate(u"DATAFINAL");
    QString message;
    QLineEdit* field = start.isValid() ? endDateEdit_ : startDateEdit_;
    if (!start.isValid()) {
        message = QStringLiteral("Informe uma Data Inicial válida (dd/mm/aa).");
    } else if (!end.isValid()) {
        message = QStringLiteral("Informe uma Data Final válida (dd/mm/aa).");
    } else {
        try {
            routines::checkPeriod(start, end, QStringLiteral("corrija a Data Inicial e a Data Final."));
            return true;
        } catch (const Error& e) {
            message = e.message();
        }
    }
    platform::showMessage(message, QStringLiteral("Atenção"), platform::Icon::Warning);
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

void PeriodPanel::storeAndHandOver() {
    if (!armedForBalance_) return;
    routines::storePeriod(*period_);
    hide();
    emit periodStored();
}

void PeriodPanel::cancelTyping() {
    if (period_) {
        period_->cancel();
        period_->close();
    }
    hide();
}

}  // namespace quenzo::ui
