#pragma once
// Self-update as the program's start-up and main window call it, with its
// messages in message boxes.

#include "update/core/avisosatualizacao.h"

class QWidget;

// IAvisosAtualizacao through TMessageUtil.
class TAvisosJanela : public IAvisosAtualizacao {
public:
    void erro(const QString& titulo, const QString& texto) override;
    void alerta(const QString& texto) override;
    void informacao(const QString& texto) override;
    bool pergunta(const QString& texto) override;
};

// The start-up swap (update/core/versaoinicial.h) on the running executable.
bool FAtualizaVersaoInicial();
// Closes the program's database connections and starts the program's
// executable again, without arguments; when it cannot be started, says so.
// True when it was started.
bool ReiniciaPrograma();
// After an update that the server carried out, the program starts again once
// it has ended: main() calls ReiniciaPrograma after the main window and every
// connection are gone. (Started at once, the new program met the database
// still open in this one: an embedded database admits one process at a time,
// and a connection whose queries still hold a transaction is not let go by
// closing it.)
void PedeReinicioAoSair();
bool ReinicioPedidoAoSair();
// The minute check of the scheduled update (main window's timer).
void PVerificaAgendamento();
// The update check at exit: the updater window, modal (app/atlcliente.h).
void FAtualizaNaSaida(QWidget* janelaPrincipal);
