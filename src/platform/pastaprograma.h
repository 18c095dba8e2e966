#pragma once
// The program folder: where the executable lives, and where the suite keeps
// its INI files. Tests point it at a temporary folder.

#include <QString>

namespace platform {

// The folder of the executable (case kept), with a trailing '/'.
QString pastaPrograma();

// Replaces the program folder for the rest of the process (tests, tools).
// An empty text goes back to the executable's folder.
void definePastaPrograma(const QString& pasta);

// Finds a file by name in a folder without regard to case ("Caminho.ini" and
// "caminho.ini" are the same file). Returns the existing file's full path, or
// the folder joined with the name as given when no such file exists.
QString localizaArquivo(const QString& pasta, const QString& nome);

// localizaArquivo in the program folder.
QString arquivoNaPastaPrograma(const QString& nome);

// True when a file of that name (any case) exists in the folder.
bool existeArquivo(const QString& pasta, const QString& nome);

}  // namespace platform
