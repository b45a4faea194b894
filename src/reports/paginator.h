#pragma once

#include "reports/datasource.h"
#include "reports/document.h"
#include "reports/reportdef.h"
#include "reports/textmeasurer.h"

#include <functional>

namespace quenzo::reports {

// Checks every data connection and field a report names against the data at
// hand; throws LayoutError with the file, the line and the name.
void checkReport(const ReportDef& report, const DataConnections& data);

// Runs a report's design over its data into pages of primitives, once, for
// every output. Pages have a page header and footer of fixed height, so the
// body is the same on every page; a band goes to the next page when it would
// pass the body's bottom (a band taller than a whole body is cut, not
// repeated); a group header stays with its first detail row; column headers
// and the group headers marked so are drawn again on each new page; page
// numbers and the page count are filled in at the end. The document also
// keeps the rows of the main section as they were paged (DataTable).
class Paginator {
public:
    // The report must have passed checkReport against the same data.
    Paginator(const ReportDef& report, const DataConnections& data, const TextMeasurer& measurer)
        : report_(report), data_(data), measurer_(measurer) {}

    // Told the number of each page as paging starts it.
    std::function<void(int page)> onPageStarted;

    Document run() const;

private:
    const ReportDef& report_;
    const DataConnections& data_;
    const TextMeasurer& measurer_;
};

}  // namespace quenzo::reports
