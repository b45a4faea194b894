#pragma once

#include "reports/reportrunner.h"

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

}  // namespace quenzo::routines
