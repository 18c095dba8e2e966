#pragma once
// TEmailSender: one message sent without any window, over the program's SMTP
// layer (mail/smtp.h) or through the user's mail client (TMail). The account
// is the module's "ConfigMail.ini" (the constructor) or the suite's default
// account kept in the general parameters (CreatePadrao).
//
//   TEmailSender sender(conexao);            // the worker's own connection
//   sender.setAssunto(...); sender.setMensagem(...);
//   sender.AdicionaAnexo({caminhoZip});
//   const bool ok = sender.Envia(destinatario, false);   // HTML
//
// Failures never raise out of Envia: they are ERRO lines of the file log and
// the result false. Database reads (the SMTP port, the default account) run
// on the connection given, so a worker thread passes its own.

#include "mail/smtp.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class TEmailSender {
public:
    // The account of "ConfigMail.ini" when the file exists; without it every
    // text stays empty and the port 0 (an HTML send then returns false). An
    // "OpcaoEnvio" that is not a whole number raises ErroConversao.
    explicit TEmailSender(const QSqlDatabase& conexao);
    // The suite's default account: address and login from the PARADIV row
    // EMAILPADRAOENVIO, password from SENHAEMAILPADRAOENVIO (enciphered),
    // host and sender name from the settings "SMTPContaPadrao" and
    // "NomeContaPadrao", port 465, TLS from the first byte. It sends plain
    // text only.
    static std::unique_ptr<TEmailSender> CreatePadrao(const QSqlDatabase& conexao, bool usaContaPadrao = true);

    // Host, port, login and password (decoded when stored encoded), time-outs
    // and TLS into the SMTP account.
    void Configura();

    void AdicionaDestinatario(const QString& endereco, const QString& nome);
    void setAssunto(const QString& texto);
    void setMensagem(const QString& texto);
    // Looks at the first file of the list only: attaches it when it exists,
    // otherwise logs "Anexo não encontrado: " and the path.
    void AdicionaAnexo(const QStringList& lista);

    // Send option 0: SMTP; 1: the mail client; any other: false.
    // textoSimples: plain text in UTF-8 without attachments; otherwise an HTML
    // text part with the attachment (needs "ConfigMail.ini").
    bool Envia(const QString& destinatario, bool textoSimples);

    // PortaComunicacao of the first PARACAD row, 0 when none.
    int PortaSMTP();

    // What Configura gave the SMTP layer (tests).
    const TContaSMTP& conta() const { return FConta; }
    const TMensagemEmail& mensagem() const { return FMensagem; }

private:
    struct Padrao {};
    TEmailSender(const QSqlDatabase& conexao, Padrao);

    bool EnviaSMTP(const QString& destinatario, bool textoSimples);
    bool EnviaMAPI(const QString& destinatario);

    QSqlDatabase FConexao;
    TContaSMTP FConta;            // the SMTP client
    TMensagemEmail FMensagem;     // the message being built
    int FPorta = 0;
    int FOpcaoEnvio = 0;
    QString FUsuario;             // as stored
    QString FNomeRemetente;
    QString FSenha;               // as stored
    QString FHost;
    QString FEmailRemetente;
    QStringList FAnexos;          // remembered for the mail client
    bool FSSL = false;
    bool FCriptografia = false;
    bool FAutenticaServidorhh = false;
    bool FArquivoConfiguracao = false;  // read from "ConfigMail.ini": HTML sends allowed
};
