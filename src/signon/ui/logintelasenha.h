#pragma once
// The program's login: the one login window of the process (TelaSenha),
// created at the first login and kept for the user switch and the idle lock.

#include "signon/ui/loginprograma.h"
#include "signon/ui/servicoslogin.h"

class TTelaSenha;

class TLoginTelaSenha : public ILoginPrograma {
public:
    // Without a reader in servicos, the window uses the program's fingerprint
    // reader (TLeitorLoginBiometrico).
    explicit TLoginTelaSenha(TServicosLogin servicos = {});

    bool loginAutomatico(const TColParametros& parametros, QWidget* principal) override;
    bool loginJanela(QWidget* principal) override;

    // The login window, created on first need (a child of principal); none
    // when it could not be created (the user was told why).
    TTelaSenha* tela(QWidget* principal);

private:
    TServicosLogin m_servicos;
};
