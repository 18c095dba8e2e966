#pragma once
// What a send made without the e-mail window shows the user: its warnings as
// message boxes (TMessageUtil). The monthly fiscal alert passes one to
// TEnviarEmail::Envia.

#include "mail/enviaremail.h"

class TAvisosEmailMensagens : public IAvisosEmail {
public:
    void Alerta(const QString& mensagem, TCampoEmail campo) override;
};
