#pragma once

#include "reports/document.h"

#include <QPageLayout>

class QPainter;

namespace quenzo::reports {

// Draws a page on any paint device (a widget, a printer, a PDF, an image):
// `scale` device pixels per point, from the device's top left corner. The
// page is only read.
void paintPage(const Page& page, QPainter& painter, double scale);

// Paper of the document's page size (named A4 for A4 pages) in its
// orientation, with the given margins in millimetres.
QPageLayout paperLayout(const Document& document, const QMarginsF& marginsMm = {});

// Writes every page to a PDF file, on paper of the document's page size (A4
// for the module's forms), as PDF/A-1b, the PDF kept for years: fonts
// embedded, the document's information (its title, subject, keywords and
// author; the layout's title when it gives none) in the file's XMP metadata.
// Throws Error when the file cannot be written.
void writePdf(const Document& document, const QString& path);

}  // namespace quenzo::reports
