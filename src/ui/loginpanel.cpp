#include "ui/loginpanel.h"

#include "platform/text.h"
#include "ui/enterrule.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

namespace quenzo::ui {

namespace {

// The password field shows "#" for every character, at once.
class HashPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

}  // namespace

LoginPanel::LoginPanel(QWidget* parent) : TitledPanel(QStringLiteral("Identificação do Usuário"), parent) {
    const int top = contentTop();
    label(QStringLiteral("Nome"), this, QRect(16, top + 12, 60, 20));
    nameEdit_ = lineEdit(this, QRect(80, top + 10, 230, 22));
    nameEdit_->installEventFilter(this);
    label(QStringLiteral("Senha"), this, QRect(16, top + 40, 60, 20));
    passwordEdit_ = lineEdit(this, QRect(80, top + 38, 120, 22));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    auto* hashes = new HashPasswordStyle;
    hashes->setParent(passwordEdit_);
    passwordEdit_->setStyle(hashes);
    passwordEdit_->installEventFilter(this);
    loginButton_ = button(QStringLiteral("OK"), QStyle::SP_DialogOkButton, this, QRect(130, top + 72, 85, 26));
    cancelLoginButton_ = button(QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton, this, QRect(225, top + 72, 85, 26));
    setTabOrder(nameEdit_, passwordEdit_);
    setTabOrder(passwordEdit_, loginButton_);
    setTabOrder(loginButton_, cancelLoginButton_);
    installEnterRule(nameEdit_);
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    passwordEdit_->setObjectName(QStringLiteral("passwordEdit"));
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    cancelLoginButton_->setObjectName(QStringLiteral("cancelLoginButton"));

    connect(loginButton_, &QPushButton::clicked, this, &LoginPanel::logInAsked);
    connect(cancelLoginButton_, &QPushButton::clicked, this, &LoginPanel::cancelled);
}

QString LoginPanel::name() const { return nameEdit_->text(); }
QString LoginPanel::password() const { return passwordEdit_->text(); }
void LoginPanel::setName(const QString& name) { nameEdit_->setText(name); }
void LoginPanel::focusName() { nameEdit_->setFocus(Qt::OtherFocusReason); }

void LoginPanel::focusPassword() { passwordEdit_->setFocus(Qt::OtherFocusReason); }

void LoginPanel::clear() {
    nameEdit_->clear();
    passwordEdit_->clear();
}

bool LoginPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == passwordEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit logInAsked();
            return true;
        }
    } else if (watched == nameEdit_ && event->type() == QEvent::FocusOut) {
        nameEdit_->setText(upperAZ(nameEdit_->text()));
    }
    return TitledPanel::eventFilter(watched, event);
}

}  // namespace quenzo::ui
