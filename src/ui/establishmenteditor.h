#pragma once

#include "ui/widgets.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quenzo::data {
class ResultSet;
}
namespace quenzo::routines {
class SuiteData;
class WorkAreaData;
}

namespace quenzo::ui {

class ColumnBinder;

// The editor of the establishment and form identification record
// (DADOSGER, one row per store) from which the reporting period of PERIODO
// is derived when it closes.
class EstablishmentEditor : public TitledPanel {
    Q_OBJECT
public:
    // `loja` is the run's store code, read each time it is needed.
    EstablishmentEditor(const QString& loja, QWidget* parent);

    // The records it edits: the establishment records and the reporting period.
    void setData(routines::SuiteData& suite, routines::WorkAreaData& workArea);

    // "Configurar", once the panel is shown: the store's row loaded and put
    // into edit (a new row when the store has none), the focus on "Razão Social".
    void configure();
    // The caption of allStoresButton_ says which step it takes.
    void toggleAllStores();
    // "Fechar Janela" and Esc: stores the record and derives the period. A
    // record whose period needs a year it does not have keeps the editor open.
    void closeEditor();
    // The focus on the control of a DADOSGER column.
    void focusField(const QString& column);

signals:
    // "Imprimir Formulário de Identificação - Capa": the window runs the cover print.
    void printCover();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's parts: the stores' column, the three groups of
    // fields, the buttons, then the controls' names and keys.
    void buildStoresColumn(QBoxLayout* body);
    void buildEstablishmentGroup(QBoxLayout* groups);
    void buildFormGroup(QBoxLayout* groups);
    void buildPharmacistGroup(QBoxLayout* groups);
    void buildButtons(QBoxLayout* outer);
    void nameControls();
    void orderKeys();

    // The store's record loaded and put into edit, a new row when the store has none.
    void editStoreOrInsert();
    bool exerciseValid();

    const QString& loja_;
    routines::SuiteData* suite_ = nullptr;
    data::ResultSet* establishment_ = nullptr;
    data::ResultSet* period_ = nullptr;
    ColumnBinder* binder_ = nullptr;
    ResultSetModel* gridModel_ = nullptr;
    RowSelector* rowSelector_ = nullptr;

    // Each with its object name, the member's name without the underscore.
    QTableView* storesGrid_;
    QLineEdit *companyNameEdit_, *addressEdit_, *numberEdit_, *cityEdit_, *stateEdit_, *cnpjEdit_, *authorizationEdit_,
        *phoneEdit_, *faxEdit_;
    QComboBox *exerciseCombo_, *formKindCombo_, *quarterCombo_;  // exercise, form kind, quarter
    QLineEdit *ordinanceEdit_, *sheetsEdit_;
    QLineEdit *pharmacistEdit_, *crfEdit_, *regionEdit_, *signedOnEdit_;
    QPushButton *allStoresButton_, *printCoverButton_, *closeButton_;
};

}  // namespace quenzo::ui
