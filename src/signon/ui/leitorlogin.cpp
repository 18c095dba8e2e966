/*
 * Connects the program's shared fingerprint reader to the login window. Inicia creates the reader
 * when there is none, loads the users with fingerprints and installs the capture event, which
 * identifies the finger and logs that user in. Libera undoes this for one showing but keeps the
 * reader, so the next Inicia reuses it; Encerra switches it off and destroys it. The reader lives
 * outside the class, so the events that point into this object have to be removed before it goes.
 */
#include "signon/ui/leitorlogin.h"

#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/conexoesmenu.h"
#include "signon/core/usuariosbiometricos.h"
#include "signon/ui/telasenha.h"
#include "widgets/messageutil.h"

#include <QPointer>

bool TDialogoLeitorMensagens::Confirmacao(const QString& mensagem) { return TMessageUtil::Confirmacao(mensagem); }

void TDialogoLeitorMensagens::Erro(const QString& mensagem) { TMessageUtil::Alerta(mensagem); }

std::unique_ptr<TSenhaBiometrica> CriaLeitorPrograma(const QString& modelo) {
    std::unique_ptr<TSenhaBiometrica> leitor = CriaLeitorBiometrico(modelo);
    if (leitor) leitor->Dialogo = std::make_shared<TDialogoLeitorMensagens>();
    return leitor;
}

TLeitorLoginBiometrico::~TLeitorLoginBiometrico() {
    // The capture event holds this object's address and the reader may outlive it. Events are
    // cleared only while they are ours, so handlers set by another owner survive.
    if (LeitorBiometrico && m_eventosNossos) {
        LeitorBiometrico->OnAposCaptura = nullptr;
        LeitorBiometrico->OnAntesCaptura = nullptr;
    }
}

QSqlDatabase TLeitorLoginBiometrico::conexao() const { return TMenuPrinConexoes::CnVeltrax(); }

bool TLeitorLoginBiometrico::Inicia(TTelaSenha& tela) {
    const std::optional<QString> modelo = ModeloLeitorDigital(conexao());
    if (!modelo || modelo->isEmpty()) return false;
    if (!LeitorBiometrico) {
        try {
            LeitorBiometrico = CriaLeitorPrograma(*modelo);
        } catch (const std::exception& e) {
            // No reader: the login goes on with passwords.
            getLogArquivo()->Info(QStringLiteral("TLeitorLoginBiometrico"), mensagemDe(e));
            return false;
        }
        if (!LeitorBiometrico) return false;
    }
    LeitorBiometrico->Ativar();
    LeitorBiometrico->OnAntesCaptura = nullptr;
    // A guarded pointer: a capture arriving after the window was destroyed finds it null and is
    // ignored.
    QPointer<TTelaSenha> janela(&tela);
    LeitorBiometrico->OnAposCaptura = [this, janela](TSenhaBiometrica* sender, const QString& mensagem) {
        if (janela) PDigitalIdentificada(*janela, sender, mensagem);
    };
    m_eventosNossos = true;
    // Loading also sets m_capturaDigitalAtiva, so it must come before the test below. A second
    // call in the same showing keeps the loaded users; Libera drops them, which makes the next
    // showing read them again.
    if (!m_usuarios) m_usuarios = FCarregaUsuariosBiometricos();
    if (m_capturaDigitalAtiva) LeitorBiometrico->SetModo(3);
    return true;
}

std::unique_ptr<TColecaoUsuarioBiometrico> TLeitorLoginBiometrico::FCarregaUsuariosBiometricos() {
    auto usuarios = CarregaUsuariosBiometricos(conexao());
    // Read again at every showing: a user enrolled meanwhile turns it back on.
    m_capturaDigitalAtiva = usuarios->Count() > 0;
    return usuarios;
}

void TLeitorLoginBiometrico::PDigitalIdentificada(TTelaSenha& tela, TSenhaBiometrica*, const QString&) {
    if (!LeitorBiometrico) return;
    const std::optional<QString> modelo = ModeloLeitorDigital(conexao());
    if (!modelo || modelo->isEmpty()) return;
    const TColecaoUsuarioBiometrico vazia;
    // With no users loaded the search runs over an empty collection. A null result means the
    // finger was not recognised.
    const std::unique_ptr<TUsuarioBiometrico> pessoa =
        LeitorBiometrico->Identificar(m_usuarios ? *m_usuarios : vazia);
    if (pessoa)
        tela.LoginPorDigital(pessoa->Nome);
    else
        TMessageUtil::Alerta(QStringLiteral("Permissão não concedida."));
}

void TLeitorLoginBiometrico::Reativa(TTelaSenha& tela) {
    if (!LeitorBiometrico) {
        TMessageUtil::Alerta(QStringLiteral("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor "
                                            "está instalado corretamente e reinicie o sistema."));
        return;
    }
    if (LeitorBiometrico->Reativar()) {
        tela.PIniciaLeitorBiometrico();
        TMessageUtil::Informacao(QStringLiteral("Reativação feita com sucesso."));
    } else {
        TMessageUtil::Informacao(
            QStringLiteral("Reativação não realizada.\rVerifique se o leitor está instalado corretamente."));
    }
}

void TLeitorLoginBiometrico::Libera() {
    if (LeitorBiometrico) {
        LeitorBiometrico->ZerarModo();
        LeitorBiometrico->OnAposCaptura = nullptr;
        LeitorBiometrico->OnAntesCaptura = nullptr;
    }
    // From here the destructor leaves the reader's events alone, as someone else may have set
    // them.
    m_eventosNossos = false;
    m_usuarios.reset();
}

void TLeitorLoginBiometrico::Encerra() {
    if (!LeitorBiometrico) return;
    try {
        if (LeitorBiometrico->Ativo()) LeitorBiometrico->Desativar();
    } catch (const std::exception& e) {
        getLogArquivo()->Erro(QStringLiteral("TLeitorLoginBiometrico"), mensagemDe(e));
    }
    // Reached also when switching off failed: the error is only logged, and the reader is
    // destroyed all the same.
    LeitorBiometrico.reset();
}
