#include "sintegra/ui/configalertafiscalcontroller.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "data/sessao.h"
#include "mail/enviaremail.h"
#include "mail/ui/avisosemail.h"
#include "sintegra/core/consultasfiscais.h"
#include "widgets/messageutil.h"

#include <functional>

namespace {

QSqlDatabase conexao() { return TConexao::getInstancia().getConexao(); }

// The logged branch; none when the session has none.
std::shared_ptr<const TFiliais> filialLogada() {
    try {
        return TSessao::getInstancia().getFilialLogada();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

TConfigAlertaFiscalController& TConfigAlertaFiscalController::getInstancia() {
    static TConfigAlertaFiscalController instancia;
    return instancia;
}

// ---- Look-ups ---------------------------------------------------------------------------------

std::optional<TConfiguraalertafiscal> TConfigAlertaFiscalController::BuscaConfiguracao(const QString& codEmpresa) {
    auto c = TConfiguraalertafiscalDAO(conexao()).Busca(codEmpresa);
    if (c && c->Id <= 0) return std::nullopt;
    return c;
}

std::optional<TLogalertafiscal> TConfigAlertaFiscalController::BuscaLog(const QString& codEmpresa,
                                                                        const QString& mesAno) {
    return TLogalertafiscalDAO(conexao()).Busca(codEmpresa, mesAno);
}

TColUsuarioalertafiscal TConfigAlertaFiscalController::BuscaUsuarios(int idConfiguracao) {
    return TUsuarioalertafiscalDAO(conexao()).Busca(idConfiguracao);
}

// ---- The reminder at login ----------------------------------------------------------------------

QString TConfigAlertaFiscalController::MensagemAlerta(const QDate& referencia) {
    return QStringLiteral("ALERTA DE GERAÇÃO DO ARQUIVO SINTEGRA\r\r"
                          "O arquivo do Sintegra referente ao mês \"") +
           TDateUtil::NomeMes(referencia.month()) +
           QStringLiteral("\" deve ser gerado.\r"
                          "Utilize a rotina de geração do Sintegra dos módulos Livros, \r"
                          "Sintegra ou Retaguarda ECF para efetuar a geração do arquivo.");
}

void TConfigAlertaFiscalController::VerificaAlerta(const QString& codEmpresa) {
    VerificaAlerta(codEmpresa, QDate::currentDate());
}

void TConfigAlertaFiscalController::VerificaAlerta(const QString& codEmpresa, const QDate& hoje) {
    const auto config = BuscaConfiguracao(codEmpresa);
    if (!config || config->Ativo != 1 || config->Alertasintegra != 1) return;
    const auto alerta = CalculaAlertaMensal(config->Diainicioalerta, config->Mesanoinicioalerta, hoje);
    if (!alerta || !alerta->Mostra(hoje)) return;
    if (BuscaLog(config->Codempresa, alerta->MesAno())) return;   // that month was generated
    const QString login = UsuarioLogadoLogin.get();
    for (const TUsuarioalertafiscal& u : BuscaUsuarios(config->Id)) {
        if (u.Usuario == login) {   // exactly: letter case counts
            TMessageUtil::Alerta(MensagemAlerta(alerta->Referencia));
            return;
        }
    }
}

// ---- After a generation -----------------------------------------------------------------------------

void TConfigAlertaFiscalController::RegistraGeracao(const QString& codEmpresa, const QString& mesAno,
                                                     const QString& usuario, const QString& caminhoArquivo) {
    const auto config = BuscaConfiguracao(codEmpresa);
    if (!config) return;
    // A month recorded with its mail sent is done; one recorded without it
    // (declined, not possible, or failed) is offered the mail again.
    const auto anterior = BuscaLog(codEmpresa, mesAno);
    if (anterior && anterior->Enviouemail == 1) return;

    TLogalertafiscal log;
    log.Datahora = QDateTime::currentDateTime();
    const auto filial = filialLogada();
    const bool podeEnviar = filial && !filial->Emailcontador().trimmed().isEmpty() && config->Id > 0 &&
                            !config->Servidorsmtp.trimmed().isEmpty() && !config->Emailorigem.trimmed().isEmpty();
    const bool enviar = podeEnviar && TMessageUtil::ConfirmacaoFoco(QStringLiteral(
                          "Deseja enviar neste momento o arquivo de Sintegra gerado, \rpor e-mail para o contador?"));
    // The program ending (a signal) leaves the question unanswered: that is
    // no decline, and the month stays unrecorded.
    if (podeEnviar && EncerramentoPedido.get()) return;
    if (enviar) {
        try {
            log.Enviouemail = EnviaEmailContador(config->Codempresa, mesAno, caminhoArquivo, log.Datahora) ? 1 : 0;
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("O arquivo do Sintegra foi gerado, mas não foi possível enviá-lo por "
                                                "e-mail ao contador.\rMotivo: ") +
                                 mensagemDe(e));
        }
        // Ended by a signal while sending: nothing is recorded.
        if (EncerramentoPedido.get() && log.Enviouemail != 1) return;
    }
    const QString sucesso = QStringLiteral("E-mail enviado ao contador com sucesso.");
    if (anterior) {
        // The month was recorded by an earlier generation: only the mail
        // that went now changes its row.
        if (log.Enviouemail == 1) {
            try {
                RegistraEnvio(*anterior);
            } catch (...) {
                TMessageUtil::Informacao(sucesso);   // the mail went all the same
                throw;
            }
            TMessageUtil::Informacao(sucesso);
        }
        return;
    }
    // The month is recorded whatever became of the mail (Enviouemail says
    // it), so the login reminds of it no more.
    log.Codempresa = codEmpresa;
    log.Mesano = mesAno;
    log.Usuario = usuario;
    log.Alertasintegra = config->Alertasintegra;
    if (config->Ativo == 1 && config->Alertasintegra == 1) {
        try {
            RegistraLog(log);
        } catch (...) {
            if (log.Enviouemail == 1) TMessageUtil::Informacao(sucesso);   // the mail went all the same
            throw;
        }
    }
    if (log.Enviouemail == 1) TMessageUtil::Informacao(sucesso);
}

namespace {

// Runs grava in transaction 1 of the program's connection; grava's answer
// false rolls it back. A failure is rolled back and raised with the
// reason.
bool emTransacao(const std::function<bool()>& grava) {
    TConexao& c = TConexao::getInstancia();
    try {
        c.iniciaTransacao(1);
        if (!grava()) {
            c.cancelaTransacao(1);
            return false;
        }
        c.confirmaTransacao(1);
    } catch (const std::exception& e) {
        try {
            c.cancelaTransacao(1);
        } catch (const std::exception&) {
            // the statement's reason is the one to report
        }
        throw Erro(QStringLiteral("Falha ao gravar os dados de Configuração de Alerta Fiscal.") + mensagemDe(e));
    }
    return true;
}

}  // namespace

bool TConfigAlertaFiscalController::RegistraLog(const TLogalertafiscal& log) {
    return emTransacao([&log] {
        if (log.Id != 0) return false;
        TLogalertafiscalDAO(conexao()).Insere(log);
        return true;
    });
}

void TConfigAlertaFiscalController::RegistraEnvio(const TLogalertafiscal& log) {
    emTransacao([&log] {
        TLogalertafiscalDAO(conexao()).MarcaEnviado(log.Codempresa, log.Mesano);
        return true;
    });
}

bool TConfigAlertaFiscalController::EnviaEmailContador(const QString& codEmpresa, const QString& mesAno,
                                                       const QString& caminhoArquivo, const QDateTime& dataGeracao) {
    const auto config = BuscaConfiguracao(codEmpresa);
    if (!config) return false;
    const auto filial = TSessao::getInstancia().getFilialLogada();

    // The mail window's work: the account it keeps for itself, with this
    // message's fields put over it.
    TEnviarEmail email(conexao());
    email.CarregaConfiguracao();
    email.NomeEmpresa = config->Nomeremetente;
    email.SMTP = config->Servidorsmtp;
    email.Autenticado = config->Autenticado == 1;
    if (email.Autenticado) {
        try {
            email.setCredenciais(config->Usuarioemail, config->Senhaemail);
        } catch (const std::exception&) {
            // Never quotes the stored values: they are credentials.
            throw Erro(QStringLiteral("O usuário ou a senha de e-mail da configuração de alerta fiscal não é válido."));
        }
    }
    // Set directly, so the send option does not clear the TLS choice.
    email.OpcaoEnvio = config->Opcaoenvio;
    email.CriptoSSL = config->Criptografiassl == 1;
    email.De = config->Emailorigem;
    email.Para = filial->Emailcontador();
    email.Assunto = QStringLiteral("Arquivo Sintegra de ") + mesAno + QStringLiteral(" - ") + filial->Nomeempresa();
    email.Anexo = caminhoArquivo;
    email.Mensagem = QStringLiteral("Segue anexo o arquivo Sintegra gerado em ") +
                     dataGeracao.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" referente a ") + mesAno +
                     QStringLiteral(" da empresa ") + filial->Nomeempresa() + QStringLiteral(" CNPJ: ") +
                     filial->Cgc() + QStringLiteral(".");
    TAvisosEmailMensagens avisos;
    return email.Envia(false, &avisos);
}
