#pragma once
// Program-wide values that the login sets besides those of base/globais.h:
// the movement date as typed, the company name as the login window read it,
// the state of the logged branch and the installation's customer code. Empty
// until a login sets them; read by any thread.

#include "base/globais.h"

extern ValorGlobal<QString> DataMovimentoTexto;   // movement date "dd/mm/yyyy"
extern ValorGlobal<QString> NomeEmpresaTela;      // EMPRESA.Empresa as the login window read it
extern ValorGlobal<QString> UFFilialLogada;       // FILIAIS.Estado of the logged branch
extern ValorGlobal<QString> CodigoClienteKestro;  // the installation's customer code

// Puts these values back to empty (tests).
void LimpaGlobaisLogin();
