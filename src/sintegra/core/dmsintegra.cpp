/*
 * Drives the gathering of one period for a branch and holds what a run shares: connections, bulk
 * readers, lookup caches, the dates as parsed and the progress sink, kept in TDados behind
 * m_dados. GeraRegistros empties tables and caches, takes the options, parses the period, reads
 * the branch header and then runs the active stages in list order, stopping at the first that
 * returns false. The stages reach the shared state through the small accessors here, which open a
 * reader on first use. Closing a reader adds its statement count to a running total, so
 * ComandosLeitores still answers after the run.
 */
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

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

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace sintegra;

// ---- Creation ------------------------------------------------------------------

TDMSintegra::TDados::TDados(TDMSintegra& dm, const QSqlDatabase& conexao, const QSqlDatabase& conexaoLocal,
                            const QString& empresa)
    : cnVeltrax(conexao),
      cnVeltraxLocal(conexaoLocal.isValid() ? conexaoLocal : conexao),
      codEmpresa(empresa),
      cadastros(dm) {}

TDMSintegra::TDMSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal, const QString& codEmpresa)
    : m_dados(std::make_unique<TDados>(*this, cnVeltrax, cnVeltraxLocal, codEmpresa)) {
    RecarregaParaLiv();
    // The two tables are joined without a condition, so if either one is empty the query gives no
    // row and the columns of the other are missing too.
    ParaFat = LeRegistroUnico(m_dados->cnVeltrax, QStringLiteral(
        "Select ParaFat.AvisarNOPErro, ParaFat.TipoControleSubst, ParaNF.SolicitaMargemST, "
        "ParaNf.SOMARFRETECIFTOTALNF, ParaFat.ICMSBASEREDUZIDA From ParaFat, ParaNF"));
    ParaNf = LeRegistroUnico(m_dados->cnVeltrax,
                             QStringLiteral("Select SOMARFRETECIFTOTALNF, ConsideraDescontoIPI, DescAbateIcms From ParaNf"));
    ParaNfce = LeRegistroUnico(m_dados->cnVeltrax, QStringLiteral("Select DESCABATEICMS From PARANFCE"));
}

TDMSintegra::TDMSintegra() : TDMSintegra(TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete TDados to destroy it
// and the header only declares that type.
TDMSintegra::~TDMSintegra() = default;

void TDMSintegra::RecarregaParaLiv() {
    ParaLiv = LeRegistroUnico(m_dados->cnVeltraxLocal, QStringLiteral("Select * From ParaLiv"));
}

void TDMSintegra::LimpaTabelas() {
    TTabelasSintegra::Limpa();
    // Closing comes before the count is zeroed, because closing adds each reader's statements to
    // it. In the other order the new run would start with the statements of the old one.
    m_dados->fechaLeitores();
    m_dados->comandosLeitoresFechados = 0;

    // Each run sees the database as it is now.
    LimpaCacheCatalogo(m_dados->cnVeltrax);
    LimpaCacheCatalogo(m_dados->cnVeltraxLocal);
    m_dados->limpaCaches();
}

// A lookup that is kept for a run has to be emptied here as well, or the next run would answer
// from the data of the previous one.
void TDMSintegra::TDados::limpaCaches() {
    cadastros.Limpa();
    despesas54.Limpa();
    produtosAusentes.clear();
    materiaisAusentes.clear();
    listados75.clear();
    reducoesZ.reset();
    diasEncerramentos.reset();
    movimentosPeriodo.reset();
    reducoesZForaDoPeriodo.clear();
    reducoesComTotalizadores.clear();
    totalizadoresZ.reset();
    fornecedoresPorCnpj.reset();
    despesasCfop.clear();
}

// Both ends of the period belong to it. The dates stay set after a run ends, so emExecucao is what
// makes this false outside a run.
bool TDMSintegra::TDados::diaDoPeriodo(const QDate& dia) const {
    return emExecucao && dataInicial.isValid() && dataFinal.isValid() && dia >= dataInicial && dia <= dataFinal;
}

// ---- Services ----------------------------------------------------------------------

namespace {

// What a stage freed goes back to the system, not only the top of the heap:
// a stage's many small rows leave freed pages among the ones still used,
// which would otherwise count in the run's memory until it ends.
void devolveMemoriaLivre() {
#ifdef __GLIBC__
    // The argument is the slack to leave at the top of the heap; 0 keeps as little as possible.
    malloc_trim(0);
#endif
}

// Whether two connections name the same database.
bool mesmoBanco(const QSqlDatabase& a, const QSqlDatabase& b) {
    // Host, port and database name are compared as text, so one database spelled in two ways
    // counts as two and gets two readers.
    return a.connectionName() == b.connectionName() ||
           (a.hostName() == b.hostName() && a.port() == b.port() && a.databaseName() == b.databaseName());
}

}  // namespace

firebird::TLeitor& TDMSintegra::Leitor() {
    TDados& d = *m_dados;
    if (!d.leitor) d.leitor = std::make_unique<firebird::TLeitor>(d.cnVeltrax);
    return *d.leitor;
}

firebird::TLeitor& TDMSintegra::LeitorLocal() {
    TDados& d = *m_dados;
    // With one database both calls share one reader and its snapshot. leitorLocal then stays
    // empty, so the statements are not counted twice.
    if (mesmoBanco(d.cnVeltraxLocal, d.cnVeltrax)) return Leitor();
    if (!d.leitorLocal) d.leitorLocal = std::make_unique<firebird::TLeitor>(d.cnVeltraxLocal);
    return *d.leitorLocal;
}

void TDMSintegra::TDados::fechaLeitores() {
    // The loop goes over pointers to the two members, so that the reset empties the members
    // themselves.
    for (std::unique_ptr<firebird::TLeitor>* l : {&leitor, &leitorLocal})
        if (*l) {
            // The count is taken before the reset because it is lost with the reader.
            comandosLeitoresFechados += (*l)->Execucoes();
            l->reset();
        }
}

// Adds the open readers to those already closed: 120 statements from closed readers and 30 from an
// open one give 150.
qint64 TDMSintegra::ComandosLeitores() const {
    const TDados& d = *m_dados;
    qint64 n = d.comandosLeitoresFechados;
    for (const std::unique_ptr<firebird::TLeitor>* l : {&d.leitor, &d.leitorLocal})
        if (*l) n += (*l)->Execucoes();
    return n;
}

QString TDMSintegra::CodEmpresa() const {
    // Only a null code falls back to the logged branch. An empty text that is not null stays as
    // given, and VerificaFilial then answers that no branch was informed.
    return m_dados->codEmpresa.isNull() ? CodEmpresaLogada.get() : m_dados->codEmpresa;
}

QSqlDatabase TDMSintegra::CnVeltrax() const { return m_dados->cnVeltrax; }

QSqlDatabase TDMSintegra::CnVeltraxLocal() const { return m_dados->cnVeltraxLocal; }

sintegra::TCadastrosSintegra& TDMSintegra::Cadastros() { return m_dados->cadastros; }

bool TDMSintegra::EmExecucao() const { return m_dados->emExecucao; }

const QString& TDMSintegra::MotivoInterrupcao() const { return m_dados->motivoInterrupcao; }

bool TDMSintegra::ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo) {
    return ::ExisteCampo(conexao, tabela, campo);
}

QDate TDMSintegra::DataInicialData() const {
    const TDados& d = *m_dados;
    // During a run the date parsed at its start is used; outside a run, or before that parsing,
    // the option's text is parsed on each call.
    return d.emExecucao && d.dataInicial.isValid() ? d.dataInicial : DataDoTexto(DataInicial);
}

QDate TDMSintegra::DataFinalData() const {
    const TDados& d = *m_dados;
    return d.emExecucao && d.dataFinal.isValid() ? d.dataFinal : DataDoTexto(DataFinal);
}

// ---- Progress ----------------------------------------------------------------------------

TAndamento& TDMSintegra::Andamento() { return m_dados->andamento; }

void TDMSintegra::MostraStatus(int painel, const QString& texto) { m_dados->andamento.Texto(painel, texto); }

void TDMSintegra::IniciaProgresso(const QString& texto, int total) { m_dados->andamento.Inicia(texto, total); }

void TDMSintegra::AvancaProgresso(const QString& texto, const QString& documento) {
    m_dados->andamento.Avanca(texto, documento);
}

void TDMSintegra::FinalizaProgresso() { m_dados->andamento.Finaliza(); }

// ---- Warnings -------------------------------------------------------------------------

void TDMSintegra::AdicionaMensagem(const QString& texto) {
    if (MostraMensagens) Divergencias.Adiciona(texto);
}

// ---- Branch header ------------------------------------------------------------------

QSqlRecord TDMSintegra::LeFilial() const {
    QSqlQuery q = Prepara(m_dados->cnVeltraxLocal, QStringLiteral("Select * From Filiais Where CodEmpresa = :PCodEmpresa"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    Executa(q);
    return PrimeiroRegistro(q);
}

QString TDMSintegra::VerificaFilial() const {
    // The row is searched by this same column, so a row that was found cannot have it null; null
    // therefore means there is no row.
    if (!LeFilial().value(QStringLiteral("CODEMPRESA")).isNull()) return QString();
    if (Apara(CodEmpresa()).isEmpty()) return QStringLiteral("Nenhuma filial foi informada para a geração do Sintegra.");
    return QStringLiteral("A filial \"%1\" não está cadastrada na tabela Filiais.").arg(CodEmpresa());
}

namespace {

// Name of a city; empty when the code has no row.
QString nomeCidade(const QSqlDatabase& conexao, const QString& codCidade) {
    if (Apara(codCidade).isEmpty()) return QString();
    QSqlQuery q = Prepara(conexao, QStringLiteral("Select Cidade From Cidades Where CodCidade = :PCodCidade"));
    q.bindValue(QStringLiteral(":PCodCidade"), codCidade);
    Executa(q);
    return q.next() ? firebird::valor(q, 0).toString() : QString();
}

// Reads the branch row into Filiais and the header from it.
void leCabecalho(TDMSintegra& dm) {
    // The row must be stored first, since campo reads each header value from dm.Filiais.
    dm.Filiais = dm.LeFilial();
    auto campo = [&dm](const char* nome) { return Apara(Texto(dm.Filiais, QLatin1String(nome))); };
    dm.CNPJEmpresa = campo("CGC");
    dm.InscEstEmpresa = campo("InscEst");
    dm.RazaoSocialEmpresa = campo("RazaoSocial");
    dm.CabNomeEmpresa = campo("NomeEmpresa");
    dm.CidadeEmpresa = Apara(nomeCidade(dm.CnVeltraxLocal(), campo("CodCidade")));
    dm.UFEmpresa = campo("Estado");
    dm.EnderecoEmpresa = campo("Endereco");
    dm.BairroEmpresa = campo("Bairro");
    dm.CepEmpresa = campo("Cep");
    dm.UsarIPI = campo("UsarIPI") == QLatin1String("S");
}

}  // namespace

// The limits are inclusive: 31/12/2002 gives 1, 01/01/2003 gives 2 and 01/01/2004 gives 3. A null
// date sorts before valid ones in Qt and gives 1.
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
    LimpaCacheCatalogo(m_dados->cnVeltrax);   // the columns as they are now
    const bool porFilial = ExisteCampo(m_dados->cnVeltrax, pdvFisc, codEmp);
    // The filter below names the mark in both tables, so one table without the column is enough to
    // leave the filter out.
    const bool comCancelamento = porFilial && ExisteCampo(m_dados->cnVeltrax, QStringLiteral("ENCERRA"), cancelado) &&
                                 ExisteCampo(m_dados->cnVeltrax, QStringLiteral("VENDPDV"), cancelado);
    // Counts VENDPDV rows, not receipts: a receipt with three rows counts three. The machine is
    // matched by characters 2 to 5 of MAQUINA, so "A0001" meets printer "0001". The inner joins
    // drop sales whose printer is not in PDVFISC or whose product is not in PRODUTO.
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
    // The null test is needed because in SQL a null mark compared with 'S' is neither true nor
    // false, and the row would be dropped.
    if (comCancelamento)
        sql += QStringLiteral(" AND (E.CANCELADO <> 'S' OR E.CANCELADO IS NULL)"
                              " AND (V.CANCELADO <> 'S' OR V.CANCELADO IS NULL)");
    QSqlQuery q = Prepara(m_dados->cnVeltrax, sql);
    q.bindValue(QStringLiteral(":PDataIni"), inicio);
    q.bindValue(QStringLiteral(":PDataFim"), fim);
    // Bound only when the statement has the placeholder, that is, under the same condition that
    // added it.
    if (porFilial) q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    Executa(q);
    return q.next() ? q.value(0).toInt() : 0;
}

bool TDMSintegra::GeraDecretoMG() const {
    // The state is tested first, so a branch outside MG never reads the decree's parameter.
    if (Apara(Texto(LeFilial(), QStringLiteral("Estado"))) != QLatin1String("MG")) return false;
    return DecretoMGMarcado(m_dados->cnVeltrax, CodEmpresa());
}

// ---- The run ------------------------------------------------------------------------------

bool TDMSintegra::GeraRegistros(const TOpcoesGeracao& opcoes, IProgressoSintegra* progresso,
                                IDialogoSintegra* dialogo) {
    TDados& d = *m_dados;
    // Refused before the guard below exists; otherwise a nested call would close the readers and
    // clear the state of the run in progress.
    if (d.emExecucao) throw Erro(QStringLiteral("A geração do Sintegra já está em andamento."));
    d.emExecucao = true;
    d.andamento.setProgresso(progresso);
    d.dialogo = dialogo;
    // Runs on every way out, including a failed check and an exception from a stage, so a later
    // call is not refused and the caller's progress and dialog pointers are not kept.
    const auto fim = qScopeGuard([&d] {
        d.fechaLeitores();
        d.emExecucao = false;
        d.andamento.setProgresso(nullptr);
        d.dialogo = nullptr;
    });

    LimpaTabelas();
    Divergencias.Limpa();
    d.motivoInterrupcao.clear();
    // Assigns only the options base of this object; the tables and the header are separate bases
    // and are not touched.
    static_cast<TOpcoesGeracao&>(*this) = opcoes;
    // Both dates are cleared before parsing, so a text that raises does not leave the previous
    // period's dates behind.
    d.dataInicial = d.dataFinal = QDate();
    d.dataInicial = DataDoTexto(DataInicial);
    d.dataFinal = DataDoTexto(DataFinal);
    // Needs the final date parsed just above, since the layout follows the end of the period.
    CodigoLayout = CodigoLayoutDe(d.dataFinal);
    leCabecalho(*this);

    for (const TEtapaGeracao& etapa : EtapasGeracao()) {
        if (!etapa.Ativa(opcoes)) continue;
        if (progresso) progresso->etapa(etapa.Nome);
        // A check that fails stops the run: nothing may be written from a
        // half-gathered period.
        if (!etapa.Executa(*this)) return false;
        // Runs after each completed stage. The requires test picks, at compile time, the tables
        // that have GravaEntregues; for the others the body is empty.
        ParaCada([](const QString&, auto& tabela, bool) {
            if constexpr (requires { tabela.GravaEntregues(); }) tabela.GravaEntregues();
        });
        devolveMemoriaLivre();
    }
    MostraStatus(1, QString());
    return true;
}

