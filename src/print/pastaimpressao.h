#pragma once
// Where print jobs keep their files: a fixed folder of the user's own, never
// the process's current folder. By default the program's folder in the
// user's data folder (~/.local/share/Pelvantori/ on Linux); spool files go to
// its subfolder "Tavrenis/Tmp/", and "filepage1.txt", the page index file of
// an engine that was given no other name, lies in the folder itself.

#include <QString>

// The folder, with a trailing '/'.
QString PastaImpressao();
// Replaces the folder for the rest of the process (tests, tools); an empty
// text goes back to the default.
void DefinePastaImpressao(const QString& pasta);

// PastaImpressao() + "Tavrenis/Tmp/".
QString PastaSpool();

// PastaImpressao() + "filepage1.txt".
QString ArquivoPaginasPadrao();
