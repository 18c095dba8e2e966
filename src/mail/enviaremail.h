#pragma once
// TEnviarEmail: everything the e-mail window does that needs no window: the
// account and the message, the mail settings file, the field checks, and one
// send by SMTP (send option 0) or through the user's mail client (any other
// option). The window TfEnviarEmail (mail/ui) is a thin layer over it; a
// caller that sends without the window (the monthly fiscal alert) fills the
// fields and calls Envia with an IAvisosEmail of its own (mail/ui has one
// that shows message boxes).
//
//   TEnviarEmail email(TMenuPrinConexoes::CnVeltrax());
//   email.NomeEmpresa = ...; email.SMTP = ...; email.Para = ...;
//   email.setCredenciais(usuarioCodificado, senhaCodificada);
//   TAvisosEmailMensagens avisos;
//   const bool ok = email.Envia(false, &avisos);
//
// The flag and port queries run on the connection given (the main window's
// CnVeltrax); the document flags use the logged branch (CodEmpresaLogada).

#include "mail/smtp.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

// The fields a warning is about (the window focuses the matching control).
enum class TCampoEmail { Nenhum, NomeEmpresa, De, SMTP, Usuario, Senha, Para, Assunto };

// What a send tells the user. A caller without a user passes nullptr: then
// warnings are dropped (the result still says what happened).
class IAvisosEmail {
public:
    virtual ~IAvisosEmail() = default;
    virtual void Alerta(const QString& mensagem, TCampoEmail campo) = 0;
    // The progress label: shown with the text, hidden with an empty one.
    virtual void Aguarde(const QString& texto) {}
    // The success text, shown for a moment.
    virtual void Enviado(const QString& texto) {}
    // Back to the settings page.
    virtual void MostraConfiguracao() {}
    // Runs the exchange with the server (envio watches cancelar). The default
    // runs it here and now; a window runs it on a worker thread while it
    // keeps repainting and offers to cancel it.
    using TEnvio = std::function<TResultadoSMTP(const std::atomic<bool>& cancelar)>;
    virtual TResultadoSMTP Executa(const QString& servidor, const TEnvio& envio);
};

// A failed check: its warning and the field it is about.
struct TFalhaCampo {
    QString mensagem;
    TCampoEmail campo = TCampoEmail::Nenhum;
};

class TEnviarEmail {
public:
    // Reads the three document flags (NF-e, NFS-e, NFC-e of the logged
    // branch) on the connection; without a usable connection they are off.
    explicit TEnviarEmail(const QSqlDatabase& conexao = QSqlDatabase());

    // The account and the message, as the window's fields hold them.
    QString NomeEmpresa;        // edtNomeEmpresa
    QString De;                 // edtDe
    QString SMTP;               // edtSMTP
    bool Autenticado = true;    // cbxAutenticado
    bool AutenticaServidorhh = true;  // chkAutenticaServidorhh: TLS from the first byte
    QString Usuario;            // edtUsuario (clear text)
    QString Senha;              // edtSenha (clear text)
    bool CriptoSSL = false;     // chkCriptoSSL
    int OpcaoEnvio = 0;         // openvio: 0 SMTP, else the mail client
    QString Para;               // edtPara: addresses separated by ","
    QString Assunto;            // edtAssunto
    QString Mensagem;           // mmMensagem (HTML or plain)
    QString Anexo;              // lblAnexo: one file, empty for none
    QStringList Anexos;         // further files; grows with mail-client sends

    bool UtilizaNFe = false;
    bool UtilizaNFSe = false;
    bool UtilizaNFCe = false;

    // Decodes each stored credential longer than 2 characters into Usuario
    // and Senha; shorter values leave the field unchanged.
    void setCredenciais(const QString& usuario, const QString& senha);

    // Reads "ConfigMail.ini" into the fields; false (fields unchanged) when
    // it is missing. A file with "Criptografia" other than "S" holds the
    // credentials in clear: they are taken as they are and the file is saved
    // at once with them encoded.
    bool CarregaConfiguracao();
    // Writes the fields to "ConfigMail.ini" (credentials encoded, only when
    // authenticated).
    void SalvaConfiguracao() const;

    // Checks before saving, first failure wins.
    std::optional<TFalhaCampo> ValidaConfiguracao() const;
    // The check of one field when it is left with Enter.
    std::optional<TFalhaCampo> VerificaCampo(TCampoEmail campo) const;
    // False when name, sender and host are all blank, or when a login is
    // needed and login or password is blank.
    bool CredenciaisPreenchidas() const;

    // Sends the message: by SMTP (OpcaoEnvio 0) or through the mail client.
    // levantaErro: connection, sending and mail-client failures raise Erro;
    // otherwise they are warnings and the result is false. The checks of the
    // SMTP send are always warnings with the result false.
    bool Envia(bool levantaErro, IAvisosEmail* avisos = nullptr);
    bool EnviaSMTP(bool levantaErro, IAvisosEmail* avisos = nullptr);
    bool EnviaMAPI(bool levantaErro, IAvisosEmail* avisos = nullptr);

    // The account and the message as the SMTP layer takes them: connecting
    // (the server's greeting and the login included) may take
    // TempoConexaoMs, each later answer TempoLeituraMs.
    static constexpr int TempoConexaoMs = 15000;
    static constexpr int TempoLeituraMs = 60000;
    TContaSMTP Conta() const;
    TMensagemEmail PreparaMensagem();
    // PortaComunicacao of the first PARACAD row, 0 when none.
    int PortaSMTP() const;

    // The address check, on one address or, with lista, on a list separated
    // by "," (each entry checked alone; an empty entry fails).
    static bool ValidaEmail(const QString& texto, bool lista = false);
    // The message as plain text for the mail client.
    static QString TextoMensagem(const QString& memo);
    static QString TabelaParaTexto(const QString& memo);
    // The recipients of Para, one per entry.
    static QStringList ListaPara(const QString& para);

    QSqlDatabase conexao() const { return m_conexao; }

private:
    bool UsaDocumentoEletronico(bool comSAT) const;

    QSqlDatabase m_conexao;
};
