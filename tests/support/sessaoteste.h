#pragma once
// A user logged in for one test: online, with the rights the test adds to the
// access table; the globals, the offline restriction and the access table are
// cleared when it ends.

#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/tratamentooffline.h"

#include <QString>

struct SessaoTeste {
    explicit SessaoTeste(const QString& login) {
        UsuarioLogadoLogin.set(login);
        TTratamentoOffline::setRestricaoOffline(false);
    }
    ~SessaoTeste() {
        LimpaGlobais();
        TTratamentoOffline::setRestricaoOffline(false);
        TabelaAcessos::limpa();
    }
    SessaoTeste(const SessaoTeste&) = delete;
    SessaoTeste& operator=(const SessaoTeste&) = delete;
};
