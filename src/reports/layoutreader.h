#pragma once

#include "reports/layouterror.h"
#include "reports/reportdef.h"

#include <QByteArray>
#include <QString>

namespace quenzo::reports {

// Reads layout files: an XML dialect of our own, measures in points.
//
//   <layouts>
//     <report name="Report1" title="...">            names are matched ignoring case
//       <page orientation="landscape" margins="28.35"/>   A4 unless width/height say otherwise
//       <font family="DejaVu Sans" size="8"/>         the report's font, before the bands
//       <page-header height=".."> items </page-header>  fixed height, on every page
//       <title height="..">, <summary height="..">       first page; after everything
//       <section connection="rvdsBSPOES">             the rows of one data connection
//         <column-header>, <group key="FIELD" repeat-header="true" break-before="false">
//           <header>, <footer> </group>, <detail>, <no-data>, <footer>
//       </section>
//       <page-footer height=".."> items </page-footer>
//
// Bands take height and can-grow (true: wrapping texts make the band taller).
// Items take x, y, w, h (lines x1 y1 x2 y2) and z; texts also font, size,
// bold, italic, align (left|center|right), valign (top|middle|bottom), wrap:
//   <text>static</text>  <field name="F" connection="c" format=".."/>
//   <total field="F" function="sum|count|min|max|avg" scope="group|report" format=".."/>
//   <page-number pattern="Folha {page} de {pages}"/>
//   <line width=".." stretch="true"/>  <box width=".." fill="#d9d9d9" stretch="true"/>
//   <image file="logo.png"/>   beside the layout file
//   <chart x-field="DATA" y-field="SALDO" mark-field="F" x-format="dd/mm/yy" format="0.##"
//          steps="true" width="1" color="#1f4e79" mark-color="#c00000" scope="group|report"/>
//                              a chart over rows as totals go over them (reportdef.h)
// Items in a section's bands read the section's connection unless they name
// one; elsewhere they name it and read its first row. Formats: fieldformat.h.
//
// Elements and attributes are checked strictly, so a misspelt name fails
// with its line instead of being ignored. Throws LayoutError naming the file
// and the line of the fault.
class LayoutReader {
public:
    static ReportSet readFile(const QString& path);
    // `file` names the content in errors; images are found beside it.
    static ReportSet read(const QByteArray& content, const QString& file);
};

}  // namespace quenzo::reports
