/*
 * Turns a send's warnings into message boxes and runs its exchange through EnviaSemTravar, keeping
 * the program responsive.
 */
#include "mail/ui/avisosemail.h"

#include "mail/ui/esperaenvio.h"
#include "widgets/messageutil.h"

void TAvisosEmailMensagens::Alerta(const QString& mensagem, TCampoEmail) { TMessageUtil::Alerta(mensagem); }

TResultadoSMTP TAvisosEmailMensagens::Executa(const QString& servidor, const TEnvio& envio) {
    return EnviaSemTravar(servidor, envio);
}
