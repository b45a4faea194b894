#pragma once

#include "data/connection.h"
#include "reports/datasource.h"
#include "reports/reportrunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quenzo {
struct RoutineContext;
}

namespace quenzo::routines {

class EstablishmentRecord;

// A form the module prints: the report object bound to its layout file in
// the suite's report folder, the report of that file that prints it, and
// what its PDF says it is.
struct Form {
    reports::ReportObject object;
    QString report;
    QString title;
};

inline const Form kCoverForm{{QStringLiteral("rvprjctBspoCapa"), QStringLiteral("bspocapa.rav")},
                             QStringLiteral("report1"),
                             QStringLiteral("Formulário I - Identificação")};
inline const Form kQuarterlyBalanceForm{{QStringLiteral("rvprjctBSPOESt"), QStringLiteral("bspoESt.rav")},
                                        QStringLiteral("Report1"),
                                        QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")};
// The annual Form II a balance run prints, and the one its view prints again
// from another layout.
inline const Form kAnnualBalanceForm{{QStringLiteral("rvprjctBSPOESAn"), QStringLiteral("bspoESAn.rav")},
                                     QStringLiteral("Report1"),
                                     QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")};
inline const Form kAnnualBalanceViewForm{{QStringLiteral("rvprjctBSPOESA"), QStringLiteral("rptBSPO.rav")},
                                         QStringLiteral("rptBal_Anual"),
                                         QStringLiteral("Formulário II - Balanço Completo de Entradas e Saídas")};
inline const Form kQuarterlyAcquisitionsForm{{QStringLiteral("rvprjctBSPOAquiT"), QStringLiteral("bspoaquiT.rav")},
                                             QStringLiteral("Report1"),
                                             QStringLiteral("Formulário III - Balanço de Aquisições")};
inline const Form kAnnualAcquisitionsForm{{QStringLiteral("rvprjctBSPOAquiA"), QStringLiteral("bspoaquiA.rav")},
                                          QStringLiteral("Report1"),
                                          QStringLiteral("Formulário III - Balanço de Aquisições")};
inline const Form kLedgerForm{{QStringLiteral("rvprjctEstDet"), QStringLiteral("estdetBSPO.rav")},
                              QStringLiteral("Report1"),
                              QStringLiteral("Estoque Detalhado")};
inline const Form kConferenceForm{{QStringLiteral("rvprjctConferencia"), QStringLiteral("conferencia.rav")},
                                  QStringLiteral("Report1"),
                                  QStringLiteral("Conferência do Balanço")};

// The data connections the layout files name, each fed by the routine that
// runs the form.
inline const QString kEstablishmentConnection = QStringLiteral("rvdsDadosGer");
inline const QString kBalanceLinesConnection = QStringLiteral("rvdsBSPOES");
inline const QString kObservationsConnection = QStringLiteral("rvdsBSPOOBS");
inline const QString kLedgerConnection = QStringLiteral("rvdsEstDet");
inline const QString kAcquisitionsConnection = QStringLiteral("rvdsBSPOAqui");

// The rows one run of a form prints, by the name of the data connection its
// layout reads them from.
class FormRows {
public:
    FormRows() = default;
    FormRows(const FormRows&) = delete;
    FormRows& operator=(const FormRows&) = delete;

    FormRows& add(const QString& connection, QStringList fields, QList<QList<data::Value>> rows);
    // Rows as a query gave them, its columns as the fields.
    FormRows& add(const QString& connection, const data::ResultRows& rows);
    // The rows of a table's columns, in the table's order.
    FormRows& addTable(const QString& connection, QStringView table, const std::vector<data::Row>& rows);

    const reports::DataConnections& connections() const { return connections_; }

private:
    std::vector<std::unique_ptr<reports::MemorySource>> sources_;
    reports::DataConnections connections_;
};

// What a form's PDF says of itself, kept for years as the pharmacy's proof:
// the form, the store's CNPJ and the period of its establishment record
// (the title "Formulário II - Balanço Completo de Entradas e Saídas - 1º
// trimestre de 2024 - CNPJ 12345678000199").
reports::DocumentInfo formInfo(const QString& title, const QString& loja, const std::optional<EstablishmentRecord>& record);

// Runs a form over `rows`, with the store's establishment record for its
// header and foot (an empty one when the store has none) and its PDF so
// described.
void runForm(RoutineContext& ctx, const Form& form, const std::optional<EstablishmentRecord>& record, FormRows& rows);

}  // namespace quenzo::routines
