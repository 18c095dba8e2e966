/*
 * Defines the login's program-wide values and empties all four in one call.
 */
#include "signon/core/globaislogin.h"

ValorGlobal<QString> DataMovimentoTexto;
ValorGlobal<QString> NomeEmpresaTela;
ValorGlobal<QString> UFFilialLogada;
ValorGlobal<QString> CodigoClienteKestro;

void LimpaGlobaisLogin() {
    for (ValorGlobal<QString>* v : {&DataMovimentoTexto, &NomeEmpresaTela, &UFFilialLogada, &CodigoClienteKestro})
        v->limpa();
}
