#pragma once
// Fills the print engine's seams with the windows: the preview window of a
// job (TPFPreview), the page printer of printing through the system's
// printer without a preview, and the engine's warnings and information as
// message boxes (TMessageUtil). The program calls it at start, before any
// report; until then (tools, tests) the engine keeps its lines without a
// window and writes its messages to the file log.

void InstalaImpressaoJanelas();
// Puts the seams back as they were before InstalaImpressaoJanelas (tests).
void DesinstalaImpressaoJanelas();
