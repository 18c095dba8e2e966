#pragma once
// The hand-over from the suite's menu program: its first command-line
// parameter is "ControleVeltrax", one separator character, then the user,
// password, branch code and movement date, each enciphered and ended by ";".

#include <QString>
#include <QStringList>

struct TColParametros {
    QString Usuario;
    QString Senha;
    QString Filial;
    QString Data;  // dd/mm/yyyy
};

class TParametrosMenu {
public:
    static constexpr const char* Prefixo = "ControleVeltrax";
    static constexpr const char* ExecutavelMenu = "MENUVELTRAX.EXE";

    // Reads a hand-over text; anything else gives four empty fields.
    static TColParametros getParametros(const QString& texto);
    // The text the menu program writes for these values (used to start the
    // program already logged in).
    static QString montaParametro(const TColParametros& p);

    // True when the first parameter of the argument list (program name
    // first, as QCoreApplication::arguments() gives it) is a hand-over.
    static bool temParametroMenu(const QStringList& argumentos);
    // True when the menu program is running and this program was started by it.
    static bool abertoPeloMenu(const QStringList& argumentos);
    // Refuses, with the reason, to bring the menu program forward.
    static void ativaMenu(bool usuarioTrocado, const QStringList& argumentos);
};

// True when a running process has that executable, compared as bare file
// name and as full path, without regard to case.
bool ProcessoEmExecucao(const QString& nomeExecutavel);
