#include "data/sessao.h"

#include "base/erro.h"
#include "data/funcoesgerais.h"
#include "data/conexao.h"
#include "data/querybdedbexpress.h"

namespace {

// Module codes by number; 20 stands for any other code.
const char* const kSiglas[] = {"FAT", "BAN", "CXA", "REC", "PAG", "LIV", "LIT", "MLT", "MAT", "COM",
                               "CTB", "VD2", "PST", "ORS", "ECF", "SPD", "STG", "PED", "SCC", "ETG",
                               "",    "RGM", "MXT", "PLM", "NFC", "CTE", "ERP", "COC", "RNF"};
constexpr int kOutroSistema = 20;

}  // namespace

TSessao& TSessao::getInstancia() {
    static TSessao* instancia = new TSessao();  // lives until the process ends
    return *instancia;
}

void TSessao::setFilialLogada(const QString& codempresa) {
    {
        QWriteLocker l(&m_trava);
        m_filialLogada.reset();
    }
    try {
        std::shared_ptr<const TFiliais> filial = TFilialBO::getInstancia().buscaFilial(codempresa);
        QWriteLocker l(&m_trava);
        m_filialLogada = std::move(filial);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao definir a filial logada.\r") + mensagemDe(e));
    }
}

std::shared_ptr<const TFiliais> TSessao::getFilialLogada() const {
    QReadLocker l(&m_trava);
    if (!m_filialLogada) throw Erro(QStringLiteral("Filial Logada não definida."));
    return m_filialLogada;
}

void TSessao::setColFiliais() {
    {
        QWriteLocker l(&m_trava);
        m_filiais.reset();
    }
    try {
        std::shared_ptr<const TColFiliais> lista = TFilialBO::getInstancia().listaFiliais(QString(), QString());
        QWriteLocker l(&m_trava);
        m_filiais = std::move(lista);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao definir a coleção de filial.\r") + mensagemDe(e));
    }
}

std::shared_ptr<const TColFiliais> TSessao::getColFiliais() const {
    QReadLocker l(&m_trava);
    return m_filiais;
}

void TSessao::setUsuarioLogado(const QString& usuario) {
    try {
        std::shared_ptr<const TCadusua> u = TUsuarioBO::getInstancia().buscaUsuario(usuario);
        QWriteLocker l(&m_trava);
        m_usuarioLogado = std::move(u);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao definir usuário logado.\r") + mensagemDe(e));
    }
}

std::shared_ptr<const TCadusua> TSessao::getUsuarioLogado() const {
    QReadLocker l(&m_trava);
    if (!m_usuarioLogado) throw Erro(QStringLiteral("Usuário logado não definido."));
    return m_usuarioLogado;
}

void TSessao::setDataMovimento(const QDateTime& data) {
    QWriteLocker l(&m_trava);
    m_dataMovimento = data;
}

QDateTime TSessao::getDataMovimento() const {
    QReadLocker l(&m_trava);
    return m_dataMovimento;
}

void TSessao::setNivelAcesso(const QString& nivel, const QString& nome) {
    QWriteLocker l(&m_trava);
    if (!m_niveisAcesso) m_niveisAcesso = std::make_unique<TColNivelAcesso>();
    bool ok = false;
    int n = nivel.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 3) n = 0;
    TNivelAcesso entrada = m_niveisAcesso->busca(nome);
    entrada.Nivel = n;
    m_niveisAcesso->remove(entrada);
    m_niveisAcesso->adiciona(entrada);
}

void TSessao::limpaNiveisAcesso() {
    QWriteLocker l(&m_trava);
    m_niveisAcesso.reset();
}

TColNivelAcesso TSessao::getNiveisAcesso() const {
    QReadLocker l(&m_trava);
    return m_niveisAcesso ? *m_niveisAcesso : TColNivelAcesso();
}

QString TSessao::siglaDoSistema(int numero) {
    if (numero < 0 || numero >= static_cast<int>(std::size(kSiglas))) return QString();
    return QString::fromLatin1(kSiglas[numero]);
}

void TSessao::setSistema(const QString& codigo) {
    int numero = kOutroSistema;
    if (codigo == QLatin1String("CMP")) {
        numero = 9;
    } else if (!codigo.isEmpty()) {
        for (int i = 0; i < static_cast<int>(std::size(kSiglas)); ++i)
            if (codigo == QLatin1String(kSiglas[i])) numero = i;
    }
    QWriteLocker l(&m_trava);
    m_sistema = numero;
}

int TSessao::getSistema() const {
    QReadLocker l(&m_trava);
    return m_sistema;
}

QString TSessao::getSiglaSistema() const { return siglaDoSistema(getSistema()); }

void TSessao::setEmpresa(const QString& empresa) { QWriteLocker l(&m_trava); m_empresa = empresa; }
QString TSessao::getEmpresa() const { QReadLocker l(&m_trava); return m_empresa; }
void TSessao::setVersao(const QString& versao) { QWriteLocker l(&m_trava); m_versao = versao; }
QString TSessao::getVersao() const { QReadLocker l(&m_trava); return m_versao; }
void TSessao::setCodigoCliente(const QString& codigo) { QWriteLocker l(&m_trava); m_codigoCliente = codigo; }
QString TSessao::getCodigoCliente() const { QReadLocker l(&m_trava); return m_codigoCliente; }

QString TSessao::getNomeComputador() {
    QWriteLocker l(&m_trava);
    if (m_nomeComputador.isEmpty()) m_nomeComputador = TFuncoesGerais::getNomeComputador();
    return m_nomeComputador;
}

QString TSessao::getDescricaoEmpresa() const {
    QReadLocker l(&m_trava);
    if (!m_filialLogada) return QString();
    return m_empresa + QLatin1Char('/') + m_filialLogada->Codempresa() + QLatin1Char('-') + m_filialLogada->Nomeempresa();
}

QDateTime TSessao::getDataHoraServidor() const {
    try {
        TQueryBdeDbExpress q(TConexao::getInstancia().getConexao());
        q.SQL() << QStringLiteral("SELECT CURRENT_TIMESTAMP DATASERVIDOR FROM RDB$DATABASE");
        q.Open();
        const QDateTime d = q.FieldByName(QStringLiteral("DATASERVIDOR")).toDateTime();
        if (!d.isValid()) throw Erro(QStringLiteral("sem data"));
        return d;
    } catch (const std::exception&) {
        throw Erro(QStringLiteral("Falha ao buscar data/hora do servidor."));
    }
}
