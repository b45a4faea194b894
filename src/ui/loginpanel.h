#pragma once

#include "ui/widgets.h"

class QLineEdit;
class QPushButton;

namespace quenzo::ui {

// "Identificação do Usuário": the name, typed in any case and kept upper
// case, and the password, shown as "#". "OK", or Enter in the password,
// asks to log in; "Cancela" asks to give up.
class LoginPanel : public TitledPanel {
    Q_OBJECT
public:
    explicit LoginPanel(QWidget* parent);

    QString name() const;
    QString password() const;
    void setName(const QString& name);
    void focusName();
    void focusPassword();
    // Both fields emptied, once the login succeeded.
    void clear();

signals:
    void logInAsked();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each with its object name, the member's name without the underscore.
    QLineEdit* nameEdit_;
    QLineEdit* passwordEdit_;
    QPushButton* loginButton_;
    QPushButton* cancelLoginButton_;
};

}  // namespace quenzo::ui
