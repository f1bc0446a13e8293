/*
 * Turns the platform's busy indicator on while running is true, and off otherwise.
 */
#include "workspace/PdfBusy.h"

#include "main/Platform.h"

void pdfBusy(bool running)
{
    if (running)
        platform().beginBusy(QStringLiteral("Génération du PDF…"));
    else
        platform().endBusy();
}
