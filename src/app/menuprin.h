#pragma once
// The module's MDI main window: its two database connections, the menu that
// opens the module's windows, the tool and bottom buttons, the status bar,
// the timers, the login at the first activation, the user's background
// picture behind the child windows (with its popup menu "PImagem") and the
// closing sequence.

#include "app/configconexoesmenu.h"
#include "app/imagemfundo.h"
#include "base/parametrosmenu.h"
#include "signon/ui/loginprograma.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class TAreaMdiFundo;
class TImagemTela;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

class TMenuPrin : public QMainWindow {
    Q_OBJECT
public:
    // argumentos: the command line as QCoreApplication::arguments() gives it.
    explicit TMenuPrin(std::unique_ptr<ILoginPrograma> login, const QStringList& argumentos,
                       QWidget* parent = nullptr);
    ~TMenuPrin() override;

    // False when creation could not connect to the database; the window has
    // already told the user why and must not be used.
    bool criadaComSucesso() const { return m_criada; }

    QSqlDatabase CnVeltrax() const;
    QSqlDatabase CnVeltraxLocal() const;
    QMdiArea* areaMdi() const;

    // Opens a module window as an MDI child, created once into its reference.
    using FabricaJanela = std::function<QWidget*()>;
    void defineFabrica(const QString& item, FabricaJanela fabrica);

    // Runs every minute (scheduled update check) and at closing (update at
    // exit when there is an internet connection).
    void defineVerificaAgendamento(std::function<void()> f) { m_verificaAgendamento = std::move(f); }
    void defineAtualizaNaSaida(std::function<void(QWidget*)> f) { m_atualizaNaSaida = std::move(f); }
    void defineTemInternet(std::function<bool()> f) { m_temInternet = std::move(f); }

    // The program was asked to end by a signal (named): the work of the
    // windows stops, nothing half-done is saved, no question is asked and
    // no update is looked for; every event loop ends and main() returns
    // codigoSaida, closing the windows and the connections.
    void EncerraPorSinal(const QString& sinal, int codigoSaida);

    bool JaAtivado() const { return m_jaAtivado; }
    bool UsuarioTrocado() const { return m_usuarioTrocado; }
    const TColParametros& ParametrosMenu() const { return m_parametrosMenu; }

    // The background picture, its data set and its picture-open dialog.
    TImagemTela* Image() const { return m_image; }
    TImagemFundoDados& ImagemFundo() { return m_imagemFundo; }
    TAbreImagem& AbreImagem() { return m_abreImagem; }
    const QImage& ImagemPadrao() const { return m_imagemPadrao; }

public slots:
    void FormActivate();
    void SintegraClick();
    void DadosZClick();
    void cadusuClick();
    void Sair1Click();
    void btSenhaIniClick();
    void BitBtn1Click();
    void btMenuClick();
    void btnChatOnlineClick();
    void INFVERClick();
    void TimerMenuTimer();
    void tmrAgendamentoTimer();
    void GravaImagemClick();
    void LimpaImagemClick();
    void Ampliar1Click();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    bool PConectaBanco();
    void montaMenu();
    void montaBarras();
    void atualizaPaineis(bool comPainel3);
    void abreFilha(const QString& item);
    void encerraPrograma();
    void montaMenuImagem();
    void PIniciaImagemFundo();
    void PAtualizaMenuImagem();
    void PAjustaImagem(bool usaGravada);

    std::unique_ptr<ILoginPrograma> m_login;
    QStringList m_argumentos;
    bool m_criada = false;
    bool m_jaAtivado = false;
    bool m_usuarioTrocado = false;
    bool m_ativando = false;
    TColParametros m_parametrosMenu;

    QString m_nomeCnVeltrax;
    QString m_nomeCnVeltraxLocal;

    TAreaMdiFundo* m_mdi = nullptr;
    TImagemTela* m_image = nullptr;
    QImage m_imagemPadrao;
    TImagemFundoDados m_imagemFundo;
    TAbreImagem m_abreImagem;
    QMenu* m_pImagem = nullptr;
    QAction* m_gravaImagem = nullptr;
    QAction* m_limpaImagem = nullptr;
    QAction* m_ampliar1 = nullptr;
    QString m_falhaImagemMostrada;
    std::map<QString, QAction*> m_itens;
    std::map<QString, FabricaJanela> m_fabricas;
    std::map<QString, QPointer<QWidget>> m_janelas;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_btMenu = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_paineis[5] = {};
    QTimer* m_timerMenu = nullptr;
    QTimer* m_tmrAgendamento = nullptr;

    std::function<void()> m_verificaAgendamento;
    std::function<void(QWidget*)> m_atualizaNaSaida;
    std::function<bool()> m_temInternet;
};

// The program-wide reference to the main window (none before it exists).
extern QPointer<TMenuPrin> MenuPrin;
