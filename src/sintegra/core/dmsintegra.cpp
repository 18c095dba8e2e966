#include "sintegra/core/dmsintegra.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/configuracaosintegra.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/etapasgeracao.h"

#include <QScopeGuard>
#include <QSqlQuery>

using namespace sintegra;

// ---- Creation ------------------------------------------------------------------

TDMSintegra::TDMSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal, const QString& codEmpresa)
    : m_cnVeltrax(cnVeltrax),
      m_cnVeltraxLocal(cnVeltraxLocal.isValid() ? cnVeltraxLocal : cnVeltrax),
      m_codEmpresa(codEmpresa) {
    RecarregaParaLiv();
    ParaFat = LeRegistroUnico(m_cnVeltrax, QStringLiteral(
        "Select ParaFat.AvisarNOPErro, ParaFat.TipoControleSubst, ParaNF.SolicitaMargemST, "
        "ParaNf.SOMARFRETECIFTOTALNF, ParaFat.ICMSBASEREDUZIDA From ParaFat, ParaNF"));
    ParaNf = LeRegistroUnico(m_cnVeltrax,
                             QStringLiteral("Select SOMARFRETECIFTOTALNF, ConsideraDescontoIPI, DescAbateIcms From ParaNf"));
    ParaNfce = LeRegistroUnico(m_cnVeltrax, QStringLiteral("Select DESCABATEICMS From PARANFCE"));
}

TDMSintegra::TDMSintegra() : TDMSintegra(TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal()) {}

TDMSintegra::~TDMSintegra() = default;

void TDMSintegra::RecarregaParaLiv() {
    ParaLiv = LeRegistroUnico(m_cnVeltraxLocal, QStringLiteral("Select * From ParaLiv"));
}

void TDMSintegra::LimpaTabelas() {
    TTabelasSintegra::Limpa();
    fechaLeitores();
    m_comandosLeitoresFechados = 0;

    // Each run sees the database as it is now.
    LimpaCacheCatalogo(m_cnVeltrax);
    LimpaCacheCatalogo(m_cnVeltraxLocal);
    m_cadastros.Limpa();
    m_despesas54.Limpa();
    m_produtosAusentes.clear();
    m_materiaisAusentes.clear();
    m_reducoesZ.reset();
    m_diasEncerramentos.reset();
    m_reducoesZForaDoPeriodo.clear();
    m_reducoesComTotalizadores.clear();
    m_totalizadoresZ.reset();
    m_fornecedoresPorCnpj.reset();
    cdsCfop.clear();
}

// ---- Services ----------------------------------------------------------------------

namespace {

// Whether two connections name the same database.
bool mesmoBanco(const QSqlDatabase& a, const QSqlDatabase& b) {
    return a.connectionName() == b.connectionName() ||
           (a.hostName() == b.hostName() && a.port() == b.port() && a.databaseName() == b.databaseName());
}

}  // namespace

firebird::TLeitor& TDMSintegra::Leitor() {
    if (!m_leitor) m_leitor = std::make_unique<firebird::TLeitor>(m_cnVeltrax);
    return *m_leitor;
}

firebird::TLeitor& TDMSintegra::LeitorLocal() {
    if (mesmoBanco(m_cnVeltraxLocal, m_cnVeltrax)) return Leitor();
    if (!m_leitorLocal) m_leitorLocal = std::make_unique<firebird::TLeitor>(m_cnVeltraxLocal);
    return *m_leitorLocal;
}

void TDMSintegra::fechaLeitores() {
    for (std::unique_ptr<firebird::TLeitor>* l : {&m_leitor, &m_leitorLocal})
        if (*l) {
            m_comandosLeitoresFechados += (*l)->Execucoes();
            l->reset();
        }
}

qint64 TDMSintegra::ComandosLeitores() const {
    qint64 n = m_comandosLeitoresFechados;
    for (const std::unique_ptr<firebird::TLeitor>* l : {&m_leitor, &m_leitorLocal})
        if (*l) n += (*l)->Execucoes();
    return n;
}

QString TDMSintegra::CodEmpresa() const { return m_codEmpresa.isNull() ? CodEmpresaLogada.get() : m_codEmpresa; }

bool TDMSintegra::ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo) {
    return ::ExisteCampo(conexao, tabela, campo);
}

QDate TDMSintegra::DataInicialData() const {
    return m_emExecucao && m_dataInicial.isValid() ? m_dataInicial : DataDoTexto(DataInicial);
}

QDate TDMSintegra::DataFinalData() const {
    return m_emExecucao && m_dataFinal.isValid() ? m_dataFinal : DataDoTexto(DataFinal);
}

// ---- Warnings -------------------------------------------------------------------------

void TDMSintegra::AdicionaMensagem(const QString& texto) {
    if (MostraMensagens) Divergencias.Adiciona(texto);
}

// ---- Branch header ------------------------------------------------------------------

void TDMSintegra::AbreFiliais() { Filiais = LeFilial(); }

QSqlRecord TDMSintegra::LeFilial() const {
    QSqlQuery q = Prepara(m_cnVeltraxLocal, QStringLiteral("Select * From Filiais Where CodEmpresa = :PCodEmpresa"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    Executa(q);
    return PrimeiroRegistro(q);
}

QString TDMSintegra::VerificaFilial() const {
    if (!LeFilial().value(QStringLiteral("CODEMPRESA")).isNull()) return QString();
    if (Apara(CodEmpresa()).isEmpty()) return QStringLiteral("Nenhuma filial foi informada para a geração do Sintegra.");
    return QStringLiteral("A filial \"%1\" não está cadastrada na tabela Filiais.").arg(CodEmpresa());
}

void TDMSintegra::leCabecalho() {
    AbreFiliais();
    auto campo = [this](const char* nome) { return Apara(Texto(Filiais, QLatin1String(nome))); };
    CNPJEmpresa = campo("CGC");
    InscEstEmpresa = campo("InscEst");
    RazaoSocialEmpresa = campo("RazaoSocial");
    CabNomeEmpresa = campo("NomeEmpresa");
    CidadeEmpresa = Apara(NomeCidade(campo("CodCidade")));
    UFEmpresa = campo("Estado");
    EnderecoEmpresa = campo("Endereco");
    BairroEmpresa = campo("Bairro");
    CepEmpresa = campo("Cep");
    UsarIPI = campo("UsarIPI") == QLatin1String("S");
}

int TDMSintegra::CodigoLayoutDe(const QDate& dataFinal) {
    if (dataFinal <= QDate(2002, 12, 31)) return 1;
    if (dataFinal <= QDate(2003, 12, 31)) return 2;
    return 3;
}

int TDMSintegra::VendasECFSemSerie(const QDate& inicio, const QDate& fim) {
    // Older databases have no branch column in PDVFISC (one branch per
    // database) and no cancellation mark on the sales.
    const QString pdvFisc = QStringLiteral("PDVFISC");
    const QString codEmp = QStringLiteral("CODEMPRESA");
    const QString cancelado = QStringLiteral("CANCELADO");
    LimpaCacheCatalogo(m_cnVeltrax);   // the columns as they are now
    const bool porFilial = ExisteCampo(m_cnVeltrax, pdvFisc, codEmp);
    const bool comCancelamento = porFilial && ExisteCampo(m_cnVeltrax, QStringLiteral("ENCERRA"), cancelado) &&
                                 ExisteCampo(m_cnVeltrax, QStringLiteral("VENDPDV"), cancelado);
    QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM VENDPDV V "
        "INNER JOIN ENCERRA E ON E.PDV = V.PDV AND E.CUPOM = V.CUPOM%1 "
        "INNER JOIN PDVFISC P ON SUBSTRING(V.MAQUINA FROM 2 FOR 4) = P.MAQUINA%2 "
        "INNER JOIN PRODUTO PR ON PR.CODPROD = V.CODPROD "
        "WHERE E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim "
        "AND (P.NUMSERIE IS NULL OR TRIM(P.NUMSERIE) = '')")
                      .arg(porFilial ? QStringLiteral(" AND E.CODEMPRESA = V.CODEMPRESA") : QString(),
                           porFilial ? QStringLiteral(" AND P.CODEMPRESA = V.CODEMPRESA") : QString());
    if (porFilial) sql += QStringLiteral(" AND E.CODEMPRESA = :PCodEmpresa");
    if (comCancelamento)
        sql += QStringLiteral(" AND (E.CANCELADO <> 'S' OR E.CANCELADO IS NULL)"
                              " AND (V.CANCELADO <> 'S' OR V.CANCELADO IS NULL)");
    QSqlQuery q = Prepara(m_cnVeltrax, sql);
    q.bindValue(QStringLiteral(":PDataIni"), inicio);
    q.bindValue(QStringLiteral(":PDataFim"), fim);
    if (porFilial) q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    Executa(q);
    return q.next() ? q.value(0).toInt() : 0;
}

QString TDMSintegra::NomeCidade(const QString& codCidade) {
    if (Apara(codCidade).isEmpty()) return QString();
    QSqlQuery q = Prepara(m_cnVeltraxLocal, QStringLiteral("Select Cidade From Cidades Where CodCidade = :PCodCidade"));
    q.bindValue(QStringLiteral(":PCodCidade"), codCidade);
    Executa(q);
    return q.next() ? firebird::valor(q, 0).toString() : QString();
}

bool TDMSintegra::GeraDecretoMG() const {
    if (Apara(Texto(LeFilial(), QStringLiteral("Estado"))) != QLatin1String("MG")) return false;
    return DecretoMGMarcado(m_cnVeltrax, CodEmpresa());
}

// ---- The run ------------------------------------------------------------------------------

bool TDMSintegra::GeraRegistros(const TOpcoesGeracao& opcoes, IProgressoSintegra* progresso,
                                IDialogoSintegra* dialogo) {
    if (m_emExecucao) throw Erro(QStringLiteral("A geração do Sintegra já está em andamento."));
    m_emExecucao = true;
    m_andamento.setProgresso(progresso);
    m_dialogo = dialogo;
    const auto fim = qScopeGuard([this] {
        fechaLeitores();
        m_emExecucao = false;
        m_andamento.setProgresso(nullptr);
        m_dialogo = nullptr;
    });

    LimpaTabelas();
    Divergencias.Limpa();
    m_motivoInterrupcao.clear();
    static_cast<TOpcoesGeracao&>(*this) = opcoes;
    m_dataInicial = m_dataFinal = QDate();
    m_dataInicial = DataDoTexto(DataInicial);
    m_dataFinal = DataDoTexto(DataFinal);
    CodigoLayout = CodigoLayoutDe(m_dataFinal);
    leCabecalho();

    for (const TEtapaGeracao& etapa : EtapasGeracao()) {
        if (!etapa.Ativa(opcoes)) continue;
        // A check that fails stops the run: nothing may be written from a
        // half-gathered period.
        if (!etapa.Executa(*this)) return false;
    }
    MostraStatus(1, QString());
    return true;
}

