#pragma once

#include "ui/widgets.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quenzo::data {
class ResultSet;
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

    void setResultSets(data::ResultSet& establishment, data::ResultSet& period);

    // "Configurar", once the panel is shown: the store's row loaded and put
    // into edit (a new row when the store has none), the focus on "Razão Social".
    void configurar();
    // The caption of BotTodasLojas says which step it takes.
    void BotTodasLojasClick();
    // "Fechar Janela" and Esc: stores the record and derives the period. A
    // record whose period needs a year it does not have keeps the editor open.
    void BotFecharJanelaClick();
    // The focus on the control of a DADOSGER column.
    void focusField(const QString& column);

    QTableView* DBGrid1;
    QLineEdit *DBEditFirma, *DBEditEndereco, *DBEditNumero, *DBEditCidade, *DBEditUF, *DBEditCNPJ, *DBEditAutorizacao,
        *DBEditTelefone, *DBEditFax;
    QComboBox *dbcbb1, *dbcbb2, *dbcbb3;  // exercise, form kind, quarter
    QLineEdit *DBEditPortaria, *DBEditFolhas;
    QLineEdit *DBEditResponsavel, *DBEditCRF, *DBEditRegiao, *DBEditData;
    QPushButton *BotTodasLojas, *BotImprimirCapa, *BotFecharJanela;

signals:
    // "Imprimir Formulário de Identificação - Capa": the window runs the cover print.
    void printCover();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The store's record loaded and put into edit, a new row when the store has none.
    void editarLojaOuIncluir();
    bool exercicioValido();

    const QString& loja_;
    data::ResultSet* dadosGer_ = nullptr;
    data::ResultSet* period_ = nullptr;
    ColumnBinder* binder_ = nullptr;
    ResultSetModel* grade_ = nullptr;
    RowSelector* linhas_ = nullptr;
};

}  // namespace quenzo::ui
