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

// What the program writes where the suite keeps it, in the program folder:
// settings (INI files) or data (the log folder, work folders).
enum class Gravacao { Configuracao, Dados };

// The one place that decides where the program writes what the suite keeps
// in the program folder ("ConfigMail.ini", "Veltrax.ini", "Brenomix.ini",
// the folder "log", the XML mailing's "tmp_xml_<branch>" …): the program
// folder while this process can write in it, so the files the suite's other
// modules share stay where the suite puts them; otherwise (a program
// installed by the system's package manager, a read-only share) the user's
// own folder of that kind, created when missing: settings in
// $XDG_CONFIG_HOME/Pelvantori/ (~/.config/Pelvantori/), data in
// $XDG_DATA_HOME/Pelvantori/ (~/.local/share/Pelvantori/). With a trailing
// '/'. Reads of those files use the same place, so a value is read back from
// where it was written.
QString pastaGravacao(Gravacao tipo);

// A file by name (any case, as localizaArquivo) in pastaGravacao(tipo).
QString arquivoGravacao(const QString& nome, Gravacao tipo = Gravacao::Configuracao);

// True when this process can create files in the folder: it exists, the
// system grants writing, and a file made there really appears (a read-only
// file system or a share refuses what the permissions allow). The trial
// file is made once per folder and process, and removed at once.
bool pastaGravavel(const QString& pasta);

}  // namespace platform
