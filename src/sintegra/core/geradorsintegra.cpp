#include "sintegra/core/geradorsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "platform/limitesarquivo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <cerrno>

namespace {

bool vazia(const QString& data) { return Apara(SomenteNumeros(data)).isEmpty(); }

// Why a write failed: the system's reason (a full disk says so) when it gave
// one, else the file's own text.
QString motivoDaFalha(const QFileDevice& arquivo, int erroSistema) {
    return erroSistema != 0 ? qt_error_string(erroSistema) : arquivo.errorString();
}

// Only a regular file is ever removed (the target was checked to be one).
void removeAlvo(const QString& nomeArquivo) {
    if (QFileInfo(nomeArquivo).isFile()) QFile::remove(nomeArquivo);
}

TResultadoGeracao resultado(TResultadoGeracao::Situacao s, const QString& motivo, const TDMSintegra& dm) {
    TResultadoGeracao r;
    r.situacao = s;
    r.motivo = motivo;
    r.divergencias = dm.Divergencias.Lista();
    return r;
}

// Empties the tables whose rows wait in a temporary file of the run, so
// that the file goes when the run ends, whether it wrote the file, was
// stopped or failed (the other tables stay for what reads them afterwards:
// the inventory's 74 lines, from which its prices are printed and saved).
void soltaArquivosDaExecucao(TDMSintegra& dm) {
    dm.ParaCada([](const QString& nome, auto& tabela, bool) {
        if constexpr (requires { tabela.Entregues(); })
            if (nome != QLatin1String("Tipo74")) tabela.Limpa();
    });
}

}  // namespace

QString TGeradorSintegra::VerificaPeriodo(const QString& dataIni, const QString& dataFim) {
    if (vazia(dataIni)) return QStringLiteral("Data inicial não pode ficar em branco!");
    QDate ini, fim;
    if (!ConverteData(dataIni, &ini) || !ini.isValid()) return QStringLiteral("Data Inicial inválida.");
    if (vazia(dataFim)) return QStringLiteral("Data final não pode ficar em branco!");
    if (!ConverteData(dataFim, &fim) || !fim.isValid()) return QStringLiteral("Data Final inválida.");
    if (fim < ini) return QStringLiteral("Data final não pode ser menor do que a data inicial!");
    return QString();
}

QString TGeradorSintegra::MensagemErroCriacao() {
    return QStringLiteral("Ocorreu um erro na criação do Arquivo. Verifique o diretório de criação\r"
                          "O Arquivo LerMe.txt será Excluído. Favor gera-lo Novamente. ");
}

QString TGeradorSintegra::VerificaDestino(const QString& nomeArquivo) {
    const auto recusa = [](const QString& motivo) {
        return MensagemErroCriacao() + QStringLiteral("\rMotivo: ") + motivo;
    };
    if (Apara(nomeArquivo).isEmpty()) return recusa(QStringLiteral("nenhum nome de arquivo foi informado."));
    // The file takes the place of what is at that name: only a regular file
    // (or a link to one) may be replaced, never a folder, a FIFO or a device.
    const QFileInfo destino(nomeArquivo);
    if (destino.isDir()) return recusa(QStringLiteral("\"%1\" é uma pasta.").arg(nomeArquivo));
    if (destino.exists() && !destino.isFile())
        return recusa(QStringLiteral("\"%1\" não é um arquivo comum (é um dispositivo, FIFO ou socket).")
                          .arg(nomeArquivo));
    // A name or path longer than the system takes would fail only when the
    // written file is put in its place, after the whole gathering. The file
    // is written beside its name first, under the name and 7 characters
    // more (".XXXXXX"), so that room is kept too; accented letters take two
    // bytes of the system's limits.
    constexpr int kTemporario = 7;
    const QString pasta = destino.absolutePath();
    const int maximoNome = platform::maximoBytesNome(pasta) - kTemporario;
    if (platform::bytesNoSistema(destino.fileName()) > maximoNome)
        return recusa(QStringLiteral("o nome do arquivo é longo demais: use um nome de até %1 caracteres "
                                     "(letras acentuadas contam como dois).")
                          .arg(maximoNome));
    const int maximoCaminho = platform::maximoBytesCaminho(pasta) - 1 - kTemporario;
    if (platform::bytesNoSistema(destino.absoluteFilePath()) > maximoCaminho)
        return recusa(QStringLiteral("o caminho do arquivo é longo demais: use uma pasta e um nome de até %1 "
                                     "caracteres ao todo (letras acentuadas contam como dois).")
                          .arg(maximoCaminho));
    return QString();
}

QString TGeradorSintegra::PerguntaContingencia() {
    return QStringLiteral("De acordo com o período informado para a geração do arquivo Sintegra, \r"
                          "foram encontrados registros de NFC-e em contingência. \rDeseja continuar?");
}

TGeradorSintegra::TContatoFilial TGeradorSintegra::ContatoDaFilial(const QSqlRecord& filial) {
    TContatoFilial c;
    c.Telefone = ZeroEsquerda(SomenteNumeros(filial.value(QStringLiteral("Telefone")).toString()), 10);
    c.Fax = AlinhaDireita(c.Telefone, 10);
    c.Cep = filial.value(QStringLiteral("Cep")).toString();
    const QString endereco = filial.value(QStringLiteral("Endereco")).toString();
    const qsizetype virgula = endereco.indexOf(QLatin1Char(','));
    if (virgula >= 0) c.Numero = endereco.mid(virgula + 1).left(5);
    return c;
}

QString TGeradorSintegra::NumeroEndereco(const QString& numero) {
    if (numero.isEmpty()) return numero;
    bool inteiro = false;
    numero.trimmed().toInt(&inteiro);
    return inteiro ? ZeroEsquerda(numero.trimmed(), 5) : CompletaDireita(numero, 5, QLatin1Char(' '));
}

TResultadoGeracao TGeradorSintegra::Gera(const TOpcoesGeracao& opcoes, TDadosArquivoSintegra dados,
                                         const QString& nomeArquivo, IProgressoSintegra* progresso,
                                         IDialogoSintegra* dialogo) {
    using S = TResultadoGeracao::Situacao;
    m_dm.Divergencias.Limpa();

    const QString periodo = VerificaPeriodo(opcoes.DataInicial, opcoes.DataFinal);
    if (!periodo.isEmpty()) return resultado(S::Falhou, periodo, m_dm);
    dados.DataIni = opcoes.DataInicial;
    dados.DataFim = opcoes.DataFinal;
    const QString destino = VerificaDestino(nomeArquivo);
    if (!destino.isEmpty()) return resultado(S::Falhou, destino, m_dm);

    // NFC-e still in contingency in the period: the user decides; declining
    // touches nothing.
    if (ExisteNfceContingencia &&
        ExisteNfceContingencia(opcoes.DataInicial, opcoes.DataFinal, QString(), m_dm.CodEmpresa()) && dialogo &&
        !dialogo->pergunta(PerguntaContingencia()))
        return resultado(S::Interrompido, QString(), m_dm);

    // The file is created first, so that a folder where it cannot be
    // written stops the run before the (long) gathering. Nothing is written
    // at the target's name until the end: a file there that cannot be
    // replaced (a protected one) is kept as it is.
    QSaveFile arquivo(nomeArquivo);
    if (!arquivo.open(QIODevice::WriteOnly))
        return resultado(S::Falhou, MensagemErroCriacao() + QStringLiteral("\rMotivo: ") + arquivo.errorString(),
                         m_dm);
    // A branch without its row would give a header with no CNPJ, name or
    // state.
    const QString filial = m_dm.VerificaFilial();
    if (!filial.isEmpty()) {
        arquivo.cancelWriting();
        return resultado(S::Falhou, QStringLiteral("Erro ao gerar o Sintegra\rMotivo: ") + filial, m_dm);
    }
    const auto soltaArquivos = qScopeGuard([this] { soltaArquivosDaExecucao(m_dm); });
    try {
        if (!m_dm.GeraRegistros(opcoes, progresso, dialogo)) {
            // The user agreed to replace the file of that name: a stopped run
            // leaves nothing there that could pass for the new file.
            arquivo.cancelWriting();
            removeAlvo(nomeArquivo);
            return resultado(S::Interrompido, m_dm.MotivoInterrupcao(), m_dm);
        }
        TEscritorSintegra escritor(arquivo, m_dm, dados, m_dm.Divergencias, progresso);
        escritor.GravaArquivo();
        if (GeraXMLTron) GeraXMLTron(nomeArquivo);
        // What is still buffered is written here, where its failure (a full
        // disk) can be seen: the file is put in place only once all of it is
        // on disk.
        errno = 0;
        if (!arquivo.flush()) {
            const int erro = errno;
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(nomeArquivo, motivoDaFalha(arquivo, erro)));
        }
        if (!arquivo.commit())
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(nomeArquivo, arquivo.errorString()));
        TResultadoGeracao r = resultado(S::Gravado, QString(), m_dm);
        r.contagem = escritor.Contagem();
        r.linhasGravadas = escritor.LinhasGravadas();
        r.codigoConvenio = escritor.CodigoConvenioAtual();
        if (progresso) {
            progresso->texto(0, QStringLiteral("Arquivo Gerado..."));
            progresso->processaEventos();
        }
        return r;
    } catch (const std::exception& e) {
        arquivo.cancelWriting();
        removeAlvo(nomeArquivo);
        return resultado(S::Falhou, QStringLiteral("Erro ao gerar o Sintegra\rMotivo: ") + mensagemDe(e), m_dm);
    }
}
