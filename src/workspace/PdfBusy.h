#pragma once

// Shows, then takes down, the busy indicator while a document's PDF is made:
// what the PDF makers call around the converter.
void pdfBusy(bool running);
