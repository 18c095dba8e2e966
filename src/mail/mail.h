#pragma once
// TMail: hands a message to the user's mail client, which shows it for the
// user to send. On this system the hand-over is "xdg-email", started with an
// argument list (never through a shell): subject, body, one "--attach" per
// file and the recipients. xdg-email takes no sender: the mail client sends
// from its own account, so NomeRemetente and EmailRemetente, like
// NomeDestinatario, are kept for the callers but not passed on.

#include <QString>
#include <QStringList>

class TMail {
public:
    // Result codes, in the numbering the suite's senders always used.
    static constexpr int Sucesso = 0;
    static constexpr int Falha = 2;          // no mail client, or it refused the message
    static constexpr int NaoEnviado = 26;    // no send has run yet

    QString NomeRemetente;
    QString EmailRemetente;
    QString NomeDestinatario;
    QString Destinatarios;   // one address per line
    QString Assunto;
    QString Mensagem;
    QStringList Anexos;      // file paths
    int Resultado = NaoEnviado;

    // Starts the mail client and waits for the hand-over. A missing program,
    // a program that cannot start, ends abnormally or exits with a code other
    // than 0 gives Falha. A mail client that is still open after a while has
    // taken the message: Sucesso, and it is left running.
    void Envia();
    bool Enviado() const { return Resultado == Sucesso; }

    // The program and the arguments Envia uses (exposed for tests).
    static QString Programa();
    QStringList Argumentos() const;
};
