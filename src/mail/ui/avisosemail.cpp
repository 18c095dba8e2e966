#include "mail/ui/avisosemail.h"

#include "widgets/messageutil.h"

void TAvisosEmailMensagens::Alerta(const QString& mensagem, TCampoEmail) { TMessageUtil::Alerta(mensagem); }
