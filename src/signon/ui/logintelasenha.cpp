/*
 * Routes both kinds of login to the single login window, which is created on the first request. If
 * it cannot be created, both logins return false, which ends the program.
 */
#include "signon/ui/logintelasenha.h"

#include "base/erro.h"
#include "signon/ui/leitorlogin.h"
#include "signon/ui/telasenha.h"
#include "widgets/messageutil.h"

TLoginTelaSenha::TLoginTelaSenha(TServicosLogin servicos) : m_servicos(std::move(servicos)) {
    if (!m_servicos.Leitor) m_servicos.Leitor = std::make_shared<TLeitorLoginBiometrico>();
}

TTelaSenha* TLoginTelaSenha::tela(QWidget* principal) {
    // A constructor that throws leaves TelaSenha unset, so a later login tries again.
    if (!TelaSenha) {
        try {
            TelaSenha = new TTelaSenha(principal, m_servicos);
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("Não foi possível abrir a janela de login.\rMotivo: ") + mensagemDe(e));
            return nullptr;
        }
    }
    return TelaSenha;
}

bool TLoginTelaSenha::loginAutomatico(const TColParametros& p, QWidget* principal) {
    TTelaSenha* t = tela(principal);
    return t && t->PLoginAutomatico(p.Usuario, p.Senha, p.Data, p.Filial);
}

bool TLoginTelaSenha::loginJanela(QWidget* principal) {
    TTelaSenha* t = tela(principal);
    return t && t->Executa();
}
