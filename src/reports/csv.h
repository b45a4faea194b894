#pragma once

#include "reports/document.h"

#include <QByteArray>
#include <QString>

namespace quenzo::reports {

// A document's table as a spreadsheet file, the way a Brazilian spreadsheet
// opens it with a double click: UTF-8 with a byte-order mark, fields
// separated by ';', a header line of the column names, CRLF line ends.
// Numbers have a decimal comma and no thousands separator, decimals as many
// as the value was stored with (DECIMAL(15,6) 2.5 is "2,500000"); dates are
// dd/mm/yyyy, times hh:mm:ss; texts are written as they are and NULL as
// nothing. A field is quoted when it holds ';', '"', CR or LF, or begins or
// ends with a blank, its '"' doubled.
QByteArray toCsv(const DataTable& table);

// Writes toCsv() into a file; throws Error naming the file when it cannot.
void writeCsv(const DataTable& table, const QString& path);

// Reads what toCsv() writes back, every value as text (NULL as an empty
// text): the header into the columns, each line into a row. Line ends may
// be CRLF or LF, the byte-order mark is optional.
DataTable fromCsv(const QByteArray& bytes);

}  // namespace quenzo::reports
