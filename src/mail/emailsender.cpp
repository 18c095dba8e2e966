#include "mail/emailsender.h"

#include "base/configuracao.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/paradiv.h"
#include "data/querybdedbexpress.h"
#include "mail/configmail.h"
#include "mail/mail.h"
#include "platform/inifile.h"

#include <QFileInfo>

namespace {

const QString Origem = QStringLiteral("TEmailSender");

void registraErro(const QString& motivo) {
    getLogArquivo()->Erro(Origem, QStringLiteral("Erro ao enviar e-mail. Motivo:") + motivo);
}

}  // namespace

TEmailSender::TEmailSender(const QSqlDatabase& conexao) : FConexao(conexao) {
    if (TConfigMail::Existe()) {
        const platform::IniFile ini(TConfigMail::Arquivo());
        const QString secao = QStringLiteral("Email");
        FOpcaoEnvio = TConfigMail::LeOpcaoEnvio();
        FHost = ini.readString(secao, QStringLiteral("Servidor_smtp"), TConfigMail::PadraoServidor);
        FPorta = PortaSMTP();
        FNomeRemetente = ini.readString(secao, QStringLiteral("NomeEmpresa"), TConfigMail::PadraoNomeEmpresa);
        FEmailRemetente = ini.readString(secao, QStringLiteral("De"), TConfigMail::PadraoDe);
        FUsuario = ini.readString(secao, QStringLiteral("Usuario"), TConfigMail::PadraoUsuario);
        FSenha = ini.readString(secao, QStringLiteral("Senha"), TConfigMail::PadraoSenha);
        FSSL = ini.readString(secao, QStringLiteral("SSL"), QStringLiteral("S")) == QLatin1String("S");
        FCriptografia = ini.readString(secao, QStringLiteral("Criptografia"), QStringLiteral("N")) == QLatin1String("S");
        FAutenticaServidorhh =
            ini.readString(secao, QStringLiteral("AUTENTICASERVIDORHH"), QStringLiteral("S")) == QLatin1String("S");
        FArquivoConfiguracao = true;
    }
    Configura();
}

TEmailSender::TEmailSender(const QSqlDatabase& conexao, Padrao) : FConexao(conexao) {}

std::unique_ptr<TEmailSender> TEmailSender::CreatePadrao(const QSqlDatabase& conexao, bool) {
    std::unique_ptr<TEmailSender> s(new TEmailSender(conexao, Padrao{}));
    TParaDivDao dao(conexao);
    s->FEmailRemetente = dao.buscaParaDiv(QStringLiteral("EMAILPADRAOENVIO"))->CampoString;
    s->FUsuario = s->FEmailRemetente;
    s->FSenha = Decifra(dao.buscaParaDiv(QStringLiteral("SENHAEMAILPADRAOENVIO"))->CampoString);
    s->FHost = configuracao::valor("SMTPContaPadrao", QStringLiteral("smtp.veltrax.com.br"));
    s->FNomeRemetente = configuracao::valor("NomeContaPadrao", QStringLiteral("Veltrax Sistemas"));
    s->FPorta = 465;
    s->FOpcaoEnvio = 0;
    s->FSSL = true;
    s->FCriptografia = false;
    s->FAutenticaServidorhh = true;
    s->FArquivoConfiguracao = false;
    s->Configura();
    return s;
}

void TEmailSender::Configura() {
    FConta.host = FHost;
    FConta.porta = FPorta;
    FConta.usuario = FCriptografia && FUsuario.size() > 2 ? TConfigMail::Decodifica(FUsuario) : FUsuario;
    FConta.senha = FCriptografia && FSenha.size() > 2 ? TConfigMail::Decodifica(FSenha) : FSenha;
    FConta.tempoConexaoMs = 10000;
    FConta.tempoLeituraMs = 120000;
    FConta.tls = smtp::ModoTLS(FSSL, FAutenticaServidorhh);
}

void TEmailSender::AdicionaDestinatario(const QString& endereco, const QString& nome) {
    FMensagem.Destinatarios.append({endereco, nome});
}

void TEmailSender::setAssunto(const QString& texto) { FMensagem.Assunto = texto; }

void TEmailSender::setMensagem(const QString& texto) { FMensagem.Corpo = texto; }

void TEmailSender::AdicionaAnexo(const QStringList& lista) {
    try {
        if (lista.isEmpty()) throw Erro(QStringLiteral("A lista de anexos está vazia."));
        const QString caminho = lista.first();
        if (QFileInfo(caminho).isFile()) {
            FAnexos = lista;
            FMensagem.Anexos.append({caminho, QStringLiteral("application/octet-stream")});
        } else {
            getLogArquivo()->Info(Origem, QStringLiteral("Anexo não encontrado: ") + caminho);
        }
    } catch (const std::exception& e) {
        getLogArquivo()->Erro(Origem, QStringLiteral("Erro ao adicionar anexo: MotivoÇ") + mensagemDe(e));
    }
}

int TEmailSender::PortaSMTP() {
    TQueryBdeDbExpress q(FConexao);
    q.SQL() << QStringLiteral(" Select PortaComunicacao from ParaCad ");
    q.Open();
    const int porta = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("PortaComunicacao")).toInt();
    q.Close();
    return porta;
}

bool TEmailSender::Envia(const QString& destinatario, bool textoSimples) {
    switch (FOpcaoEnvio) {
    case 0: return EnviaSMTP(destinatario, textoSimples);
    case 1: return EnviaMAPI(destinatario);
    default: return false;
    }
}

bool TEmailSender::EnviaSMTP(const QString& destinatario, bool textoSimples) {
    try {
        if (!textoSimples && !FArquivoConfiguracao) return false;
        TMensagemEmail m = FMensagem;
        m.Remetente = {FEmailRemetente, FNomeRemetente};
        m.Destinatarios = {{destinatario, QStringLiteral("Destinatário")}};
        if (textoSimples) {
            m.Partes.clear();
            m.Anexos.clear();
            m.TipoConteudo = QStringLiteral("text/plain");
            m.Charset = QStringLiteral("utf-8");
        } else {
            m.TipoConteudo = QStringLiteral("text/html");
            m.Charset = QStringLiteral("ISO-8859-1");
            if (!m.Anexos.isEmpty())
                m.Partes.prepend({QStringLiteral("text/html"), QStringLiteral("ISO-8859-1"), m.Corpo});
        }
        const TResultadoSMTP r = TClienteSMTP::Envia(FConta, m);
        if (!r.ok()) {
            registraErro(r.mensagem);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        registraErro(mensagemDe(e));
        return false;
    }
}

bool TEmailSender::EnviaMAPI(const QString& destinatario) {
    try {
        TMail mail;
        mail.NomeRemetente = FNomeRemetente;
        mail.EmailRemetente = FEmailRemetente;
        mail.Destinatarios = destinatario;
        mail.Assunto = FMensagem.Assunto;
        mail.Mensagem = FMensagem.Corpo;
        mail.Anexos = FAnexos;
        mail.Envia();
        if (!mail.Enviado()) {
            registraErro(QStringLiteral("Email não foi enviado!"));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        registraErro(mensagemDe(e));
        return false;
    }
}
