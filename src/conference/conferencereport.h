#pragma once

#include "conference/findings.h"
#include "reports/reportrunner.h"

namespace quenzo::conference {

inline const reports::ReportObject rvprjctConferencia{QStringLiteral("rvprjctConferencia"), QStringLiteral("conferencia.rav")};

// "Report1" of the conference's layout: the findings kind by kind and a
// chart of the running balance of every substance they name, with the
// establishment record as the routine left `dm.establishment` open.
void runConferenceReport(reports::ReportRunner& runner, const ConferenceInput& input, const Findings& findings);

}  // namespace quenzo::conference
