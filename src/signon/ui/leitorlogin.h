#pragma once
// The fingerprint reader of the login window: it creates the program's
// reader (LeitorBiometrico) from PARACAD.ModeloLeitorDigital at the first
// showing, keeps it reading while the window is open, and logs in the user
// whose finger it recognises. Readers whose engine is not installed on this
// machine are not created: the login then works on passwords alone.
//
// TDialogoLeitorMensagens is how every reader of the program reaches the
// user: its question and its errors through the message boxes.

#include "signon/core/senhabiometrica.h"
#include "signon/ui/servicoslogin.h"

#include <QSqlDatabase>
#include <memory>

class TDialogoLeitorMensagens : public IDialogoLeitor {
public:
    bool Confirmacao(const QString& mensagem) override;
    void Erro(const QString& mensagem) override;
};

// The reader of the model with the message boxes as its dialog; none for a
// model that names no reader. Raises the reader's Erro when its engine
// cannot be created.
std::unique_ptr<TSenhaBiometrica> CriaLeitorPrograma(const QString& modelo);

class TLeitorLoginBiometrico : public ILeitorLogin {
public:
    TLeitorLoginBiometrico() = default;
    ~TLeitorLoginBiometrico() override;

    bool Inicia(TTelaSenha& tela) override;
    void Reativa(TTelaSenha& tela) override;
    void Libera() override;
    void Encerra() override;

    // The reader's after-capture event while the login window owns it.
    void PDigitalIdentificada(TTelaSenha& tela, TSenhaBiometrica* Sender, const QString& Mensagem);
    // Every user with three templates, by login.
    std::unique_ptr<TColecaoUsuarioBiometrico> FCarregaUsuariosBiometricos();

    // False while no user has fingerprints: the reader is then not put to read.
    bool CapturaDigitalAtiva() const { return m_capturaDigitalAtiva; }
    // The users of this showing of the window (none while it is closed).
    const TColecaoUsuarioBiometrico* UsuariosBiometricos() const { return m_usuarios.get(); }

private:
    QSqlDatabase conexao() const;

    std::unique_ptr<TColecaoUsuarioBiometrico> m_usuarios;
    bool m_capturaDigitalAtiva = true;
    bool m_eventosNossos = false;  // the reader's events are ours now
};
