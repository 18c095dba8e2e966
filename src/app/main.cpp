#include "base/globais.h"
#include "app/ajudaprograma.h"
#include "app/iconeprograma.h"
#include "app/menuprin.h"
#include "app/servicosprograma.h"
#include "platform/traducaoqt.h"
#include "print/ui/instalaimpressao.h"
#include "print/ui/telaimp.h"
#include "services/threaddataanalyticsrest.h"
#include "services/tiposwebservice.h"
#include "services/transmiteversao.h"
#include "signon/ui/logintelasenha.h"
#include "signon/ui/senhaalcada.h"
#include "sintegra/core/tron.h"
#include "sintegra/ui/configalertafiscalcontroller.h"
#include "sintegra/ui/configurasintegra.h"
#include "sintegra/ui/fdadredz.h"
#include "sintegra/ui/fgerasintegra.h"
#include "sintegra/ui/impressoessintegra.h"
#include "usuarios/ui/cadusuarios.h"
#include "widgets/registrorotina.h"
#include "app/atualizador.h"
#include "app/configuracaoprograma.h"
#include "app/sinaisencerramento.h"
#include "data/conexao.h"
#include "mail/consultanotasrecepcao.h"
#include "mail/envioemailcontroller.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    // --help and --version answer on the terminal, before a display is needed.
    if (const std::optional<int> resposta = RespondeAjudaOuVersao(argc, argv)) return *resposta;
    QApplication app(argc, argv);
    InstalaTraducaoQt(app);  // Qt's dialogs in Portuguese; without the file, in English
    TextoVersao.set(QString::fromLatin1(VersaoPrograma));
    app.setApplicationName(QStringLiteral("Pelvantori"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelvantori"));  // the menu entry, its name and icon
    QApplication::setWindowIcon(IconePrograma());  // also on the messages shown before the main window
    // The settings that can be wrong are read once, before any window: the
    // program stops here, with the setting named, rather than inside one.
    if (const QString erro = VerificaConfiguracoes(); !erro.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Pelvantori"), erro);
        return 1;
    }
    // A newer build in the versions folder replaced this executable: run it instead.
    if (FAtualizaVersaoInicial()) return ReiniciaPrograma() ? 0 : 1;
    // Windows report their opening to the usage service.
    DefineRegistroRotina(&TThreadDataAnalyticsRest::RegistraRotina);
    // Reports: the preview, printing through the system's printer and the
    // engine's messages in windows; the print dialog, made once.
    InstalaImpressaoJanelas();
    CriaTelaImp();
    TFGeraSintegra::GanchosPadrao().ImprimeDivergencias = &ImprimeDivergencias;
    TFGeraSintegra::GanchosPadrao().ImprimePrecoInventario = &ImprimePrecoInventario;
    RegistraTiposWebService();  // the web services' interfaces and message types
    DefineLiberacaoSupervisor(&LiberacaoPorSenhaAlcada);  // a notice's acknowledgement by a manager

    // The generation window's steps that other parts provide.
    TGanchosGeraSintegra& ganchos = TFGeraSintegra::GanchosPadrao();
    ganchos.ConfiguraSintegra = [](const QSqlDatabase& cnVeltraxLocal) {
        TFormConfiguraSintegra janela(QApplication::activeWindow(), cnVeltraxLocal);
        janela.Executa();
    };
    ganchos.GeraXMLTron = [](TDMSintegra& dm, const QString& nomeArquivo) { GeraXMLTron(dm, nomeArquivo); };
    ganchos.RegistraGeracao = &TConfigAlertaFiscalController::RegistraGeracao;
    // The XML mailing's notes come from the maker's notes-reception service.
    TEnvioEmailController::setFabricaConsultaNotas(&TConsultaNotasRecepcaoNF::Cria);

    int resultado = 0;
    {
        TMenuPrin janela(std::make_unique<TLoginTelaSenha>(ServicosLoginPrograma()), app.arguments());
        if (!janela.criadaComSucesso()) return 1;  // the window has said why
        // A kill, the end of the session or Ctrl+C end the program cleanly (the
        // database engine's own handlers would ignore them).
        int codigoSinal = 0;
        TSinaisEncerramento sinais([&janela, &codigoSinal](int sinal) {
            codigoSinal = 128 + sinal;
            janela.EncerraPorSinal(TSinaisEncerramento::NomeSinal(sinal), codigoSinal);
        });
        janela.defineFabrica(QStringLiteral("Sintegra"), [] { return new TFGeraSintegra(); });
        janela.defineFabrica(QStringLiteral("cadusu"), [] { return new TCadUsuarios(); });
        janela.defineFabrica(QStringLiteral("DadosZ"), [] { return new TFDadRedZ(); });
        janela.defineVerificaAgendamento(&PVerificaAgendamento);
        janela.defineAtualizaNaSaida(&FAtualizaNaSaida);
        janela.showMaximized();
        // A signal before the event loop ran still ends the program.
        resultado = EncerramentoPedido.get() ? codigoSinal : app.exec();
        // Usage reports still running get their time-out, no more.
        TThreadDataAnalyticsRest::AguardaTerminoNaSaida();
        LiberaTelaImp();
        AguardaRelatoriosVersaoNaSaida();
        RemoveTiposWebService();
    }  // the main window lets go of its queries and closes its connections
    // The program's own connection is closed here (errno cleared first, see
    // preparaChamadaMotor), not by Qt's clean-up when the application object
    // goes.
    TConexao::getInstancia().descartaConexao();
    // After an update: the new program starts once this one holds nothing.
    if (ReinicioPedidoAoSair()) ReiniciaPrograma();
    return resultado;
}
