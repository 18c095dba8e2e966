#pragma once
// What a send made without the e-mail window shows the user: its warnings as
// message boxes (TMessageUtil), and the exchange with the server without a
// frozen window (EnviaSemTravar). The monthly fiscal alert passes one to
// TEnviarEmail::Envia.

#include "mail/enviaremail.h"

class TAvisosEmailMensagens : public IAvisosEmail {
public:
    void Alerta(const QString& mensagem, TCampoEmail campo) override;
    TResultadoSMTP Executa(const QString& servidor, const TEnvio& envio) override;
};
