// Stage: the branch's incoming invoices of the period, materials first (on
// the local connection), then goods. Every invoice takes the header route
// (its totals make the lines: documents without items, and the asset
// purchases of the firm whose rule asks for it) or the item route
// (itensnotaentrada.cpp); a closing pass over the items then writes the
// invoice's freight and charge lines. Registers 50, 51, 53, 54 and 70, with
// the options 88SP03, 88SP04 and the GAM-57 88C, 88D and 88E.

#include "sintegra/core/notasentrada.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/regrasempresas.h"

#include <QSqlQuery>
#include <algorithm>

using namespace sintegra;

namespace {

const QString kMateriais = QStringLiteral("Materiais");
const QString kProduto = QStringLiteral("Produto");
const QString kS = QStringLiteral("S");

// Transport documents: registers 70 by their totals, no closing pass.
const QStringList kModelosTransporte = {"08", "8B", "10", "11", "26", "57"};
// Models without the closing pass.
const QStringList kModelosSemFechamento = {"08", "8B", "10", "11", "26", "57", "21"};
// Models that, without items, take the header route.
const QStringList kModelosPeloCabecalho = {"01", "02", "03", "04", "06", "08", "8B", "10",
                                           "11", "21", "22", "26", "29", "55", "57"};
// Models whose items register 54 lists.
const QStringList kModelosComItens54 = {"01", "1A", "04", "55"};
// Asset purchases (characters 2 to 4 of the CFOP).
const QStringList kCfopsAtivo = {"551", "552", "553", "554", "555", "556", "557"};

QString semSeparadores(QString texto, const QString& caracteres) {
    for (QChar c : caracteres) texto.remove(c);
    return texto;
}

}  // namespace

// ---- The invoice -----------------------------------------------------------------------

QString TNotaEntrada::CfopCabecalho(int indice) const { return Apara(c.NOP.mid(indice * 5, 4)); }

bool TNotaEntrada::ItemST(const TItemNotaEntrada& item) const {
    return Tst > 0 && Apara(STPeloProduto ? item.SubstribProduto : item.Substrib) == QLatin1String("S");
}

// ---- The stage ---------------------------------------------------------------------------

void TDMSintegra::GeraNotasEntrada() {
    TNotasEntrada etapa(*this);
    etapa.ProcessaNotasEntrada(true);
    etapa.ProcessaNotasEntrada(false);
}

void TDMSintegra::VerificaCFOPNota(const QString& cfop) {
    if (Apara(QString(cfop).remove(QLatin1Char('/'))).isEmpty())
        AdicionaMensagem(QStringLiteral("Atenção!!!\rO CFOP da nota ") + NotaNumero + QStringLiteral(" está em branco."));
}

TNotasEntrada::TNotasEntrada(TDMSintegra& dm) : m_dm(dm) {
    m_regimeTributario = Apara(Texto(dm.Filiais, QStringLiteral("REGIMETRIBUTARIO")));
    m_ipiSempreOutras = Apara(Texto(dm.ParaLiv, QStringLiteral("IPISEMPREOUTRAS")));
    const QString empresa = NomeEmpresaGeral.get();
    m_ativoPeloCabecalho = RegraDaEmpresa(TRegraEmpresa::AtivoPeloCabecalho, empresa);
    m_fretePorContaDoDestinatario = RegraDaEmpresa(TRegraEmpresa::FreteSempreDoDestinatario, empresa);
}

double TNotasEntrada::Taxa(double percentual) { return ArredondaPorMascara(percentual * 100, 0) / 100; }

QSqlDatabase TNotasEntrada::conexao(bool materiais) const {
    return materiais ? m_dm.CnVeltraxLocal() : m_dm.CnVeltrax();
}

const TNotasEntrada::TOperacao& TNotasEntrada::operacao(const QString& codOper) {
    auto it = m_operacoes.constFind(codOper);
    if (it == m_operacoes.constEnd()) {
        // One read per operation in the run.
        const auto q = getOperacao(m_dm.CnVeltrax(), codOper);
        TOperacao o;
        if (!q->Eof()) {
            o.FreteIncideICMS = Apara(q->FieldByName(QStringLiteral("FRETEINCIDEICMS")).toString());
            o.OutrasDespesasTributadas = Apara(q->FieldByName(QStringLiteral("OUTRASDESPESASTRIBUTADAS")).toString());
        }
        it = m_operacoes.insert(codOper, o);
    }
    return *it;
}

bool TNotasEntrada::FreteIncideICMS(const TCabecalhoNotaEntrada& c) {
    if (m_dm.ExisteCampo(m_dm.CnVeltrax(), QStringLiteral("NFENTRC"), QStringLiteral("FRETEINCIDEICMS")) &&
        c.FreteIncideICMS != -1)
        return c.FreteIncideICMS == 1 && c.FreteNF > 0;
    return operacao(c.CodOper).FreteIncideICMS == kS;
}

bool TNotasEntrada::EncargosIncidemICMS(const TCabecalhoNotaEntrada& c) {
    if (m_dm.ExisteCampo(m_dm.CnVeltrax(), QStringLiteral("NFENTRC"), QStringLiteral("ENCARGOSINCIDEMICMS")) &&
        c.EncargosIncidemICMS != -1)
        return c.EncargosIncidemICMS == 1;
    return operacao(c.CodOper).OutrasDespesasTributadas == kS;
}

// ---- Reading ----------------------------------------------------------------------------

std::vector<TCabecalhoNotaEntrada> TNotasEntrada::leCabecalhos(bool materiais) {
    const QSqlDatabase cn = conexao(materiais);
    QString sql;
    if (materiais) {
        sql = QStringLiteral(
            "SELECT C.CODEMPRESA, C.NUMERONF, C.SERIE, C.DT_ENTRADA, C.DT_EMISSAO, C.CODFORNEC, C.FRETENF, C.TOTALNF, "
            "C.BASEICM, C.TOTALICM, C.ISENTOICM, C.OUTRASICM, C.DESCPERC, C.DESCVLRNF, C.BASEICMFRETENF, "
            "C.ALIQICMFRETENF, C.ENCNAOTRIBUT, C.ENCARGOS, C.ALIQICMSENCARGOS, C.BASEICMSST, C.ICMSUBSTIT, C.MODELO, "
            "CAST(C.NOP AS VARCHAR(19)) AS NOP, C.TOTALIPI, C.ISENTOIPI, C.OUTRASIPI, C.ENCFORANF, C.OBSLIVROFISCAL, "
            "C.ESPECIENF, C.DESCONTOABATEICMS, C.CODOPER, C.CIFFOB, C.NUMERONF AS NUMERONFORIGINAL, "
            "CAST(0 AS DOUBLE PRECISION) AS ICMSSTREPASSAR, CAST(0 AS DOUBLE PRECISION) AS ICMSSTCOMPLEMENTAR, "
            "CAST(0 AS DOUBLE PRECISION) AS IPIENCARGOS, CAST('NFENTRCMAT' AS VARCHAR(10)) AS NOMETABELA, "
            "1 AS IMPOSTOSCALCULADO, CAST(NULL AS VARCHAR(1)) AS NFEIMP, -1 AS FRETEINCIDEICMS, "
            "-1 AS ENCARGOSINCIDEMICMS, '0' AS ABATEICMSDESONERADO, ");
    } else {
        // The marks that newer databases keep per invoice; without them the
        // operation decides (as it does for an invoice that has none).
        const auto opcional = [&](const char* campo) {
            return m_dm.ExisteCampo(cn, QStringLiteral("NFENTRC"), QLatin1String(campo))
                       ? QStringLiteral("COALESCE(C.%1, -1) AS %1").arg(QLatin1String(campo))
                       : QStringLiteral("-1 AS %1").arg(QLatin1String(campo));
        };
        sql = QStringLiteral(
                  "SELECT C.CODEMPRESA, C.NUMERONF, C.SERIE, C.DT_ENTRADA, C.DT_EMISSAO, C.CODFORNEC, C.FRETENF, "
                  "C.TOTALNF, C.BASEICM, C.TOTALICM, C.ISENTOICM, C.OUTRASICM, C.DESCPERC, "
                  "COALESCE(C.DESCVLRNF, 0) AS DESCVLRNF, C.BASEICMFRETENF, C.ALIQICMFRETENF, C.ENCNAOTRIBUT, "
                  "C.ENCARGOS, C.ALIQICMSENCARGOS, CAST(0 AS DOUBLE PRECISION) AS BASEICMSST, C.ICMSUBSTIT, C.MODELO, "
                  "CAST(C.NOP || '/' || COALESCE(C.NOP2, '    /    ') AS VARCHAR(19)) AS NOP, C.TOTALIPI, "
                  "C.ISENTOIPI, C.OUTRASIPI, C.ENCFORANF, C.OBSLIVROFISCAL, C.ESPECIENF, C.DESCONTOABATEICMS, "
                  "C.CODOPER, C.CIFFOB, C.NUMERONFORIGINAL, C.NUMNFSAIDA, C.ICMSSTREPASSAR, C.ICMSSTCOMPLEMENTAR, "
                  "C.IPIENCARGOS, CAST('NFENTRC' AS VARCHAR(10)) AS NOMETABELA, C.IMPOSTOSCALCULADO, C.NFEIMP, "
                  "%1, %2, C.ABATEICMSDESONERADO, ")
                  .arg(opcional("FRETEINCIDEICMS"), opcional("ENCARGOSINCIDEMICMS"));
    }
    sql += QStringLiteral(
               "O.GERALIVROS, O.TPOPERACAO, O.DESCONTOREDUZBASEIPI, O.GERALIVROIPI, O.IPIINCIDEFRETE, O.DEVVENDA, "
               "F.CGCCPF, F.ESTADO, F.INSCEST, F.CEP, F.NOME, F.ENDERECO, F.BAIRRO, F.FONE, F.FAX, CI.CIDADE "
               "FROM %1 C "
               "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
               "INNER JOIN FORNECE F ON F.CODFORNEC = C.CODFORNEC "
               "LEFT JOIN CIDADES CI ON CI.CODCIDADE = F.CODCIDADE "
               "WHERE C.DT_ENTRADA BETWEEN :PDataIni AND :PDataFim AND C.CODEMPRESA = :PCodEmpresa "
               "AND O.GERALIVROS <> '2'%2 AND C.SERIE <> 'A' "
               "ORDER BY C.DT_ENTRADA, C.NUMERONF, C.CODFORNEC")
               .arg(materiais ? QStringLiteral("NFENTRCMAT") : QStringLiteral("NFENTRC"),
                    m_dm.UsarIPI ? QStringLiteral(" AND O.GERALIVROIPI <> '2'") : QString());

    QSqlQuery q = Prepara(cn, sql);
    LigaPeriodo(q, m_dm);
    q.bindValue(QStringLiteral(":PCodEmpresa"), m_dm.CodEmpresa());
    Executa(q);
    std::vector<TCabecalhoNotaEntrada> notas;
    auto texto = [&q](const char* campo) { return Texto(q, QLatin1String(campo)); };
    auto numero = [&q](const char* campo) { return Numero(q, QLatin1String(campo)); };
    while (q.next()) {
        TCabecalhoNotaEntrada c;
        c.CodEmpresa = texto("CODEMPRESA");
        c.NumeroNf = texto("NUMERONF");
        c.Serie = texto("SERIE");
        c.Dt_Entrada = Data(q, QStringLiteral("DT_ENTRADA"));
        c.Dt_Emissao = Data(q, QStringLiteral("DT_EMISSAO"));
        c.CodFornec = texto("CODFORNEC");
        c.FreteNF = numero("FRETENF");
        c.TotalNf = numero("TOTALNF");
        c.BaseICM = numero("BASEICM");
        c.TotalICM = numero("TOTALICM");
        c.IsentoICM = numero("ISENTOICM");
        c.OutrasICM = numero("OUTRASICM");
        c.DescPerc = numero("DESCPERC");
        c.DescVlrNf = numero("DESCVLRNF");
        c.BaseIcmFreteNf = numero("BASEICMFRETENF");
        c.AliqICMFreteNF = numero("ALIQICMFRETENF");
        c.EncNaoTribut = numero("ENCNAOTRIBUT");
        c.Encargos = numero("ENCARGOS");
        c.AliqIcmsEncargos = numero("ALIQICMSENCARGOS");
        c.BaseIcmsSt = numero("BASEICMSST");
        c.ICMSubstit = numero("ICMSUBSTIT");
        c.Modelo = texto("MODELO");
        c.NOP = texto("NOP");
        c.TotalIpi = numero("TOTALIPI");
        c.IsentoIPI = numero("ISENTOIPI");
        c.OutrasIPI = numero("OUTRASIPI");
        c.EncForaNF = numero("ENCFORANF");
        c.ObslivroFiscal = texto("OBSLIVROFISCAL");
        c.EspecieNf = texto("ESPECIENF");
        c.DescontoAbateIcms = texto("DESCONTOABATEICMS");
        c.CodOper = texto("CODOPER");
        c.ciffob = texto("CIFFOB");
        c.NumeroNfOriginal = texto("NUMERONFORIGINAL");
        c.GeraLivros = Apara(texto("GERALIVROS"));
        c.TpOperacao = Apara(texto("TPOPERACAO"));
        c.DescontoReduzBaseIPI = Apara(texto("DESCONTOREDUZBASEIPI"));
        c.GeraLivroIPI = Apara(texto("GERALIVROIPI"));
        c.IpiIncideFrete = Apara(texto("IPIINCIDEFRETE"));
        c.DevVenda = texto("DEVVENDA");
        c.CGCCPF = texto("CGCCPF");
        c.Estado = texto("ESTADO");
        c.InscEst = texto("INSCEST");
        c.CEP = texto("CEP");
        c.Nome = texto("NOME");
        c.Endereco = texto("ENDERECO");
        c.Bairro = texto("BAIRRO");
        c.Fone = texto("FONE");
        c.Fax = texto("FAX");
        c.CidadeNula = Valor(q, QStringLiteral("CIDADE")).isNull();
        c.Cidade = texto("CIDADE");
        c.IcmsStRepassar = numero("ICMSSTREPASSAR");
        c.IcmsStComplementar = numero("ICMSSTCOMPLEMENTAR");
        c.IPIENCARGOS = numero("IPIENCARGOS");
        c.NomeTabela = Apara(texto("NOMETABELA"));
        c.ImpostosCalculado = Valor(q, QStringLiteral("IMPOSTOSCALCULADO")).toInt();
        c.NfeImp = Apara(texto("NFEIMP"));
        c.FreteIncideICMS = Valor(q, QStringLiteral("FRETEINCIDEICMS")).toInt();
        c.EncargosIncidemICMS = Valor(q, QStringLiteral("ENCARGOSINCIDEMICMS")).toInt();
        c.abateicmsdesonerado = Apara(texto("ABATEICMSDESONERADO"));
        notas.push_back(std::move(c));
    }
    return notas;
}

void TNotasEntrada::leItens(TNotaEntrada& nota) {
    const bool materiais = nota.c.Materiais();
    // Every item of the invoice once: the substitution tax paid outside the
    // invoice is read per item, and an item whose product or tax code has no
    // row is kept (the product check warns about it).
    const QString sql = materiais
        ? QStringLiteral(
              "SELECT I.CODMAT AS CODPROD, I.CODGRADE, I.QUANTIDADE, I.TOTAL, I.DESCVLR, I.BASEICM, I.ALIQICM, "
              "I.ALIQIPI, I.CFOP, I.CODTRIBUT, I.TIPOFISC, I.PRECONF, M.SUBSTRIB AS SUBSTRIBPRODUTO, CST.ISENTOOUTRAS "
              "FROM NFENTRIMAT I "
              "LEFT JOIN MATERIAIS M ON M.CODMAT = I.CODMAT "
              "LEFT JOIN CST ON CST.CODTRIBUT = I.CODTRIBUT "
              "WHERE I.CODEMPRESA = :PCodEmpresa AND I.NUMERONF = :PNumeroNf AND I.CODFORNEC = :PCodFornec")
        : QStringLiteral(
              "SELECT I.CODPROD, I.CODGRADE, I.ID_ITEM, I.QUANTIDADE, I.QUANTIDADE * I.PRECONF AS TOTAL, I.DESCVLR, "
              "I.BASEICM, I.ALIQICM, I.ALIQIPI, I.CFOP, I.CODTRIBUT, I.CODCSOSN, I.TIPOFISC, I.LUCROSUBSTRIB, "
              "I.BASEST, I.PRECONF, I.VALORSUBSTRIB, P.LUCROSUBSTRIB AS LUCROSUBSTRIBPRODUTO, I.SUBSTRIB, "
              "P.SUBSTRIB AS SUBSTRIBPRODUTO, CST.ISENTOOUTRAS, "
              "COALESCE((SELECT MAX(S.VALORSTFORANF) FROM NFENTRIICMSST S WHERE S.CODEMPRESA = I.CODEMPRESA "
              "AND S.NUMERONF = I.NUMERONF AND S.CODFORNEC = I.CODFORNEC AND S.CODPROD = I.CODPROD "
              "AND S.ID_ITEM = I.ID_ITEM), 0) AS VALORSTFORANF, "
              "I.NAOGERACREDITOICMS, I.FRETE, I.BASESTVALOR, I.VLRICMS, I.VLRBASEIPI, I.VLRBASEICMS, I.VLRIPI, "
              "I.VLRRATEIOENCARGOS, I.VLRICMSDESONERADO, I.FATURAMENTODIRETOVEICULOS, I.VALORFCPST, I.VLRRATEIODESC "
              "FROM NFENTRI I "
              "LEFT JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
              "LEFT JOIN CST ON CST.CODTRIBUT = I.CODTRIBUT "
              "WHERE I.CODEMPRESA = :PCodEmpresa AND I.NUMERONF = :PNumeroNf AND I.CODFORNEC = :PCodFornec "
              "ORDER BY I.ID_ITEM");
    std::unique_ptr<QSqlQuery>& preparada = m_qItens[materiais ? 1 : 0];
    if (!preparada) preparada = std::make_unique<QSqlQuery>(Prepara(conexao(materiais), sql));
    QSqlQuery& q = *preparada;
    q.bindValue(QStringLiteral(":PCodEmpresa"), m_dm.CodEmpresa());
    q.bindValue(QStringLiteral(":PNumeroNf"), nota.c.NumeroNf);
    q.bindValue(QStringLiteral(":PCodFornec"), nota.c.CodFornec);
    Executa(q);
    auto texto = [&q](const char* campo) { return Texto(q, QLatin1String(campo)); };
    auto numero = [&q](const char* campo) { return Numero(q, QLatin1String(campo)); };
    nota.Itens.clear();
    while (q.next()) {
        TItemNotaEntrada i;
        i.CodProd = texto("CODPROD");
        i.CodGrade = texto("CODGRADE");
        i.Quantidade = numero("QUANTIDADE");
        i.Total = numero("TOTAL");
        i.DescVlr = numero("DESCVLR");
        i.BaseICM = numero("BASEICM");
        i.AliqICM = numero("ALIQICM");
        i.AliqIPI = numero("ALIQIPI");
        i.CFOP = texto("CFOP");
        i.CodTribut = texto("CODTRIBUT");
        i.TipoFisc = Apara(texto("TIPOFISC"));
        i.PrecoNF = numero("PRECONF");
        i.SubstribProduto = texto("SUBSTRIBPRODUTO");
        i.IsentoOutras = texto("ISENTOOUTRAS");
        if (materiais) {
            i.BaseST = 100;
            i.Substrib = QStringLiteral(" ");
            i.NAOGERACREDITOICMS = QStringLiteral("N");
            i.CodCSOSN = QStringLiteral(" ");
        } else {
            i.ID_ITEM = texto("ID_ITEM");
            i.CodCSOSN = texto("CODCSOSN");
            i.LucroSubstrib = numero("LUCROSUBSTRIB");
            i.BaseST = numero("BASEST");
            i.ValorSubstrib = numero("VALORSUBSTRIB");
            i.LucroSubstribProduto = numero("LUCROSUBSTRIBPRODUTO");
            i.Substrib = texto("SUBSTRIB");
            i.ValorStForaNF = numero("VALORSTFORANF");
            i.NAOGERACREDITOICMS = Apara(texto("NAOGERACREDITOICMS"));
            i.FRETE = numero("FRETE");
            i.BaseStValor = numero("BASESTVALOR");
            i.vlricms = numero("VLRICMS");
            i.vlrbaseipi = numero("VLRBASEIPI");
            i.VLRBASEICMS = numero("VLRBASEICMS");
            i.VLRIPI = numero("VLRIPI");
            i.vlrrateioencargos = numero("VLRRATEIOENCARGOS");
            i.VLRICMSDESONERADO = numero("VLRICMSDESONERADO");
            i.FATURAMENTODIRETOVEICULOS = Valor(q, QStringLiteral("FATURAMENTODIRETOVEICULOS")).toInt();
            i.VALORFCPST = numero("VALORFCPST");
            i.VLRRATEIODESC = numero("VLRRATEIODESC");
        }
        nota.Itens.push_back(std::move(i));
    }
    q.finish();
}

void TNotasEntrada::leSomas(TNotaEntrada& nota) {
    const bool materiais = nota.c.Materiais();
    const QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(I.QUANTIDADE * I.PRECONF), 0) AS T, "
        "COALESCE(SUM(I.DESCVLR), 0) + COALESCE(SUM(I.QUANTIDADE * I.PRECONF * I.DESCPERC / 100), 0) AS D, "
        "COALESCE(SUM(CASE WHEN %1 = 'S' THEN I.QUANTIDADE * I.PRECONF END), 0) AS TSTITEM, "
        "COALESCE(SUM(CASE WHEN %2 = 'S' THEN I.QUANTIDADE * I.PRECONF END), 0) AS TSTPRODUTO "
        "FROM %3 I %4 "
        "WHERE I.CODEMPRESA = :PCodEmpresa AND I.NUMERONF = :PNumeroNf AND I.CODFORNEC = :PCodFornec")
        .arg(materiais ? QStringLiteral("M.SUBSTRIB") : QStringLiteral("I.SUBSTRIB"),
             materiais ? QStringLiteral("NULL") : QStringLiteral("P.SUBSTRIB"),
             materiais ? QStringLiteral("NFENTRIMAT") : QStringLiteral("NFENTRI"),
             materiais ? QStringLiteral("LEFT JOIN MATERIAIS M ON M.CODMAT = I.CODMAT")
                       : QStringLiteral("LEFT JOIN PRODUTO P ON P.CODPROD = I.CODPROD"));
    std::unique_ptr<QSqlQuery>& preparada = m_qSomas[materiais ? 1 : 0];
    if (!preparada) preparada = std::make_unique<QSqlQuery>(Prepara(conexao(materiais), sql));
    QSqlQuery& q = *preparada;
    q.bindValue(QStringLiteral(":PCodEmpresa"), m_dm.CodEmpresa());
    q.bindValue(QStringLiteral(":PNumeroNf"), nota.c.NumeroNf);
    q.bindValue(QStringLiteral(":PCodFornec"), nota.c.CodFornec);
    Executa(q);
    nota.T = nota.D = nota.Tst = 0;
    nota.STPeloProduto = false;
    if (!q.next()) {
        q.finish();
        return;
    }
    nota.T = Numero(q, QStringLiteral("T"));
    nota.D = Numero(q, QStringLiteral("D"));
    if (nota.c.ICMSubstit > 0) {
        nota.Tst = Numero(q, QStringLiteral("TSTITEM"));
        if (nota.Tst == 0 && !materiais) {
            // No item marks its substitution: the products do.
            nota.Tst = Numero(q, QStringLiteral("TSTPRODUTO"));
            nota.STPeloProduto = true;
        }
    }
    q.finish();
}

// ---- One invoice -------------------------------------------------------------------------

void TNotasEntrada::preparaNota(TNotaEntrada& nota) {
    const TCabecalhoNotaEntrada& c = nota.c;
    nota.CNPJ = Apara(semSeparadores(c.CGCCPF, QStringLiteral("-/.")));
    nota.IE = semSeparadores(c.InscEst, QStringLiteral(" -./"));
    nota.UF = c.Estado;
    nota.NumeroTexto = ZeroEsquerda(NumeroNotaSeisDigitos(c.NumeroNf), 6);
    try {
        nota.Numero = NumeroDocumento(nota.NumeroTexto);
    } catch (const ErroConversao& e) {
        throw ErroConversao(QStringLiteral("Nota de entrada %1 do fornecedor %2: número inválido. %3")
                                .arg(Apara(c.NumeroNf), Apara(c.CodFornec), mensagemDe(e)));
    }
    nota.NumeroOriginal = m_dm.NumeroNotaOriginal(
        c.NumeroNfOriginal,
        QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(c.NumeroNf), Apara(c.CodFornec)));
    nota.Modelo = Apara(c.Modelo).isEmpty() ? QStringLiteral("01") : ZeroEsquerda(c.Modelo, 2);
    nota.Serie = c.Serie;
    nota.Origem = c.Materiais() ? kMateriais : kProduto;
    nota.Aliquota = 0;
    nota.ContadorItens = 0;
    nota.ChavesST.clear();
    m_dm.NotaNumero = nota.NumeroTexto;
    m_dm.NotaSerie = nota.Serie;
    m_dm.NotaUF = nota.UF;

    // The header's CFOP, on the incoming side.
    QString cfop = c.NOP.left(4);
    if (cfop.startsWith(QLatin1Char('5'))) cfop[0] = QLatin1Char('1');
    else if (cfop.startsWith(QLatin1Char('6'))) cfop[0] = QLatin1Char('2');
    nota.CFOPCabecalho = cfop;
    if (!kModelosTransporte.contains(nota.Modelo)) {
        const QString doc = QStringLiteral("Nota Fiscal ") + nota.NumeroTexto + QStringLiteral(", Serie ") + nota.Serie;
        const bool foraDoEstado = Apara(m_dm.UFEmpresa) != Apara(nota.UF);
        if (foraDoEstado && cfop.startsWith(QLatin1Char('1'))) {
            m_dm.AdicionaMensagem(doc + QStringLiteral(" com natureza de operação dentro do estado para fornecedor fora do estado"));
            cfop[0] = QLatin1Char('2');
        } else if (!foraDoEstado && cfop.startsWith(QLatin1Char('2'))) {
            m_dm.AdicionaMensagem(doc + QStringLiteral(" com natureza de operação fora do estado para fornecedor dentro do estado"));
            cfop[0] = QLatin1Char('1');
        }
    }
    nota.CFOP = cfop;
}

bool TNotasEntrada::rotaDoCabecalho(const TNotaEntrada& nota) const {
    if (nota.Itens.empty() && kModelosPeloCabecalho.contains(nota.Modelo)) return true;
    return m_ativoPeloCabecalho && kCfopsAtivo.contains(nota.CFOP.mid(1, 3));
}

void TNotasEntrada::ProcessaNotasEntrada(bool materiais) {
    const QString status = materiais ? QStringLiteral("Verificando Notas de Entrada (Banco Local)")
                                     : QStringLiteral("Verificando Notas de Entrada");
    m_dm.MostraStatus(0, status);
    const std::vector<TCabecalhoNotaEntrada> cabecalhos = leCabecalhos(materiais);
    m_dm.IniciaProgresso(status, static_cast<int>(cabecalhos.size()));
    for (const TCabecalhoNotaEntrada& c : cabecalhos) {
        m_dm.LimpaCfop();
        TNotaEntrada nota;
        nota.c = c;
        preparaNota(nota);
        m_dm.AvancaProgresso(QStringLiteral("Verificando Notas de Entrada "), nota.NumeroTexto);
        if (c.CidadeNula)
            m_dm.AdicionaMensagem(QStringLiteral("Cidade do fornecedor ") + c.Nome + QStringLiteral(" não foi encontrada!!!"));
        m_dm.AdicionaTron(TRegistroTron{.EmitentesDestinatar = QLatin1Char('F') + Apara(c.CodFornec),
                                        .InsEmp = c.CGCCPF, .Descricao = c.Nome, .Endereco = c.Endereco,
                                        .Bairro = c.Bairro, .Cidade = c.Cidade, .UF = c.Estado, .Fone = c.Fone,
                                        .Fax = c.Fax,
                                        .InsEst = c.InscEst, .Especie = QStringLiteral("NF"), .Serie = c.Serie,
                                        .Numero = c.NumeroNf, .Tipo = QStringLiteral("E"), .CEP = c.CEP},
                          m_dm.GeraIntegTron);
        leItens(nota);
        if (!nota.Itens.empty()) leSomas(nota);
        if (rotaDoCabecalho(nota)) {
            nota.PeloCabecalho = true;
            rotaCabecalho(nota);
            if (kModelosTransporte.contains(nota.Modelo)) continue;   // no closing pass
        } else {
            ProcessaItens(nota);
        }
        fechamento(nota);
    }
    m_dm.FinalizaProgresso();
}

// ---- Header route --------------------------------------------------------------------------

void TNotasEntrada::rotaCabecalho(TNotaEntrada& nota) {
    const TCabecalhoNotaEntrada& c = nota.c;
    double total = c.TotalNf;
    const double base = c.BaseICM;
    const double icms = c.TotalICM;
    const double ipi = c.TotalIpi;
    double isenta = 0, outras = 0;
    if (c.TpOperacao == QLatin1String("D") && ipi == total && ipi > 0) {
        total = 0;
    } else if (c.TpOperacao == QLatin1String("C") || c.TpOperacao == QLatin1String("D")) {
        const double resto = std::max(0.0, total - base);
        (c.GeraLivros == QLatin1String("0") ? isenta : outras) = resto;
    } else {
        isenta = c.IsentoICM;
        outras = c.OutrasICM;
    }
    nota.Aliquota = icms > 0 && base > 0 ? Taxa(ArredondaPorMascara(icms / base, 4) * 100) : 0;
    const QString ie = Apara(nota.IE).isEmpty() ? QStringLiteral("ISENTO") : nota.IE;

    if (kModelosTransporte.contains(nota.Modelo)) {
        QString pagador;
        if (m_fretePorContaDoDestinatario) pagador = QStringLiteral("2");
        else pagador = Apara(c.ciffob) == QLatin1String("C") ? QStringLiteral("1") : QStringLiteral("2");
        m_dm.AdicionaRegistro70(TRegistro70{.CGC = nota.CNPJ, .Inscricao = ie, .DataEmissao = c.Dt_Emissao,
                                            .uf = nota.UF, .Modelo = nota.Modelo, .Serie = nota.Serie,
                                            .Numero = nota.Numero, .CFOP = nota.CFOP, .VlrTotal = total,
                                            .BaseCalc = base, .VlrIcms = icms, .Isenta = isenta, .outras = outras,
                                            .ciffob = pagador, .Situacao = QStringLiteral("N"),
                                            .Dt_Entrada = c.Dt_Entrada});
        if (m_dm.GeraSAPI)
            m_dm.AdicionaRegistro88SP04(TRegistro88SP04{
                .CNPJ = nota.CNPJ, .IE = ie, .DataEmissao = c.Dt_Entrada, .uf = nota.UF, .Modelo = nota.Modelo,
                .Serie = nota.Serie, .Numero = nota.Numero, .CFOP = nota.CFOP, .VlrTotal = total, .BaseCalc = base,
                .VlrIcms = icms, .Isenta = isenta, .outras = outras, .ciffob = pagador,
                .Situacao = QStringLiteral("N")});
        return;
    }

    if (c.TpOperacao == QLatin1String("D") && ipi > 0 && m_dm.UsarIPI && c.GeraLivroIPI != QLatin1String("2"))
        m_dm.AdicionaRegistro51(TRegistro51{.cgc = nota.CNPJ, .Inscricao = nota.IE, .dataemissao = c.Dt_Entrada,
                                            .uf = nota.UF, .serienf = nota.Serie, .numnf = nota.Numero,
                                            .cfop = nota.CFOP, .vlrtotal = total, .valoripi = ipi,
                                            .situacao = QStringLiteral("N"), .NUMNFORIGINAL = nota.NumeroOriginal});
    if (Apara(m_dm.UFEmpresa) == QLatin1String("BA")) {
        if (outras - c.ICMSubstit > 0) outras -= c.ICMSubstit;
        if (outras - ipi > 0) outras -= ipi;
    }
    nota.TotalCabecalho = total;
    nota.BaseCabecalho = base;
    nota.IpiCabecalho = ipi;
    m_dm.AdicionaRegistro50(TRegistro50{.CGC = nota.CNPJ, .Inscricao = nota.IE, .DataEmissao = c.Dt_Entrada,
                                        .uf = nota.UF, .modelonf = nota.Modelo, .SerieNf = nota.Serie,
                                        .numnf = nota.Numero, .cfop = nota.CFOP, .emitente = QStringLiteral("T"),
                                        .vlrtotal = total, .basecalc = base, .vlricms = icms, .isenta = isenta,
                                        .outras = outras, .aliqicms = nota.Aliquota,
                                        .situacao = QStringLiteral("N"), .NUMNFORIGINAL = nota.NumeroOriginal});
    if (c.TpOperacao == QLatin1String("D") && (c.BaseIcmsSt > 0 || c.ICMSubstit > 0)) {
        nota.BaseSTCabecalho = c.BaseIcmsSt;
        nota.ValorSTCabecalho = c.ICMSubstit;
        m_dm.AdicionaRegistro53(TRegistro53{.CGC = nota.CNPJ, .Inscricao = nota.IE, .DataEmissao = c.Dt_Entrada,
                                            .uf = nota.UF, .modelonf = nota.Modelo, .SerieNf = nota.Serie,
                                            .numnf = nota.Numero, .cfop = nota.CFOP,
                                            .emitente = QStringLiteral("T"), .basecalc = c.BaseIcmsSt,
                                            .vlricms = c.ICMSubstit, .situacao = QStringLiteral("N"),
                                            .CodAntecipacao = QStringLiteral(" "),
                                            .NUMNFORIGINAL = nota.NumeroOriginal});
    }
    if (m_dm.GeraSAPI)
        m_dm.AdicionaRegistro88SP03(TRegistro88SP03{
            .CNPJ = nota.CNPJ, .IE = nota.IE, .DataEntrada = c.Dt_Entrada, .UF = nota.UF, .Modelo = nota.Modelo,
            .SerieNF = nota.Serie, .NumeroNF = nota.Numero, .CFOP = nota.CFOP, .Emitente = QStringLiteral("T"),
            .ValorTotal = total, .BaseICMS = base, .ValorICMS = icms, .Isenta = isenta, .Outras = outras,
            .Aliquota = nota.Aliquota, .Situacao = QStringLiteral("N")});
}

// ---- Freight and charges of the invoice ---------------------------------------------------

void TNotasEntrada::fechamento(TNotaEntrada& nota) {
    if (kModelosSemFechamento.contains(nota.Modelo)) return;
    const TCabecalhoNotaEntrada& c = nota.c;
    // The charge and freight lines carry no tax code in the current layout.
    const QString cst = m_dm.CodigoLayout == 3 ? QString() : QStringLiteral("000");
    const bool minas = Apara(m_dm.UFEmpresa) == QLatin1String("MG");
    double isenta = 0, outras = 0, frete = 0, baseFretes = 0;
    for (const TItemNotaEntrada& item : nota.Itens) {
        const double s = Divide(item.Total, nota.T);
        if (c.FreteNF > 0) frete = c.ImpostosCalculado != 0 ? c.FreteNF * s : item.FRETE;
        nota.CFOP = CfopItem(nota, item);

        const double encargos = c.EncNaoTribut + c.Encargos > 0 ? (c.EncNaoTribut + c.Encargos) * s : 0;
        if (c.Encargos > 0 && minas) {
            m_dm.AcumulaCfop(nota.CFOP, cst, encargos);
        } else if (encargos > 0) {
            m_dm.AdicionaRegistro54(TRegistro54{.cgc = nota.CNPJ, .ModeloNf = nota.Modelo, .serienf = nota.Serie,
                                                .numnf = nota.Numero, .cfop = nota.CFOP, .cst = cst, .Item = 999,
                                                .quantidade = 1, .valortotal = encargos,
                                                .NUMNFORIGINAL = nota.NumeroOriginal},
                                    nota.Origem);
        }

        double base = 0, icms = 0;
        nota.Aliquota = 0;
        if (item.AliqICM > 0 && c.GeraLivros != QLatin1String("3") && c.FreteNF > 0 && FreteIncideICMS(c) &&
            c.ImpostosCalculado == 1) {
            base = c.NfeImp == QLatin1String("1") && item.FRETE > 0 ? item.FRETE * Divide(item.BaseICM, 100)
                                                                    : c.FreteNF * s * Divide(item.BaseICM, 100);
            icms = item.vlricms > 0 ? 0 : item.AliqICM / 100 * base;
            nota.Aliquota = base > 0 ? Taxa(item.AliqICM) : 0;
        }
        (c.GeraLivros == QLatin1String("0") ? isenta : outras) = std::max(0.0, frete - base);
        if (c.FreteNF > 0) {
            m_dm.AdicionaRegistro50(TRegistro50{
                .CGC = nota.CNPJ, .Inscricao = nota.IE, .DataEmissao = c.Dt_Entrada, .uf = nota.UF,
                .modelonf = nota.Modelo, .SerieNf = nota.Serie, .numnf = nota.Numero, .cfop = nota.CFOP,
                .emitente = QStringLiteral("T"), .vlrtotal = item.FRETE > 0 ? item.FRETE : frete, .basecalc = base,
                .vlricms = icms, .isenta = isenta, .outras = outras, .aliqicms = nota.Aliquota,
                .situacao = QStringLiteral("N"), .NUMNFORIGINAL = nota.NumeroOriginal});
            baseFretes += base;
        }
    }
    if (c.Encargos > 0 && minas)
        m_dm.GravaDespesasCfop(nota.CNPJ, nota.Modelo, nota.Serie, nota.Numero, nota.Origem, nota.NumeroOriginal);
    if (nota.Itens.empty()) {
        // An invoice without items that went by its items has no register
        // 50 line for its lines to belong to.
        if (!nota.PeloCabecalho) return;
        // One taken by its totals: the value of its goods (besides its IPI,
        // the substitution tax of its register 53 line and the freight of
        // item 991; its other charges, which have no lines of their own
        // without items, included) as item 997, so that the document has
        // its register 54 lines, they add up to its register 50 total and
        // hold its base.
        const double ipi = nota.TotalCabecalho > 0 ? nota.IpiCabecalho : 0;
        const double bens = std::max(0.0, nota.TotalCabecalho - ipi - nota.ValorSTCabecalho - c.FreteNF);
        if (kModelosComItens54.contains(nota.Modelo) && (bens > 0 || ipi > 0 || nota.BaseCabecalho > 0))
            m_dm.AdicionaRegistro54(
                TRegistro54{.cgc = nota.CNPJ, .ModeloNf = nota.Modelo, .serienf = nota.Serie, .numnf = nota.Numero,
                            .cfop = nota.CFOP, .cst = cst, .Item = 997, .quantidade = 1, .valortotal = bens,
                            .basecalc = nota.BaseCabecalho, .basesubst = nota.BaseSTCabecalho, .valoripi = ipi,
                            .aliqicms = nota.BaseCabecalho > 0 ? nota.Aliquota : 0,
                            .NUMNFORIGINAL = nota.NumeroOriginal},
                nota.Origem);
    }
    if (c.FreteNF > 0)
        m_dm.AdicionaRegistro54(TRegistro54{.cgc = nota.CNPJ, .ModeloNf = nota.Modelo, .serienf = nota.Serie,
                                            .numnf = nota.Numero, .cfop = nota.CFOP, .cst = cst, .Item = 991,
                                            .quantidade = 1, .valortotal = c.FreteNF, .basecalc = baseFretes,
                                            .aliqicms = nota.Aliquota, .NUMNFORIGINAL = nota.NumeroOriginal},
                                QString());
}
