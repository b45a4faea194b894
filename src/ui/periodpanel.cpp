#include "ui/periodpanel.h"

#include "routines/period.h"
#include "data/resultset.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "ui/columnbinding.h"
#include "ui/enterrule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quenzo::ui {

PeriodPanel::PeriodPanel(QWidget* parent) : TitledPanel(QStringLiteral("Informe o Período"), parent) {
    const int top = contentTop();
    label(QStringLiteral("Data Inicial"), this, QRect(40, top + 16, 100, 20));
    label(QStringLiteral("Data Final"), this, QRect(180, top + 16, 100, 20));
    DBEditDI = lineEdit(this, QRect(40, top + 38, 100, 22));
    DBEditDF = lineEdit(this, QRect(180, top + 38, 100, 22));
    BotMontaRelatorio =
        button(QStringLiteral("Calcular Balanço"), QStyle::SP_DialogApplyButton, this, QRect(30, top + 84, 130, 28));
    BotCancelaRelatorios =
        button(QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton, this, QRect(170, top + 84, 130, 28));
    for (QLineEdit* date : {DBEditDI, DBEditDF}) installEnterRule(date);
    setTabOrder(DBEditDI, DBEditDF);
    setTabOrder(DBEditDF, BotMontaRelatorio);
    setTabOrder(BotMontaRelatorio, BotCancelaRelatorios);
    connect(BotMontaRelatorio, &QPushButton::clicked, this, &PeriodPanel::BotMontaRelatorioClick);
    connect(BotCancelaRelatorios, &QPushButton::clicked, this, &PeriodPanel::BotCancelaRelatoriosClick);
}

void PeriodPanel::setPeriodo(data::ResultSet& period) {
    period_ = &period;
    delete binder_;
    binder_ = new ColumnBinder(period, this);
    binder_->bind(DBEditDI, QStringLiteral("DATAINICIAL"));
    binder_->bind(DBEditDF, QStringLiteral("DATAFINAL"));
}

void PeriodPanel::armar() {
    tag_ = 1;
    setGeometry(225, 134, 330, 157);
    show();
    raise();
    routines::openPeriod(*period_);
    DBEditDI->setFocus(Qt::OtherFocusReason);
}

void PeriodPanel::BotMontaRelatorioClick() {
    if (tag_ == 1 && !periodoLegivel()) return;
    hide();
    driver();
}

// The panel stays open until the dates make a period the run can use
// (routines::checkPeriod), pointing at the field to correct. A field that
// holds no date is named on its own, with the way dates are typed.
bool PeriodPanel::periodoLegivel() {
    if (!period_ || !period_->isOpen()) return true;  // storing it reports why it cannot be stored
    const QDate start = period_->asDate(u"DATAINICIAL");
    const QDate end = period_->asDate(u"DATAFINAL");
    QString message;
    QLineEdit* field = start.isValid() ? DBEditDF : DBEditDI;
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

void PeriodPanel::driver() {
    if (tag_ != 1) return;
    routines::storePeriod(*period_);
    hide();
    emit periodoGravado();
}

void PeriodPanel::BotCancelaRelatoriosClick() {
    if (period_) {
        period_->cancel();
        period_->close();
    }
    hide();
}

}  // namespace quenzo::ui
