#pragma once
// Where the main window's two connections point: read from "caminho.ini"
// (sections DATABASEESTOQUE and DATABASEPAGAR), or, without it, from the
// "Veltrax" alias with the path of "Caminho.Dir" and the login of
// "Veltrax.ini". Only reads files; opening is the main window's business.

#include "base/erro.h"
#include "data/firebird.h"

#include <QString>

struct ConexoesMenu {
    firebird::Parametros principal;   // CnVeltrax
    bool localSeparada = false;       // CnVeltraxLocal has a database of its own
    firebird::Parametros local;       // CnVeltraxLocal when separate
};

// "Caminho.Dir" exists but cannot be read.
class ErroCaminhoDir : public Erro {
public:
    using Erro::Erro;
};

// Throws ErroCaminhoDir, or Erro with the reason the settings cannot be had.
ConexoesMenu ResolveConexoesMenu(const QString& pasta);
