#pragma once
// A mail exchange without a frozen window: the exchange runs on a worker
// thread while the window keeps repainting; after a moment a small window
// "Enviando e-mail" says which server is being reached and offers
// "Cancelar"; the cursor shows the program busy meanwhile. Main thread only.
//
//   const TResultadoSMTP r = EnviaSemTravar(conta.host, [&](const std::atomic<bool>& cancelar) {
//       return TClienteSMTP::Envia(conta, mensagem, &cancelar);
//   });
//
// When the program is asked to end (a signal) while it waits, the exchange is
// cancelled and waited for before this returns.

#include "mail/enviaremail.h"

TResultadoSMTP EnviaSemTravar(const QString& servidor, const IAvisosEmail::TEnvio& envio);
