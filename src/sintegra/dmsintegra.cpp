/*
 * Gathers the records of a Sintegra run for one branch and one period into in-memory tables,
 * reading from a Firebird database. GeraRegistros drives the run: it empties the tables, loads the
 * branch header, copies the options into members and then calls the stages that the options turn
 * on. The AdicionaRegistro methods take the values of a document or item and either merge them
 * into a matching row or append a new one; registers 54, 61R and 74 also hand their product to
 * AdicionaRegistro75, which looks it up once. These methods read UFEmpresa, the period and
 * MostraMensagens from the object, so the header and options must be loaded before they are
 * called. Failed SQL and unreadable dates or numbers surface as exceptions.
 */
#include "sintegra/dmsintegra.h"

#include "data/firebird.h"

#include "app/conexoesmenu.h"
#include "app/globais.h"
#include "common/datas.h"
#include "common/erro.h"
#include "common/funcoes.h"
#include "common/funcoesbd.h"
#include "common/messageutil.h"
#include "data/conexao.h"

#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Callers must pass one of these two values as `origem`, spelled exactly so. codigoRegistro tests
// for the first and AdicionaRegistro75 for the second, so another value would get the "M" prefix
// in one and be looked up as a product in the other.
const QString kProduto = QStringLiteral("Produto");
const QString kMateriais = QStringLiteral("Materiais");

// Forward-only lets the driver skip caching rows, so callers may only step with next(). It is set
// before prepare, and a statement that cannot be prepared becomes an exception with the translated
// database message.
QSqlQuery prepara(const QSqlDatabase& conexao, const QString& sql) {
    QSqlQuery q(conexao);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Erro(TraduzErroBanco(q.lastError().text()));
    return q;
}

// Bind all the placeholders before calling this. Since a failure throws, callers go straight to
// next() without testing a result.
void executa(QSqlQuery& q) {
    if (!q.exec()) throw Erro(TraduzErroBanco(q.lastError().text()));
}

QString texto(const QSqlQuery& q, const QString& campo) { return firebird::valor(q, campo).toString(); }
// A null column reads as 0 here, so a caller that must tell null from zero cannot use this.
double numero(const QSqlQuery& q, const QString& campo) { return q.value(campo).toDouble(); }
// Works on a record already copied out of its query, such as Filiais. A null field, or a name the
// record does not have, gives an empty string.
QString texto(const QSqlRecord& r, const QString& campo) { return r.value(campo).toString(); }

// Turns a conversion that reports failure into an exception, so the callers always go on with a
// converted date.
QDate dataDoTexto(const QString& texto) {
    QDate d;
    if (!ConverteData(texto, &d))
        throw ErroConversao(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d;
}

// Blanks around the number are accepted, but an empty text fails the conversion and throws. The
// message quotes the text as it came, before trimming.
qint64 inteiroDoTexto(const QString& texto) {
    bool ok = false;
    const qint64 n = Apara(texto).toLongLong(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

// A number typed with the program's decimal separator (a point is accepted too).
double numeroDoTexto(const QString& texto) {
    QString t = Apara(texto);
    // The program's separator becomes a point and the C locale does the parsing, so the result
    // does not depend on the machine's settings. With a comma as separator, "12,5" becomes "12.5".
    t.replace(SeparadorDecimal(), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido.").arg(texto));
    return v;
}

// The accumulators that total amounts pass each one through this before adding it, so their totals
// are sums of rounded parts and not rounded sums. Register 54 is the exception: it adds its
// amounts as they come.
double arredonda(double valor) { return ArredondaPorMascara(valor, 2); }

// A blank state registration is "ISENTO".
QString regraIE(const QString& ie) { return Apara(ie).isEmpty() ? QStringLiteral("ISENTO") : ie; }

// Material codes carry "M" in front, so that they stay apart from products.
QString codigoRegistro(const QString& codigo, const QString& origem) {
    // A blank code must stay blank: a lone "M" would look like a product to whoever tests the code
    // later. A material "123" becomes "M123", while a product "123" is left alone.
    if (origem == kProduto || Apara(codigo).isEmpty()) return codigo;
    return QLatin1Char('M') + codigo;
}

// 5 March 2024 gives "20240305". An invalid date gives an empty string, not an error.
QString yyyymmdd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

QString semSeparadores(QString descricao) {
    // Each character is replaced by a blank and not removed, so words stay apart and the length
    // does not change: "TUBO,PVC" becomes "TUBO PVC". The parameter is a copy, so the caller's
    // text is untouched.
    for (QChar c : {QLatin1Char(','), QLatin1Char('`'), QLatin1Char('"')}) descricao.replace(c, QLatin1Char(' '));
    return descricao;
}

// A date column as the suite shows it: the day, and the time when it has one.
QString textoData(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A timestamp at exactly midnight counts as having no time. So 05/03/2024 00:00:00 is
        // shown as "05/03/2024", while 08:30 on that day keeps its time.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    // Columns that are neither date nor timestamp, such as dates stored as text, are shown trimmed
    // but otherwise as they are. Null gives an empty string.
    return Apara(v.toString());
}

// Locates the line with the locate key of the model: found, it is changed by
// `aplica` (which may touch key fields); not found, `aplica` fills the model,
// which is appended.
template <class Tabela, class F>
void acumula(Tabela& tabela, typename Tabela::Linha modelo, F aplica) {
    // `aplica` runs on found and new lines alike and adds with +=, so the model must arrive with
    // its amounts at zero and only its identifying fields filled. A found line is changed through
    // Edita and not through the pointer, because the change may reach fields of the locate key.
    if (auto* linha = tabela.Localiza(modelo)) {
        tabela.Edita(*linha, aplica);
        return;
    }
    aplica(modelo);
    // Appending comes after `aplica`, so the line enters the table with its final field values,
    // including key fields that `aplica` may have replaced.
    tabela.Adiciona(std::move(modelo));
}

}  // namespace

// ---- Creation ------------------------------------------------------------------

TDMSintegra::TDMSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal, const QString& codEmpresa)
    : m_cnVeltrax(cnVeltrax),
      m_cnVeltraxLocal(cnVeltraxLocal.isValid() ? cnVeltraxLocal : cnVeltrax),
      m_codEmpresa(codEmpresa) {
    // The local connection can be used from here on, even if the caller gave an invalid one,
    // because the initializer has already put the main connection in its place.
    RecarregaParaLiv();
    // The two tables are joined without a condition, so there is a row only when both have one. If
    // either table is empty, the fields of both read as null.
    ParaFat = leRegistroUnico(m_cnVeltrax, QStringLiteral(
        "Select ParaFat.AvisarNOPErro, ParaFat.TipoControleSubst, ParaNF.SolicitaMargemST, "
        "ParaNf.SOMARFRETECIFTOTALNF, ParaFat.ICMSBASEREDUZIDA From ParaFat, ParaNF"));
    ParaNf = leRegistroUnico(m_cnVeltrax,
                             QStringLiteral("Select SOMARFRETECIFTOTALNF, ConsideraDescontoIPI, DescAbateIcms From ParaNf"));
    ParaNfce = leRegistroUnico(m_cnVeltrax, QStringLiteral("Select DESCABATEICMS From PARANFCE"));
    Gera60R = true;
}

TDMSintegra::TDMSintegra() : TDMSintegra(TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal()) {}

TDMSintegra::~TDMSintegra() = default;

// The first row of an executed query; its fields with null values when none.
QSqlRecord TDMSintegra::primeiroRegistro(QSqlQuery& q) {
    if (q.next()) return firebird::registro(q);
    QSqlRecord vazio = q.record();
    vazio.clearValues();
    return vazio;
}

// Meant for parameter tables with a single row: further rows are ignored, and no row gives a
// record of nulls instead of an error. Nothing is bound here, so the SQL must have no
// placeholders.
QSqlRecord TDMSintegra::leRegistroUnico(const QSqlDatabase& conexao, const QString& sql) {
    QSqlQuery q = prepara(conexao, sql);
    executa(q);
    return primeiroRegistro(q);
}

// Replaces the whole record, so it can be called again to pick up parameters that changed after
// the object was created.
void TDMSintegra::RecarregaParaLiv() {
    ParaLiv = leRegistroUnico(m_cnVeltraxLocal, QStringLiteral("Select * From ParaLiv"));
}

// A new record table must be emptied here too; otherwise its lines from one run would still be
// there in the next. The warnings are not touched, as GeraRegistros clears them itself.
void TDMSintegra::LimpaTabelas() {
    Tipo50.Limpa();
    Tipo51.Limpa();
    Tipo53.Limpa();
    Tipo54.Limpa();
    Tipo55.Limpa();
    Tipo60M.Limpa();
    Tipo60A.Limpa();
    Tipo60D.Limpa();
    Tipo60R.Limpa();
    Tipo60I.Limpa();
    Tipo61.Limpa();
    Tipo61R.Limpa();
    Tipo70.Limpa();
    Tipo71.Limpa();
    Tipo74.Limpa();
    Tipo75.Limpa();
    Tipo88SP02.Limpa();
    Tipo88SP03.Limpa();
    Tipo88SP04.Limpa();
    Tipo88SP05.Limpa();
    Tipo88CGam.Limpa();
    Tipo88DGam.Limpa();
    Tipo88EGam.Limpa();
    Tipo88QGam.Limpa();
    Tipo88stes.Limpa();
    Tipo88stitnf.Limpa();
    Tipo88EAN.Limpa();
    Tipo88SME.Limpa();
    Tipo88SMS.Limpa();
    Tipo88DV.Limpa();
    Tron.Limpa();

    // Each run sees the database as it is now.
    LimpaCacheCatalogo(m_cnVeltrax);
    LimpaCacheCatalogo(m_cnVeltraxLocal);
    // These sets must be emptied together with Tipo75. A code left in them would be skipped
    // without a query, even if the product had been registered since the last run.
    m_produtosAusentes.clear();
    m_materiaisAusentes.clear();
    // The lookup queries are dropped as well; AdicionaRegistro75 prepares them again when it first
    // needs them.
    m_qProduto.reset();
    m_qMaterial.reset();
}

// ---- Services ----------------------------------------------------------------------

QString TDMSintegra::CodEmpresa() const { return m_codEmpresa.isNull() ? CodEmpresaLogada.get() : m_codEmpresa; }

// The leading :: is needed. Without it the name would resolve to this same method, which would
// then call itself without end.
bool TDMSintegra::ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo) {
    return ::ExisteCampo(conexao, tabela, campo);
}

// The period is kept as text and parsed at each call, so these throw ErroConversao if the text is
// not a date.
QDate TDMSintegra::DataInicialData() const { return dataDoTexto(DataInicial); }
QDate TDMSintegra::DataFinalData() const { return dataDoTexto(DataFinal); }

IProgressoSintegra& TDMSintegra::Progresso() { return m_progresso ? *m_progresso : m_progressoNulo; }

// Processing events here lets the screen react in the middle of a run, which can include a request
// for another run. GeraRegistros refuses that through m_emExecucao.
void TDMSintegra::MostraStatus(int painel, const QString& texto) {
    Progresso().texto(painel, texto);
    Progresso().processaEventos();
}

// Must be called before the first AvancaProgresso of a stage, which counts on from the position
// and total stored here. With 120 items, panel 1 starts at "0/120".
void TDMSintegra::IniciaProgresso(const QString& texto, int total) {
    m_posicao = 0;
    m_maximo = total;
    IProgressoSintegra& p = Progresso();
    p.gauge(0, total);
    p.mostraGauge(true);
    p.texto(0, texto);
    p.texto(1, QStringLiteral("0/%1").arg(total));
    p.processaEventos();
}

// Call it once per item. The position is raised before it is shown, so the third call after a
// start with 120 items shows "3/120". It is not held at the total, so the total given at the start
// must match the number of calls.
void TDMSintegra::AvancaProgresso(const QString& textoPainel0) {
    ++m_posicao;
    IProgressoSintegra& p = Progresso();
    p.gauge(m_posicao, m_maximo);
    p.texto(0, textoPainel0);
    p.texto(1, QStringLiteral("%1/%2").arg(m_posicao).arg(m_maximo));
    p.processaEventos();
}

// Blanks the counter panel alone; the gauge and panel 0 keep what they last showed.
void TDMSintegra::FinalizaProgresso() { MostraStatus(1, QString()); }

// ---- Warnings -------------------------------------------------------------------------

void TDMSintegra::AdicionaMensagem(const QString& texto) {
    // With warnings off, the text is not remembered either, so it can still be listed once they
    // are turned on.
    if (!MostraMensagens) return;
    // The set answers whether a text was already listed, while the list keeps the warnings in the
    // order they first came up. The comparison is on the whole text, so the same problem in two
    // invoices gives two warnings when the number is part of it.
    if (m_mensagensListadas.contains(texto)) return;
    m_mensagensListadas.insert(texto);
    m_mensagens.append(texto);
}

// ---- Branch header ------------------------------------------------------------------

void TDMSintegra::AbreFiliais() { Filiais = LeFilial(); }

// If the branch code has no row, the result is a record of nulls and not an error, and the header
// fields built from it start from empty texts.
QSqlRecord TDMSintegra::LeFilial() const {
    QSqlQuery q = prepara(m_cnVeltraxLocal, QStringLiteral("Select * From Filiais Where CodEmpresa = :PCodEmpresa"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    executa(q);
    return primeiroRegistro(q);
}

// The final date alone decides, and each limit belongs to the earlier layout: 31/12/2002 gives 1,
// 01/01/2003 gives 2 and 01/01/2004 gives 3. A period from December 2003 to January 2004 therefore
// uses 3.
int TDMSintegra::CodigoLayoutDe(const QDate& dataFinal) {
    if (dataFinal <= QDate(2002, 12, 31)) return 1;
    if (dataFinal <= QDate(2003, 12, 31)) return 2;
    return 3;
}

// Counts the sale lines of the period whose printer has a null or blank serial number. It does not
// need a run, since it takes its period as parameters and clears the column cache itself.
int TDMSintegra::VendasECFSemSerie(const QDate& inicio, const QDate& fim) {
    // Older databases have no branch column in PDVFISC (one branch per
    // database) and no cancellation mark on the sales.
    const QString pdvFisc = QStringLiteral("PDVFISC");
    const QString codEmp = QStringLiteral("CODEMPRESA");
    const QString cancelado = QStringLiteral("CANCELADO");
    LimpaCacheCatalogo(m_cnVeltrax);   // the columns as they are now
    const bool porFilial = ExisteCampo(m_cnVeltrax, pdvFisc, codEmp);
    // Cancellation is considered only if both sales tables have the mark, since the condition
    // added below names both columns and would fail to prepare if one were absent.
    const bool comCancelamento = porFilial && ExisteCampo(m_cnVeltrax, QStringLiteral("ENCERRA"), cancelado) &&
                                 ExisteCampo(m_cnVeltrax, QStringLiteral("VENDPDV"), cancelado);
    // The printer is matched on characters 2 to 5 of the sale's machine code, so "A0012" meets
    // "0012". With a branch column, both joins also compare the branch, because the same machine
    // and receipt numbers may repeat between branches. The inner join on PRODUTO leaves out sales
    // of unregistered products.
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
    // The null tests are needed because in SQL a null mark compared with 'S' is neither true nor
    // false, so those sales would drop out of the count.
    if (comCancelamento)
        sql += QStringLiteral(" AND (E.CANCELADO <> 'S' OR E.CANCELADO IS NULL)"
                              " AND (V.CANCELADO <> 'S' OR V.CANCELADO IS NULL)");
    QSqlQuery q = prepara(m_cnVeltrax, sql);
    q.bindValue(QStringLiteral(":PDataIni"), inicio);
    q.bindValue(QStringLiteral(":PDataFim"), fim);
    // The placeholder exists only when the branch condition was added, so the binding follows the
    // same flag.
    if (porFilial) q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    executa(q);
    return q.next() ? q.value(0).toInt() : 0;
}

QString TDMSintegra::NomeCidade(const QString& codCidade) {
    // A blank code is answered without a query, and an unknown one also gives an empty name, so a
    // branch without a city does not stop the run.
    if (Apara(codCidade).isEmpty()) return QString();
    QSqlQuery q = prepara(m_cnVeltraxLocal, QStringLiteral("Select Cidade From Cidades Where CodCidade = :PCodCidade"));
    q.bindValue(QStringLiteral(":PCodCidade"), codCidade);
    executa(q);
    return q.next() ? firebird::valor(q, 0).toString() : QString();
}

// ---- The run ------------------------------------------------------------------------------

bool TDMSintegra::GeraRegistros(const TOpcoesGeracao& o, IProgressoSintegra* progresso) {
    // This test comes before the scope guard is created. A refused second call therefore leaves
    // the flag and the progress pointer of the running one alone.
    if (m_emExecucao) throw Erro(QStringLiteral("A geração do Sintegra já está em andamento."));
    m_emExecucao = true;
    m_progresso = progresso;
    // Runs on every way out, including the early return and exceptions. Without it, one failed run
    // would block all later ones and leave a pointer to a progress object that the caller may have
    // destroyed.
    const auto fim = qScopeGuard([this] {
        m_emExecucao = false;
        m_progresso = nullptr;
    });

    // 1. Empty tables.
    LimpaTabelas();

    // 2-3. Branch header.
    AbreFiliais();
    CNPJEmpresa = ZeroEsquerda(texto(Filiais, QStringLiteral("CGC")), 14);
    InscEstEmpresa = BrancoDireita(texto(Filiais, QStringLiteral("InscEst")), 14);
    RazaoSocialEmpresa = BrancoDireita(texto(Filiais, QStringLiteral("RazaoSocial")), 35);
    CabNomeEmpresa = BrancoDireita(texto(Filiais, QStringLiteral("NomeEmpresa")), 35);
    CidadeEmpresa = BrancoDireita(NomeCidade(texto(Filiais, QStringLiteral("CodCidade"))), 30);
    // AdicionaRegistro50 and the 88SP03 and 88SP04 methods compare against this state, so it has
    // to be set before a stage adds documents.
    UFEmpresa = BrancoDireita(texto(Filiais, QStringLiteral("Estado")), 2);
    EnderecoEmpresa = texto(Filiais, QStringLiteral("Endereco"));
    BairroEmpresa = texto(Filiais, QStringLiteral("Bairro"));
    CepEmpresa = texto(Filiais, QStringLiteral("Cep"));
    // Only an exact "S" turns IPI on; null, blank or any other value leaves it off.
    UsarIPI = texto(Filiais, QStringLiteral("UsarIPI")) == QLatin1String("S");

    // 4. Warnings and options.
    m_mensagens.clear();
    // The set is cleared along with the list. Left full, it would hold back warnings in this run
    // that had already been given in the previous one.
    m_mensagensListadas.clear();
    Opcoes = o;
    // From here on AdicionaMensagem follows the choice of this run. The options are copied into
    // members because the stages and accumulators read them there.
    MostraMensagens = o.MostraMensagens;
    DataInicial = o.DataIni;
    DataFinal = o.DataFim;
    DataEstoque = o.DataEstoque;
    DataInventarioSapi = o.DtInventarioSapi;
    SerieUEmBranco = o.CkSerieUEmBranco;
    ConverterUnidadeNF = o.ConverterUnidadeNF;
    UsaRefFabricanteCodBarra = o.chkCodBarra;
    GeraSAPI = o.CkSAPI;
    GeraGAM = o.CkGam;
    AjustaCentavos = o.ckAjustar;
    Gera60D = o.Reg60d;
    Gera60I = o.Reg60I;
    EstAtualOuEmData = o.EstAtualOuEmData;
    PrecoInventario = o.rgPrecoInventario;
    TipoCusto = o.rgCusto;
    // An unreadable final date throws here, before a stage has gathered documents.
    CodigoLayout = CodigoLayoutDe(dataDoTexto(o.DataFim));

    // 5-6. Printer closings and issued documents.
    if (o.ckECF) VerificaEncerramentosECF();
    if (o.ckNfSaidC) {
        GeraNotasSaida();
        if (MostraMensagens) VerificaSequenciaNotas();
        VerificaCTeInutilizados();
        VerificaCTe();
    }

    // 7. Z-reductions without their counter stop the run: nothing may be
    // written from a half-gathered period.
    if (!VerificaCRZZerado(DataInicial, DataFinal)) return false;

    // 8-16.
    if (o.ckECF) GeraRegistros60();
    if (o.ckNfEntrC) {
        GeraNotasEntrada();
        GeraConhecimentosFrete();
    }
    // SAPI and GAM replace the plain inventory. The SAPI inventory has its own option, CkSAPIEst,
    // so CkSAPI by itself only turns this one off.
    if (o.GeraInventario && !o.CkSAPI && !o.CkGam) VerificaInventario();
    if (o.CkSAPIEst) VerificaInventarioSAPI();
    if (o.CkGam) VerificaInventarioGAM();
    if (o.GNRE) GeraRegistro55();
    if (o.reg88SME) VerificaSemEntradas();
    if (o.reg88SMS) VerificaSemSaidas();
    if (o.reg88EAN) VerificaCodigoBarras();
    if (o.reg88DV) VerificaDevolucoes();
    // The two stages exclude each other: when both options are on, GeraDecreto47547 wins and
    // VerificaEstoqueST is not called.
    if (o.reg88STETSTITNF && !o.GeraDecreto47547) VerificaEstoqueST();
    if (o.GeraDecreto47547) VerificaDecretoMG(o.dataMudancaST);

    // 17.
    MostraStatus(1, QString());
    // Only true means that the selected stages all ran. After false or an exception, the tables
    // keep what had been gathered up to then until the next LimpaTabelas, so the caller must check
    // the result before using them.
    return true;
}

// ---- Z-reductions without their counter ------------------------------------------------

bool TDMSintegra::leReducoesSemContador(const QString& tabela, const QString& colunaData, const QString& filtro,
                                         const QDate& inicio, const QDate& fim, QStringList* datas) {
    // The two tables name the counter differently, so its column is chosen by the table and not
    // passed in as the date column is.
    const QString colunaContador =
        tabela == QLatin1String("REDUCAOZ_C") ? QStringLiteral("CONTADORREDUCOES") : QStringLiteral("CRZ");
    // Table, columns and filter cannot be bound, so they go in as text and must be fixed literals
    // like those in VerificaCRZZerado. A filter has to begin with " AND", as it is attached right
    // after the blank-counter test. The four texts are replaced in a single arg call, which keeps
    // a percent sign in one of them from being taken for a marker.
    QSqlQuery q = prepara(m_cnVeltrax, QStringLiteral(
        "SELECT %1 FROM %2 WHERE %1 BETWEEN :PDataIni AND :PDataFim "
        "AND (%3 IS NULL OR TRIM(%3) = '')%4 ORDER BY %1").arg(colunaData, tabela, colunaContador, filtro));
    q.bindValue(QStringLiteral(":PDataIni"), inicio);
    q.bindValue(QStringLiteral(":PDataFim"), fim);
    // The filter may be empty or come without a branch, and then there is no such placeholder to
    // bind.
    if (filtro.contains(QLatin1String(":PCodEmpresa"))) q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    executa(q);
    while (q.next()) datas->append(textoData(q.value(0)));
    // The answer looks at the whole list and not just at the rows read here, so the caller must
    // pass an empty one. A day with two such reductions is listed twice.
    return !datas->isEmpty();
}

// True means that no counter is missing and the run may go on. False comes after the user has been
// alerted, so the caller only has to stop.
bool TDMSintegra::VerificaCRZZerado(const QString& dataIni, const QString& dataFim) {
    const QDate inicio = dataDoTexto(dataIni);
    const QDate fim = dataDoTexto(dataFim);

    // Only the reductions of this branch: by the table's own branch column,
    // else through the printers registered for the branch.
    const QString pdvFisc = QStringLiteral("PDVFISC");
    // If the database offers neither way to tell the branch, the filter stays empty and the
    // reductions of the whole database are considered.
    QString filtroZ;
    if (ExisteCampo(m_cnVeltrax, QStringLiteral("REDUCAOZ_C"), QStringLiteral("CODEMPRESA")))
        filtroZ = QStringLiteral(" AND CODEMPRESA = :PCodEmpresa");
    else if (ExisteCampo(m_cnVeltrax, pdvFisc, QStringLiteral("CODEMPRESA")) &&
             ExisteCampo(m_cnVeltrax, pdvFisc, QStringLiteral("NUMSERIEDESCRIPTOGRAFADO")))
        filtroZ = QStringLiteral(" AND NUMSERIE IN (SELECT P.NUMSERIEDESCRIPTOGRAFADO FROM PDVFISC P "
                                 "WHERE P.CODEMPRESA = :PCodEmpresa)");
    // This table has one way to tell the branch, its own column; without that column it is read
    // unfiltered.
    const QString filtroRz = ExisteCampo(m_cnVeltrax, QStringLiteral("REDUCOESZ"), QStringLiteral("CODEMPRESA"))
                                 ? QStringLiteral(" AND CODEMPRESA = :PCodEmpresa")
                                 : QString();

    QStringList datas;
    QString tabela;
    // The second table is read only if the first has nothing to report, so the alert names a
    // single table. The list can be passed again because a false answer means that it is still
    // empty.
    if (leReducoesSemContador(QStringLiteral("REDUCAOZ_C"), QStringLiteral("DATAREDUCAO"), filtroZ, inicio, fim, &datas))
        tabela = QStringLiteral("REDUCAOZ_C");
    else if (leReducoesSemContador(QStringLiteral("REDUCOESZ"), QStringLiteral("DATAMOVIMENTO"), filtroRz, inicio, fim,
                                   &datas))
        tabela = QStringLiteral("REDUCOESZ");
    else
        return true;

    QString mensagem = QStringLiteral("Existem registros na tabela %1 com o CRZ zerado na(s) data(s):\r\n").arg(tabela);
    // Starts a new line after every third date, so seven dates come out as 3, 3 and 1.
    for (int i = 0; i < datas.size(); ++i) {
        mensagem += QLatin1Char(' ') + datas[i];
        if ((i + 1) % 3 == 0) mensagem += QStringLiteral("\r\n");
    }
    mensagem += QStringLiteral(".\r\nProcure a central de antendimentos.");
    // Shown directly and not through AdicionaMensagem, so it appears even when the run was asked
    // not to list warnings.
    TMessageUtil::Alerta(mensagem);
    return false;
}

// ---- Accumulators -----------------------------------------------------------------------

void TDMSintegra::AdicionaRegistro50(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                                     const QString& modelo, const QString& serie, const QString& numero,
                                     const QString& cfop, const QString& emitente, double valorTotal,
                                     double baseCalculo, const QString& aliquota, double valorIcms, double isenta,
                                     double outras, const QString& situacao) {
    // Only the fields that tell one line from another are filled here; the rest are set inside the
    // function given to acumula, so a found line is refreshed as well. If two calls of 100.00 and
    // 50.00 meet the same line, vlrtotal ends at 150.00.
    TRegistro50 m;
    m.DataEmissao = data;
    m.numnf = numero;
    m.SerieNf = serie;
    m.cfop = cfop;
    m.aliqicms = aliquota;
    m.CGC = cnpj;
    // All three conditions must hold, and they are compared as exact texts: a branch in "MG",
    // model "55" and situation "2". A cancelled document in another state, or of another model,
    // keeps the values it was called with.
    const bool canceladaMG = UFEmpresa == QLatin1String("MG") && modelo == QLatin1String("55") &&
                             situacao == QLatin1String("2");
    acumula(Tipo50, std::move(m), [&](TRegistro50& l) {
        l.Inscricao = regraIE(ie);
        l.uf = uf;
        l.modelonf = modelo;
        l.emitente = emitente;
        l.situacao = situacao;
        if (canceladaMG) {
            // A cancelled NF-e of a branch in Minas Gerais carries no values.
            l.vlrtotal = l.basecalc = l.vlricms = l.isenta = l.outras = 0;
            l.aliqicms = QStringLiteral("0000");
            return;
        }
        l.vlrtotal += arredonda(valorTotal);
        l.basecalc += arredonda(baseCalculo);
        l.vlricms += arredonda(valorIcms);
        l.isenta += arredonda(isenta);
        l.outras += arredonda(outras);
        l.aliqicms = aliquota;
    });
}

void TDMSintegra::AdicionaRegistro51(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                                     const QString& serie, const QString& numero, const QString& cfop,
                                     double valorTotal, double valorIpi, double isenta, double outras,
                                     const QString& situacao) {
    // Works like register 50 but carries IPI values, and the rate is not among the fields used to
    // find the line.
    TRegistro51 m;
    m.dataemissao = data;
    m.numnf = numero;
    m.serienf = serie;
    m.cfop = cfop;
    m.cgc = cnpj;
    acumula(Tipo51, std::move(m), [&](TRegistro51& l) {
        l.Inscricao = regraIE(ie);
        l.uf = uf;
        l.situacao = situacao;
        l.brancos = Brancos(20);
        l.vlrtotal += arredonda(valorTotal);
        l.valoripi += arredonda(valorIpi);
        // The floor applies after each addition, so a negative running value is not carried
        // forward: -5.00 followed by 10.00 ends at 10.00 and not at 5.00. The order of the calls
        // can therefore change the result.
        l.isenta = std::max(0.0, l.isenta + arredonda(isenta));
        l.outras = std::max(0.0, l.outras + arredonda(outras));
    });
}

void TDMSintegra::AdicionaRegistro53(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                                     const QString& modelo, const QString& serie, const QString& numero,
                                     const QString& cfop, const QString& emitente, double baseSubst,
                                     double valorSubst, double despesas, const QString& situacao,
                                     const QString& codAntecipacao) {
    // The anticipation code is filled before the search along with the document's fields, unlike
    // the other values, which are refreshed on the line found. The substitution base and tax end
    // up in basecalc and vlricms.
    TRegistro53 m;
    m.DataEmissao = data;
    m.numnf = numero;
    m.SerieNf = serie;
    m.cfop = cfop;
    m.CGC = cnpj;
    m.CodAntecipacao = codAntecipacao;
    acumula(Tipo53, std::move(m), [&](TRegistro53& l) {
        l.Inscricao = regraIE(ie);
        l.uf = uf;
        l.modelonf = modelo;
        l.emitente = emitente;
        l.situacao = situacao;
        l.Brancos = Brancos(29);
        l.basecalc += arredonda(baseSubst);
        l.vlricms += arredonda(valorSubst);
        l.Despesas += arredonda(despesas);
    });
}

void TDMSintegra::AdicionaRegistro54(const QString& cnpj, const QString& modelo, const QString& serie,
                                     const QString& numero, const QString& cfop, const QString& cst,
                                     const QString& item, const QString& codProd, double quantidade,
                                     double valorTotal, double desconto, double baseCalculo, double baseSubstituicao,
                                     double valorIpi, const QString& aliquota, const QString& origem) {
    TRegistro54 m;
    m.cgc = cnpj;
    m.ModeloNf = modelo;
    m.serienf = serie;
    m.numnf = numero;
    m.cfop = cfop;
    m.cst = cst;
    m.Item = item;
    // The stored code already carries the material prefix, whereas the charge-line test below
    // looks at the code as received.
    m.codprod = codigoRegistro(codProd, origem);
    m.quantidade = quantidade;
    m.valortotal = valorTotal;
    m.desconto = desconto;
    m.basecalc = baseCalculo;
    m.basesubst = baseSubstituicao;
    m.valoripi = valorIpi;
    m.aliqicms = aliquota;

    // Items with a product keep a line each; the charge lines of an invoice
    // (no product) fold into one per item number.
    TRegistro54* linha = Apara(codProd).isEmpty() ? Tipo54.Localiza(TRegistro54::Localiza(m)) : nullptr;
    // On a charge line the amounts add up, but quantity and rate take the last call's values.
    // Charges of 10.00 and then 5.00 under the same item number leave valortotal at 15.00.
    if (linha) {
        linha->quantidade = quantidade;
        linha->valortotal += valorTotal;
        linha->desconto += desconto;
        linha->basecalc += baseCalculo;
        linha->basesubst += baseSubstituicao;
        linha->valoripi += valorIpi;
        linha->aliqicms = aliquota;
    } else {
        Tipo54.Adiciona(std::move(m));
    }
    // The code is passed without the prefix, because AdicionaRegistro75 adds its own and a
    // material would otherwise become "MM123". The blank code of a charge line is ignored there.
    AdicionaRegistro75(codProd, origem);
}

void TDMSintegra::GeraRegistro55() {
    // Each payment in the period, both end dates included, gives one line, and nothing is merged.
    // The lines enter the table in order of payment date.
    QSqlQuery q = prepara(m_cnVeltrax, QStringLiteral(
        "Select * From CadGNRE Where DT_PAGAMENTO Between :PDtIni And :PDtFim Order By DT_PAGAMENTO"));
    q.bindValue(QStringLiteral(":PDtIni"), DataInicialData());
    q.bindValue(QStringLiteral(":PDtFim"), DataFinalData());
    executa(q);
    while (q.next()) {
        TRegistro55 l;
        l.NUMEROGNRE = texto(q, QStringLiteral("NUMEROGNRE"));
        l.CGCCPF = texto(q, QStringLiteral("CGCCPF"));
        l.INSCEST = texto(q, QStringLiteral("INSCEST"));
        l.DT_PAGAMENTO = q.value(QStringLiteral("DT_PAGAMENTO")).toDate();
        l.UF_SUBS = texto(q, QStringLiteral("UF_SUBS"));
        l.UF_FAVOR = texto(q, QStringLiteral("UF_FAVOR"));
        l.CODBANCO = texto(q, QStringLiteral("CODBANCO"));
        l.CODAGENCIA = texto(q, QStringLiteral("CODAGENCIA"));
        l.VLRGNRE = numero(q, QStringLiteral("VLRGNRE"));
        l.DT_VENCIMENTO = q.value(QStringLiteral("DT_VENCIMENTO")).toDate();
        l.MESANOREF = texto(q, QStringLiteral("MESANOREF"));
        l.CONVENIO = texto(q, QStringLiteral("CONVENIO"));
        Tipo55.Adiciona(std::move(l));
    }
}

void TDMSintegra::AdicionaRegistro61(const QString& data, const QString& modelo, const QString& serie,
                                     const QString& subSerie, const QString& numero, double valorTotal,
                                     double baseCalculo, double valorIcms, double isenta, double outras) {
    // Parsed before the table is touched, so a number that is not an integer throws without
    // leaving a half-filled line behind.
    const qint64 n = inteiroDoTexto(numero);
    TRegistro61 m;
    m.DataEmissao = data;
    m.modelonf = modelo;
    m.SerieNf = serie;
    m.SubSerie = subSerie;
    // These are the starting points of the search for the lowest and highest number: the first is
    // "999999" and the second "0", so an ordinary first document replaces both.
    m.NfInic = QStringLiteral("99999999").left(6);
    m.NfFim = QStringLiteral("0");
    TRegistro61& l = *Tipo61.LocalizaOuAdiciona(std::move(m)).first;
    // The comparison is by value, but the text is stored as received, with its leading zeros.
    // Documents 000120, 000118 and 000125 leave the range at 000118 to 000125, whatever their
    // order.
    if (n < inteiroDoTexto(l.NfInic)) l.NfInic = numero;
    if (inteiroDoTexto(l.NfFim) < n) l.NfFim = numero;
    l.vlrtotal += arredonda(valorTotal);
    l.basecalc += arredonda(baseCalculo);
    l.vlricms += arredonda(valorIcms);
    l.isenta += arredonda(isenta);
    l.outras += arredonda(outras);
    // The rate is a constant, so sales at different rates are totalled in the same line.
    l.aliqicms = QStringLiteral("0000");
}

void TDMSintegra::AdicionaRegistro61R(const QString& mesAno, const QString& codProd, const QString& aliquota,
                                      double quantidade, double valorBruto, double baseIcms) {
    TRegistro61R m;
    m.MesAno = mesAno;
    // The code is cut before the search, so that the search and the stored line use the same text.
    // Uncut, a long code would never match its own earlier line.
    m.CodProd = codProd.left(TRegistro61R::TamanhoCodProd);  // the field's width
    m.AliquotaICMS = aliquota;
    TRegistro61R& l = *Tipo61R.LocalizaOuAdiciona(std::move(m)).first;
    l.ValorBruto += arredonda(valorBruto);
    l.BaseICMS += arredonda(baseIcms);
    l.Quantidade += arredonda(quantidade);
    // Gets the full code, not the shortened one, and always as a product: this register has no
    // materials.
    AdicionaRegistro75(codProd, kProduto);
}

// A repeated bill is ignored and not added up, so the caller must pass the complete totals the
// first time.
void TDMSintegra::AdicionaRegistro70(const TRegistro70& linha) {
    // The first bill with a date and number wins.
    if (Tipo70.Existe(linha)) return;
    Tipo70.Adiciona(linha);
}

// Fills a line and leaves the test for repeats to the other overload. The registration and amounts
// are stored as given, without the "ISENTO" rule or the rounding that register 50 applies.
void TDMSintegra::AdicionaRegistro70(const QString& cnpj, const QString& ie, const QString& data, const QString& uf,
                                     const QString& modelo, const QString& serie, const QString& subSerie,
                                     const QString& numero, const QString& cfop, const QString& ciffob,
                                     const QString& situacao, double valorTotal, double baseCalculo,
                                     double valorIcms, double isenta, double outras, const QString& dataEntrada) {
    TRegistro70 l;
    l.CGC = cnpj;
    l.Inscricao = ie;
    l.DataEmissao = data;
    l.uf = uf;
    l.Modelo = modelo;
    l.Serie = serie;
    l.SubSerie = subSerie;
    l.Numero = numero;
    l.CFOP = cfop;
    l.ciffob = ciffob;
    l.Situacao = situacao;
    l.VlrTotal = valorTotal;
    l.BaseCalc = baseCalculo;
    l.VlrIcms = valorIcms;
    l.Isenta = isenta;
    l.outras = outras;
    l.Dt_Entrada = dataEntrada;
    AdicionaRegistro70(l);
}

// Every call appends a line, even for a product already listed, so it must be called once per
// product with the whole quantity.
void TDMSintegra::AdicionaRegistro74(const QString& dataInventario, const QString& codProd, const QString& origem,
                                     double quantidade, double preco) {
    const QDate data = dataDoTexto(dataInventario);
    TRegistro74 l;
    l.DataInventario = yyyymmdd(data);
    l.DatainvetarioFormatoData = data;
    l.CodProd = codigoRegistro(codProd, origem);
    l.Preco = preco;
    l.Quantidade = quantidade;
    // Only the product of the two is rounded; price and quantity stay in the line with all their
    // decimals.
    l.VlrProduto = arredonda(preco * quantidade);
    l.CodPosse = QStringLiteral("1");
    l.cgc = FormataValor(14, 0, 0);
    l.inscricao = Brancos(14);
    l.uf = Brancos(2);
    l.brancos = Brancos(45);
    Tipo74.Adiciona(std::move(l));
    AdicionaRegistro75(codProd, origem);
}

void TDMSintegra::AdicionaRegistro75(const QString& codProd, const QString& origem) {
    // Charge lines come here without a product and have nothing to register.
    if (Apara(codProd).isEmpty()) return;
    TRegistro75 l;
    // Kept as a function so that the dates are worked out only when a line is really going to be
    // added. The validity runs from the initial date to the last day of that same month:
    // 10/02/2024 gives 20240210 to 20240229.
    const auto periodo = [this, &l] {
        const QDate inicio = DataInicialData();
        l.DtInic = yyyymmdd(inicio);
        l.DtFim = yyyymmdd(UltimoDiaMes(inicio));
    };

    if (origem == kMateriais) {
        l.CodProd = QLatin1Char('M') + codProd;
        // A code that was found is in Tipo75 and one that was not is in the set, so each material
        // is queried at most once per run. The table holds the code with "M" and the set holds it
        // without.
        if (Tipo75.Existe(l) || m_materiaisAusentes.contains(codProd)) return;
        if (!m_qMaterial) {
            m_qMaterial = std::make_unique<QSqlQuery>(prepara(m_cnVeltraxLocal, QStringLiteral(
                "Select CodMat, Descricao, UnidadeSaida From Materiais Where CodMat = :PCodMat")));
        }
        QSqlQuery& q = *m_qMaterial;
        // The search uses at most the first six characters, while the line and the set of missing
        // codes keep the full code.
        q.bindValue(QStringLiteral(":PCodMat"), codProd.left(6));
        executa(q);
        const bool achou = q.next();
        if (!achou) {
            // Closes the cursor on this path too, so that the kept query can be executed again for
            // the next code.
            q.finish();
            m_materiaisAusentes.insert(codProd);
            AdicionaMensagem(QStringLiteral("Material ") + codProd + QStringLiteral(" Nao Encontrado !!!"));
            return;
        }
        periodo();
        // The query reads no tax columns for materials, so these fields get fixed zeros in the
        // width of their product counterparts.
        l.CodNCM = QStringLiteral("00000000");
        l.Descricao = semSeparadores(texto(q, QStringLiteral("Descricao")));
        l.Unidade = texto(q, QStringLiteral("UnidadeSaida"));
        l.CST = QStringLiteral("000");
        l.AliqIPI = QStringLiteral("0000");
        l.AliqICMS = QStringLiteral("0000");
        l.ReducaoBase = QStringLiteral("00000");
        l.BaseSubst = QString(13, QLatin1Char('0'));
        // The fields must be read before this point, since finishing the query gives up its
        // current row.
        q.finish();
        Tipo75.Adiciona(std::move(l));
        return;
    }

    l.CodProd = codProd;
    // Existe is asked while only the code is filled in, so a product must be recognisable by its
    // code alone. As with materials, this keeps the lookup to one query per code.
    if (Tipo75.Existe(l) || m_produtosAusentes.contains(codProd)) return;
    if (!m_qProduto) {
        // Prepared on first use and kept for the following products. The left join keeps products
        // without a fiscal classification, which a plain join would report as not found.
        m_qProduto = std::make_unique<QSqlQuery>(prepara(m_cnVeltraxLocal, QStringLiteral(
            "Select P.CodProd, P.Descricao, P.UnidadeSaida, P.CodTribut00, P.AliqIPI, P.AliqICMSReg00, "
            "P.BaseICMSReg00, P.PercBaseSubsTribSaida, P.Preco, C.CodigoNCM "
            "From Produto P Left Join ClasFisc C On C.CodClasFis = P.CodClasFis "
            "Where P.CodProd = :PCodProd")));
    }
    QSqlQuery& q = *m_qProduto;
    q.bindValue(QStringLiteral(":PCodProd"), codProd.left(6));
    executa(q);
    if (!q.next()) {
        q.finish();
        m_produtosAusentes.insert(codProd);
        AdicionaMensagem(QStringLiteral("Produto ") + codProd + QStringLiteral(" Não Encontrado !!!"));
        return;
    }
    periodo();
    const QString cst = Apara(texto(q, QStringLiteral("CodTribut00")));
    // A blank tax code becomes "000" and a shorter one is filled to three digits, so "20" is
    // stored as "020". The test below looks at the ending for that reason.
    l.CST = cst.isEmpty() ? QStringLiteral("000") : ZeroEsquerda(cst, 3);
    if (l.CST.endsWith(QLatin1String("20")) || l.CST.endsWith(QLatin1String("70"))) {
        // The column holds the percentage of the base that is taxed, while the record wants the
        // reduction with two implied decimals: a base of 60 gives (100 - 60) * 100 = 4000. A base
        // above 100 would come out negative and is held at 0.
        const double reducao = std::max(0.0, (100 - numero(q, QStringLiteral("BaseICMSReg00"))) * 100);
        l.ReducaoBase = FormataValor(5, 0, reducao);
    } else {
        l.ReducaoBase = QStringLiteral("00000");
    }
    const double percSubst = numero(q, QStringLiteral("PercBaseSubsTribSaida"));
    // Dividing the percentage by 100 and multiplying the amount by 100 for two implied decimals
    // cancel out, so the plain product is right: 40 percent of 10.00 gives 400, which reads as
    // 4.00.
    l.BaseSubst = percSubst > 0 ? FormataValor(13, 0, percSubst * numero(q, QStringLiteral("Preco")))
                                : QString(13, QLatin1Char('0'));
    // Codes starting with "P" or "S" get a fixed description and unit in place of the registered
    // ones. They still need a row in Produto, because the lookup has already taken place.
    if (codProd.startsWith(QLatin1Char('P'))) {
        l.Descricao = QStringLiteral("PRODUTO AVULSO");
        l.Unidade = QStringLiteral("UND");
    } else if (codProd.startsWith(QLatin1Char('S'))) {
        l.Descricao = QStringLiteral("SERVICO AVULSO");
        l.Unidade = QStringLiteral("UND");
    } else {
        l.Descricao = semSeparadores(texto(q, QStringLiteral("Descricao")));
        l.Unidade = texto(q, QStringLiteral("UnidadeSaida"));
    }
    l.CodNCM = ZeroEsquerda(texto(q, QStringLiteral("CodigoNCM")), 8);
    // Rates go in with two implied decimals, so 18 percent is written as 1800 in four digits.
    l.AliqIPI = FormataValor(4, 0, numero(q, QStringLiteral("AliqIPI")) * 100);
    l.AliqICMS = FormataValor(4, 0, numero(q, QStringLiteral("AliqICMSReg00")) * 100);
    q.finish();
    Tipo75.Adiciona(std::move(l));
}

void TDMSintegra::AdicionaRegistro88CGam(const QString& cnpj, const QString& modelo, const QString& serie,
                                         const QString& subSerie, const QString& numero, const QString& cfop,
                                         const QString& item, const QString& codProd, double quantidade,
                                         double baseSubst, double icmsStRepassar, double icmsStComplementar) {
    // Each item gets its own line, with no search for an earlier one, so calling this twice for an
    // item lists it twice.
    TRegistro88CGam l;
    l.CNPJ = cnpj;
    l.Modelo = modelo;
    l.Serie = serie;
    l.SubSerie = subSerie;
    l.Numero = numero;
    l.CFOP = cfop;
    l.Item = item;
    l.CodProd = codProd;
    l.Quantidade = quantidade;
    l.BaseSubst = baseSubst;
    l.IcmsStRepassar = icmsStRepassar;
    l.IcmsStComplementar = icmsStComplementar;
    Tipo88CGam.Adiciona(std::move(l));
}

void TDMSintegra::AdicionaRegistro88DGam(const QString& cnpj, const QString& ie, const QString& uf,
                                         const QString& modelo, const QString& serie, const QString& subSerie,
                                         const QString& numero, const QString& cfop, const QString& dataEmissao,
                                         const QString& dataEntrada) {
    // It can be called for each item of a document, since repeats change nothing. The values of
    // later calls are dropped and not merged.
    TRegistro88DGam l;
    l.CNPJ = cnpj;
    l.IE = ie;
    l.UF = uf;
    l.Modelo = modelo;
    l.Serie = serie;
    l.SubSerie = subSerie;
    l.Numero = numero;
    l.CFOP = cfop;
    l.DataEmissao = dataEmissao;
    l.DataEntrada = dataEntrada;
    Tipo88DGam.LocalizaOuAdiciona(std::move(l));  // the first document wins
}

void TDMSintegra::AdicionaRegistro88EGam(const QString& cnpj, const QString& ie, const QString& codProd,
                                         const QString& codSef) {
    TRegistro88EGam l;
    l.CNPJ = cnpj;
    l.IE = ie;
    l.CodProd = codProd;
    // A product without this code is still listed, with five zeros in its place.
    l.CodSef = Apara(codSef).isEmpty() ? QStringLiteral("00000") : codSef;
    Tipo88EGam.LocalizaOuAdiciona(std::move(l));  // one line per product
}

void TDMSintegra::AdicionaRegistro88SP03(const QString& cnpj, const QString& ie, const QString& dataEntrada,
                                         const QString& uf, const QString& modelo, const QString& serie,
                                         const QString& numero, const QString& cfop, const QString& emitente,
                                         double valorTotal, double baseIcms, const QString& aliquota,
                                         double valorIcms, double isenta, double outras, const QString& situacao,
                                         const QString& aliqInterna) {
    TRegistro88SP03 m;
    m.DataEntrada = dataEntrada;
    m.NumeroNF = numero;
    m.SerieNF = serie;
    m.CFOP = cfop;
    m.Aliquota = aliquota;
    m.CNPJ = cnpj;
    // The internal rate arrives as text and is stored as a number. Text that is not a number
    // throws here, before the table changes.
    m.AliqInterna = numeroDoTexto(aliqInterna);
    // A single comparison with the branch's state fills both Beneficio and MicroEmp: "2" for
    // another state and "0" for the same one.
    const QString foraDoEstado = uf != UFEmpresa ? QStringLiteral("2") : QStringLiteral("0");
    acumula(Tipo88SP03, std::move(m), [&](TRegistro88SP03& l) {
        l.IE = regraIE(ie);
        l.UF = uf;
        l.Modelo = modelo;
        l.Emitente = emitente;
        l.Situacao = situacao;
        l.DataEmissao = dataEntrada;
        l.Beneficio = foraDoEstado;
        l.MicroEmp = foraDoEstado;
        l.ValorTotal += arredonda(valorTotal);
        l.BaseICMS += arredonda(baseIcms);
        l.ValorICMS += arredonda(valorIcms);
        l.Isenta += arredonda(isenta);
        l.Outras += arredonda(outras);
    });
    // The comparison is exact, so the CFOP must come without a separator. Several calls for the
    // same document are harmless, because register 88SP05 keeps only the first.
    if (cfop == QLatin1String("1603"))
        AdicionaRegistro88SP05(cnpj, ie, dataEntrada, uf, modelo, serie, numero, cfop);
}

void TDMSintegra::AdicionaRegistro88SP04(const QString& cnpj, const QString& ie, const QString& data,
                                         const QString& uf, const QString& modelo, const QString& serie,
                                         const QString& subSerie, const QString& numero, const QString& cfop,
                                         const QString& ciffob, const QString& situacao, const QString& aliquota,
                                         const QString& aliqInterna, double valorTotal, double baseCalculo,
                                         double valorIcms, double isenta, double outras) {
    // Takes its values as they are and appends a line on every call: no rounding, no "ISENTO" rule
    // and no merging, unlike 88SP03.
    TRegistro88SP04 l;
    l.CNPJ = cnpj;
    l.IE = ie;
    l.DataEmissao = data;
    l.uf = uf;
    l.Modelo = modelo;
    l.Serie = serie;
    l.SubSerie = subSerie;
    l.Numero = numero;
    l.CFOP = cfop;
    l.ciffob = ciffob;
    l.Situacao = situacao;
    l.Aliquota = aliquota;
    l.AliqInterna = aliqInterna;
    l.VlrTotal = valorTotal;
    l.BaseCalc = baseCalculo;
    l.VlrIcms = valorIcms;
    l.Isenta = isenta;
    l.outras = outras;
    l.DataEntrada = data;
    // Same rule as in 88SP03: "2" when the state differs from the branch's and "0" when it is the
    // same.
    l.MicroEmp = uf != UFEmpresa ? QStringLiteral("2") : QStringLiteral("0");
    Tipo88SP04.Adiciona(std::move(l));
}

void TDMSintegra::AdicionaRegistro88SP05(const QString& cnpj, const QString& ie, const QString& dataEntrada,
                                         const QString& uf, const QString& modelo, const QString& serie,
                                         const QString& numero, const QString& cfop) {
    // Carries no amounts, so there is nothing to total when a document comes again. The entry date
    // also fills DataVisto.
    TRegistro88SP05 l;
    l.CNPJ = cnpj;
    l.IE = regraIE(ie);
    l.DataEntrada = dataEntrada;
    l.UF = uf;
    l.Modelo = modelo;
    l.SerieNF = serie;
    l.NumeroNF = numero;
    l.CFOP = cfop;
    l.Ressarcimento = QStringLiteral("0");
    l.DataVisto = dataEntrada;
    l.Brancos = Brancos(58);
    Tipo88SP05.LocalizaOuAdiciona(std::move(l));  // the first document wins
}

QDate TDMSintegra::UltimoDiaMes(const QDate& data) {
    // Going to day 1 first keeps addMonths from shortening the day in a shorter month. From
    // 15/02/2024 the steps are 01/02, 01/03 and 29/02; December passes through 1 January of the
    // next year.
    return QDate(data.year(), data.month(), 1).addMonths(1).addDays(-1);
}
