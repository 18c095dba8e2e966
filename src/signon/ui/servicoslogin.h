#pragma once
// The services a login starts around its core, supplied by the libraries
// that own them (wired in app). Each may be left empty: the login then skips
// that service. They run on the main thread, at the points named below.

#include <QString>
#include <functional>
#include <memory>

class QMenuBar;
class TTelaSenha;

// The fingerprint reader as the login window uses it.
class ILeitorLogin {
public:
    virtual ~ILeitorLogin() = default;
    // At every showing of the login window: starts the reader and puts it in
    // read mode. True when a reader runs (the window then offers
    // "F2 - Reativar Leitor"). A recognised finger calls
    // TTelaSenha::LoginPorDigital with the user's login.
    virtual bool Inicia(TTelaSenha& tela) = 0;
    // "F2 - Reativar Leitor".
    virtual void Reativa(TTelaSenha& tela) = 0;
    // When the login window closes: the reader stops reading for it.
    virtual void Libera() = 0;
    // When the login window is destroyed: the reader is shut down and freed.
    virtual void Encerra() {}
};

struct TServicosLogin {
    // A window's opening reported to the usage service, by its caption.
    std::function<void(const QString& rotina)> RegistraRotina;
    // The usage service's address and token (UrlDataAnalytics,
    // TokenDataAnalytics), after the session is filled; when empty the login
    // reads them from the parameters itself.
    std::function<void()> CarregaServicoUso;
    // The monthly fiscal alert of the branch, after the session is filled.
    std::function<void(const QString& codEmpresa)> VerificaAlertaFiscal;
    // The cash posting period of the branch, in the profile load.
    std::function<void()> AtualizaPeriodoCaixa;
    // The favourites item of the menu, in the profile load (when the table
    // MEUMENU exists).
    std::function<void(QMenuBar* menu)> MontaMeuMenu;
    // The user's menu order, after each login (quantidadeLogins: the logins
    // before this one).
    std::function<void(QMenuBar* menu, int quantidadeLogins)> OrdenaMenu;
    // The NF-e resources of the branch, near the end of a typed login.
    std::function<void(const QString& codEmpresa)> AtualizaNFe;
    // The tax-benefit notice, the last step of a typed login.
    std::function<void()> AvisoCodigoBeneficio;
    // The database identity and version records, after every "&Ok".
    std::function<void()> RegistrosAposOk;
    // The bank logo files, when the login window is created.
    std::function<void()> ExtraiLogosBancos;
    // The fingerprint reader (none: the window has no reader; the program's
    // login, TLoginTelaSenha, supplies TLeitorLoginBiometrico).
    std::shared_ptr<ILeitorLogin> Leitor;
};
