/*
 * Runs one generation as a single pass: check the period, open the output, have the data module
 * fill its tables, let the writer turn them into lines, then commit. Failures inside the writing
 * stage travel as exceptions to one handler that cleans up and builds the message. The results
 * read through the getters belong to the latest call of Gera.
 */
#include "sintegra/geradorsintegra.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/funcoes.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Judges by digits alone, so a mask with only its separators, "  /  /    ", counts as blank rather
// than invalid.
bool vazia(const QString& data) { return Apara(SomenteNumeros(data)).isEmpty(); }

void removeAlvo(const QString& nomeArquivo) {
    if (QFile::exists(nomeArquivo)) QFile::remove(nomeArquivo);
}

}  // namespace

// The first failure wins, and the start date is judged completely before the end date. Equal dates
// pass: 01/03/2024 to 01/03/2024 is a one-day period.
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

bool TGeradorSintegra::Gera(const TOpcoesGeracao& opcoes, TDadosArquivoSintegra dados, const QString& nomeArquivo,
                            IProgressoSintegra* progresso) {
    m_erro.clear();
    m_divergencias.clear();
    m_contagem = TContagemSintegra();
    m_codigoConvenio = 0;
    m_linhas = 0;

    m_erro = VerificaPeriodo(opcoes.DataIni, opcoes.DataFim);
    if (!m_erro.isEmpty()) return false;
    // dados is a copy, so the caller's period stays untouched; the header records get the same
    // dates the gathering uses.
    dados.DataIni = opcoes.DataIni;
    dados.DataFim = opcoes.DataFim;

    // The file is created first, so that a folder where it cannot be
    // written stops the run before the (long) gathering.
    QSaveFile arquivo(nomeArquivo);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        m_erro = MensagemErroCriacao() + QStringLiteral("\rMotivo: ") + arquivo.errorString();
        removeAlvo(nomeArquivo);
        return false;
    }
    try {
        if (!m_dm.GeraRegistros(opcoes, progresso)) {
            arquivo.cancelWriting();
            removeAlvo(nomeArquivo);
            m_divergencias = m_dm.Mensagens();
            return false;
        }
        TEscritorSintegra escritor(arquivo, progresso);
        // escritor ends with the outer try block, so its divergences must be copied here before
        // the exception reaches the outer handler.
        try {
            escritor.GravaArquivo(m_dm, dados);
        } catch (...) {
            m_divergencias = m_dm.Mensagens() + escritor.Divergencias();
            throw;
        }
        m_divergencias = m_dm.Mensagens() + escritor.Divergencias();
        // Reached only when GravaArquivo returns normally; a failed write leaves the counts at
        // zero.
        m_contagem = escritor.Contagem();
        m_codigoConvenio = escritor.CodigoConvenioAtual();
        m_linhas = escritor.LinhasGravadas();
        // Until the commit, nomeArquivo still names the previous file, if there is one, so the
        // callback cannot read the new content there.
        if (GeraXMLTron) GeraXMLTron(nomeArquivo);
        if (!arquivo.commit())
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(nomeArquivo, arquivo.errorString()));
    } catch (const std::exception& e) {
        arquivo.cancelWriting();
        removeAlvo(nomeArquivo);
        m_erro = QStringLiteral("Erro ao gerar o Sintegra\rMotivo: ") + mensagemDe(e);
        return false;
    }
    if (progresso) {
        progresso->texto(0, QStringLiteral("Arquivo Gerado..."));
        progresso->processaEventos();
    }
    return true;
}
