#pragma once

#include "reports/reportrunner.h"

namespace quenzo {
struct RoutineContext;
}

namespace quenzo::routines {

// The module's forms: the report objects its routines run, each bound to
// its layout file in the suite's report folder.
inline const reports::ReportObject rvprjctBspoCapa{QStringLiteral("rvprjctBspoCapa"), QStringLiteral("bspocapa.rav")};
inline const reports::ReportObject rvprjctBSPOAquiT{QStringLiteral("rvprjctBSPOAquiT"), QStringLiteral("bspoaquiT.rav")};
inline const reports::ReportObject rvprjctBSPOAquiA{QStringLiteral("rvprjctBSPOAquiA"), QStringLiteral("bspoaquiA.rav")};
inline const reports::ReportObject rvprjctBSPOESt{QStringLiteral("rvprjctBSPOESt"), QStringLiteral("bspoESt.rav")};
inline const reports::ReportObject rvprjctBSPOESAn{QStringLiteral("rvprjctBSPOESAn"), QStringLiteral("bspoESAn.rav")};
inline const reports::ReportObject rvprjctBSPOESA{QStringLiteral("rvprjctBSPOESA"), QStringLiteral("rptBSPO.rav")};
inline const reports::ReportObject rvprjctEstDet{QStringLiteral("rvprjctEstDet"), QStringLiteral("estdetBSPO.rav")};

// What a form's PDF says of itself, kept for years as the pharmacy's proof:
// the form, the store's CNPJ and the period of its establishment record,
// read for the store (the title "Formulário II - Balanço Completo de
// Entradas e Saídas - 1º trimestre de 2024 - CNPJ 12345678000199").
reports::DocumentInfo formInfo(RoutineContext& ctx, const QString& form);
// Runs a report of the module's forms with its PDF so described.
void runForm(RoutineContext& ctx, const reports::ReportObject& object, const QString& reportName);

}  // namespace quenzo::routines
