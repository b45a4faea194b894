#pragma once

#include "reports/layouterror.h"
#include "reports/reportdef.h"

#include <QByteArray>
#include <QString>

namespace quenzo::reports {

// Reads layout files: an XML dialect of our own, one <layouts> element holding
// named <report> elements. Elements and attributes are checked strictly, so a
// misspelt name fails with its line instead of being ignored. Throws
// LayoutError naming the file and the line of the fault.
class LayoutReader {
public:
    static ReportSet readFile(const QString& path);
    // `file` names the content in errors; images are found beside it.
    static ReportSet read(const QByteArray& content, const QString& file);
};

}  // namespace quenzo::reports
