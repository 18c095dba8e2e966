// Stage: the sales of the branch's fiscal printers in the period become the
// registers 60: one 60M line per printer and day, its 60A lines per rate or
// totalizer, 60D per product of the day (Gera60D), 60I per receipt item
// (Gera60I) and 60R per product of the month (Gera60R without GeraSAPI);
// every product of a 60D, 60I or 60R line goes to register 75, and with
// GeraGAM to register 88E.
//
// A printer's day is taken, in this order of preference, from the register
// lines kept in the database for it (SINTEGRA60M ... SINTEGRA60R), from its
// Z-reduction's totalizers (60A only, when the mapa-resumo is kept:
// MapaResumoReducaoZ), and otherwise from its receipt items (VENDPDV with
// their closings in ENCERRA). After the items, the Z-reductions without a
// 60M line get one (Gera60MReducaoZ), and the day's cancellations go to the
// 60A line "CANC".
//
// An item's share of its receipt's discount and surcharge is its net value
// over the receipt's net total (rounded to 3 decimals with AjustaCentavos).
// A cancelled item (or an item of a cancelled receipt) adds to no 60A, 60D
// or 60R value; its 60I line is labelled "CANC" and carries no ICMS.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <optional>

using namespace sintegra;

namespace {

const QString kProduto = QStringLiteral("Produto");

double centavos(double valor) { return ArredondaPorMascara(valor, 2); }

QString textoDia(const QDate& dia) { return dia.toString(QStringLiteral("dd/MM/yyyy")); }

// A number the suite keeps as text (a receipt, a counter); empty is 0. A
// text that is no number raises, naming where it came from.
qint64 numeroGuardado(const QString& texto, const QString& onde) {
    if (Apara(texto).isEmpty()) return 0;
    try {
        return NumeroDocumento(texto);
    } catch (const std::exception& e) {
        throw ErroConversao(onde + QStringLiteral(": ") + mensagemDe(e));
    }
}

// A number that may be missing (null): none.
std::optional<double> numeroOpcional(const QSqlQuery& q, const QString& campo) {
    const QVariant v = Valor(q, campo);
    if (v.isNull()) return std::nullopt;
    return Numero(q, campo);
}

// One receipt item with its closing, as the walk reads it.
struct TItemECF {
    QString pdv;
    QString cupom;
    qint64 item = 0;
    QString maquina;           // as the sales keep it, "0001"
    QString codProd;
    bool produtoCadastrado = true;
    QString tipoProd;
    QString tipoAliqZero;
    double quantidade = 0;
    double vlrUnit = 0;
    double vlrDesc = 0;
    double vlrAcres = 0;
    double aliqIcms = 0;
    bool itemCancelado = false;   // the item's own mark
    bool cancelado = false;       // the item's, or its receipt's
    QDate dia;
    double descontoCupom = 0;
    double acrescimoCupom = 0;
    QString cro;
    QString serieGravada;         // PDVFISC.NUMSERIE, in code
};

// The register lines kept in the database for the period's printers and
// days, read once per run, by table and key. Their rate codes are read as
// the layout writes them: a code kept as the printer names its totalizer
// ("F1", "S01", "T1800") becomes the layout's ("F", "ISS", "1800"), so that
// a day kept agrees with the days gathered from the sales.
class TLinhasGuardadas {
public:
    using ChaveDia = std::pair<QString, QDate>;                  // serial, day
    using ChaveProduto = std::tuple<QString, QDate, QString>;    // serial, day, product

    void Le(TDMSintegra& dm, const QString& mes) {
        le60M(dm);
        le60A(dm);
        le60D(dm);
        le60I(dm);
        le60R(dm, mes);
    }

    template <class Mapa, class Chave>
    static const auto* Linhas(const Mapa& mapa, const Chave& chave) {
        const auto it = mapa.find(chave);
        return it == mapa.end() ? nullptr : &it->second;
    }

    std::map<ChaveDia, std::vector<TRegistro60M>> M;
    std::map<ChaveDia, std::vector<TRegistro60A>> A;
    std::map<ChaveProduto, std::vector<TRegistro60D>> D;
    std::map<ChaveDia, std::vector<TRegistro60I>> I;
    std::map<QString, std::vector<TRegistro60R>> R;   // by serial

private:
    static QSqlQuery abre(TDMSintegra& dm, const QString& tabela, const QString& ordem) {
        QSqlQuery q = Prepara(dm.CnVeltrax(), QStringLiteral(
            "SELECT * FROM %1 WHERE CODEMPRESA = :PCodEmpresa AND DATAEMISSAO BETWEEN :PDataIni AND :PDataFim "
            "ORDER BY %2").arg(tabela, ordem));
        q.bindValue(QStringLiteral(":PCodEmpresa"), dm.CodEmpresa());
        LigaPeriodo(q, dm);
        Executa(q);
        return q;
    }
    static QString onde(const QString& tabela, const QString& serie, const QDate& dia) {
        return QStringLiteral("%1, ECF %2 em %3").arg(tabela, serie, textoDia(dia));
    }

    void le60M(TDMSintegra& dm) {
        QSqlQuery q = abre(dm, QStringLiteral("SINTEGRA60M"), QStringLiteral("NUMSERIE, DATAEMISSAO"));
        while (q.next()) {
            TRegistro60M l;
            l.DataEmissao = Data(q, QStringLiteral("DATAEMISSAO"));
            l.NumSerie = Apara(Texto(q, QStringLiteral("NUMSERIE")));
            const QString o = onde(QStringLiteral("SINTEGRA60M"), l.NumSerie, l.DataEmissao);
            l.Modelo = QStringLiteral("2D");
            l.CupomInicial = numeroGuardado(Texto(q, QStringLiteral("CUPOMINICIAL")), o);
            l.CupomFinal = numeroGuardado(Texto(q, QStringLiteral("CUPOMFINAL")), o);
            l.ReducaoZ = numeroGuardado(Texto(q, QStringLiteral("REDUCAOZ")), o);
            l.ReinicioOperacao = numeroGuardado(Texto(q, QStringLiteral("REINICIOOPERACAO")), o);
            l.TotalizadorGeral = Numero(q, QStringLiteral("TOTALIZADORGERAL"));
            l.VendaBrutaReducao = numeroOpcional(q, QStringLiteral("VENDABRUTA"));
            M[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60A(TDMSintegra& dm) {
        QSqlQuery q = abre(dm, QStringLiteral("SINTEGRA60A"), QStringLiteral("NUMSERIE, DATAEMISSAO, ALIQICMS"));
        while (q.next()) {
            TRegistro60A l;
            l.DataEmissao = Data(q, QStringLiteral("DATAEMISSAO"));
            l.NumSerie = Apara(Texto(q, QStringLiteral("NUMSERIE")));
            l.AliqICMS = NormalizaCodigo60(Texto(q, QStringLiteral("ALIQICMS")));
            l.ValorTotal = Numero(q, QStringLiteral("VALORTOTAL"));
            A[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60D(TDMSintegra& dm) {
        QSqlQuery q = abre(dm, QStringLiteral("SINTEGRA60D"), QStringLiteral("NUMSERIE, DATAEMISSAO, CODPROD"));
        while (q.next()) {
            TRegistro60D l;
            l.DataEmissao = Data(q, QStringLiteral("DATAEMISSAO"));
            l.NumSerie = Apara(Texto(q, QStringLiteral("NUMSERIE")));
            l.CodProd = Apara(Texto(q, QStringLiteral("CODPROD")));
            l.Quantidade = Numero(q, QStringLiteral("QUANTIDADE"));
            l.ValorTotal = Numero(q, QStringLiteral("VALORTOTAL"));
            l.AliqICMS = NormalizaCodigo60(Texto(q, QStringLiteral("ALIQICMS")));
            if (AliquotaTributada(l.AliqICMS)) {
                l.BaseCalc = Numero(q, QStringLiteral("BASECALC"));
                l.ValorICMS = Numero(q, QStringLiteral("VALORICMS"));
            }
            D[{l.NumSerie, l.DataEmissao, l.CodProd}].push_back(std::move(l));
        }
    }
    void le60I(TDMSintegra& dm) {
        QSqlQuery q = abre(dm, QStringLiteral("SINTEGRA60I"), QStringLiteral("NUMSERIE, DATAEMISSAO, CUPOM, ITEM"));
        while (q.next()) {
            TRegistro60I l;
            l.DataEmissao = Data(q, QStringLiteral("DATAEMISSAO"));
            l.NumSerie = Apara(Texto(q, QStringLiteral("NUMSERIE")));
            const QString o = onde(QStringLiteral("SINTEGRA60I"), l.NumSerie, l.DataEmissao);
            l.CodProd = Apara(Texto(q, QStringLiteral("CODPROD")));
            l.Modelo = QStringLiteral("2D");
            l.Quantidade = Numero(q, QStringLiteral("QUANTIDADE"));
            // The table keeps the register's own fields: the item's net
            // value, as the items gathered from the sales carry it.
            l.ValorTotal = centavos(Numero(q, QStringLiteral("VALORTOTAL")));
            if (dm.AjustaPreco60I) l.ValorTotal = std::max(l.ValorTotal, 0.01);
            l.AliqICMS = NormalizaCodigo60(Texto(q, QStringLiteral("ALIQICMS")));
            if (AliquotaTributada(l.AliqICMS)) {
                l.BaseCalc = Numero(q, QStringLiteral("BASECALC"));
                l.ValorICMS = Numero(q, QStringLiteral("VALORICMS"));
            }
            l.Cupom = numeroGuardado(Texto(q, QStringLiteral("CUPOM")), o);
            l.Item = numeroGuardado(Texto(q, QStringLiteral("ITEM")), o);
            I[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60R(TDMSintegra& dm, const QString& mes) {
        QSqlQuery q = Prepara(dm.CnVeltrax(), QStringLiteral(
            "SELECT * FROM SINTEGRA60R WHERE CODEMPRESA = :PCodEmpresa AND DTEMISSAO = :PMes "
            "ORDER BY NUMSERIE, CODPROD"));
        q.bindValue(QStringLiteral(":PCodEmpresa"), dm.CodEmpresa());
        q.bindValue(QStringLiteral(":PMes"), mes);
        Executa(q);
        while (q.next()) {
            TRegistro60R l;
            l.CodProd = Apara(Texto(q, QStringLiteral("CODPROD")));
            l.Quantidade = Numero(q, QStringLiteral("QUANTIDADE"));
            l.ValorProd = Numero(q, QStringLiteral("VALORPROD"));
            l.BaseICMS = Numero(q, QStringLiteral("BASEICMS"));
            l.AliqICMS = NormalizaCodigo60(Texto(q, QStringLiteral("ALIQICMS")));
            l.DtEmissao = Texto(q, QStringLiteral("DTEMISSAO"));
            R[Apara(Texto(q, QStringLiteral("NUMSERIE")))].push_back(std::move(l));
        }
    }
};

// The gathering of one run.
class TColetaECF {
public:
    explicit TColetaECF(TDMSintegra& dm) : m_dm(dm), m_chaves(LeChavesECF(dm)) {
        const QDate inicio = dm.DataInicialData();
        m_mes = inicio.toString(QStringLiteral("MMyyyy"));
        m_mapaResumo = Apara(Texto(dm.ParaLiv, QStringLiteral("EmiteMapaResumo"))) == QLatin1String("S");
        if (m_chaves.porFilial) m_filial = QStringLiteral(" AND CODEMPRESA = :PCodEmpresa");
    }

    void Executa() {
        m_guardadas.Le(m_dm, m_mes);
        const std::vector<TItemECF> itens = leItens();
        somaCupons(itens);

        m_dm.IniciaProgresso(QStringLiteral("Verificando ECF"), static_cast<int>(itens.size()));
        for (const TItemECF& item : itens) {
            m_dm.AvancaProgresso(QStringLiteral("Verificando ECF"));
            if (Apara(item.cupom) == QLatin1String("000000")) continue;
            processa(item);
        }
        m_dm.FinalizaProgresso();

        m_dm.Gera60MReducaoZ();
        totaisAnteriores();
        cancelamentos();
    }

private:
    // ---- Reading ----

    std::vector<TItemECF> leItens() {
        const bool f = m_chaves.porFilial;
        QSqlQuery q = Prepara(m_dm.CnVeltrax(), QStringLiteral(
            "SELECT V.PDV, V.CUPOM, V.ITEM, V.MAQUINA, V.CODPROD, V.QUANTIDADE, V.VLRUNIT, V.VLRDESC, V.VLRACRES, "
            "V.ALIQICMS, V.TIPOALIQZERO, V.CANCELADO, %1E.DT_MOVIMENTO, E.VLRDESCONTO, E.VLRACRESCIMO, E.CRO, "
            "P.NUMSERIE, PR.CODPROD AS PRODUTOCADASTRADO, PR.TIPOPROD "
            "FROM VENDPDV V "
            "INNER JOIN ENCERRA E ON E.PDV = V.PDV AND E.CUPOM = V.CUPOM%2 "
            "INNER JOIN PDVFISC P ON P.MAQUINA = SUBSTRING(V.MAQUINA FROM 2 FOR 3)%3 "
            "LEFT JOIN PRODUTO PR ON PR.CODPROD = V.CODPROD "
            "WHERE E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim%4 "
            "ORDER BY P.NUMSERIE, E.DT_MOVIMENTO, V.PDV, V.CUPOM, V.ITEM")
                                  .arg(m_chaves.comCancelamento ? QStringLiteral("E.CANCELADO AS CUPOMCANCELADO, ")
                                                                : QString(),
                                       f ? QStringLiteral(" AND E.CODEMPRESA = V.CODEMPRESA") : QString(),
                                       f ? QStringLiteral(" AND P.CODEMPRESA = V.CODEMPRESA") : QString(),
                                       f ? QStringLiteral(" AND E.CODEMPRESA = :PCodEmpresa") : QString()));
        LigaPeriodo(q, m_dm);
        LigaEmpresa(q, m_dm);
        sintegra::Executa(q);
        std::vector<TItemECF> itens;
        while (q.next()) {
            TItemECF i;
            i.pdv = Texto(q, QStringLiteral("PDV"));
            i.cupom = Texto(q, QStringLiteral("CUPOM"));
            i.item = Valor(q, QStringLiteral("ITEM")).toLongLong();
            i.maquina = Apara(Texto(q, QStringLiteral("MAQUINA")));
            i.codProd = Apara(Texto(q, QStringLiteral("CODPROD")));
            i.produtoCadastrado = !Valor(q, QStringLiteral("PRODUTOCADASTRADO")).isNull();
            i.tipoProd = Texto(q, QStringLiteral("TIPOPROD"));
            i.tipoAliqZero = Texto(q, QStringLiteral("TIPOALIQZERO"));
            i.quantidade = Numero(q, QStringLiteral("QUANTIDADE"));
            i.vlrUnit = Numero(q, QStringLiteral("VLRUNIT"));
            i.vlrDesc = Numero(q, QStringLiteral("VLRDESC"));
            i.vlrAcres = Numero(q, QStringLiteral("VLRACRES"));
            i.aliqIcms = Numero(q, QStringLiteral("ALIQICMS"));
            i.itemCancelado = Apara(Texto(q, QStringLiteral("CANCELADO"))) == QLatin1String("S");
            const bool cupomCancelado = m_chaves.comCancelamento &&
                                        Apara(Texto(q, QStringLiteral("CUPOMCANCELADO"))) == QLatin1String("S");
            i.cancelado = cupomCancelado || i.itemCancelado;
            i.dia = Data(q, QStringLiteral("DT_MOVIMENTO"));
            i.descontoCupom = Numero(q, QStringLiteral("VLRDESCONTO"));
            i.acrescimoCupom = Numero(q, QStringLiteral("VLRACRESCIMO"));
            i.cro = Apara(Texto(q, QStringLiteral("CRO")));
            i.serieGravada = Texto(q, QStringLiteral("NUMSERIE"));
            itens.push_back(std::move(i));
        }
        return itens;
    }

    // Net total of each receipt: its items that are not cancelled themselves.
    void somaCupons(const std::vector<TItemECF>& itens) {
        for (const TItemECF& i : itens)
            if (!i.itemCancelado) m_totalCupom[{i.pdv, i.cupom}] += i.quantidade * i.vlrUnit - i.vlrDesc;
    }

    QString serie(const TItemECF& item) {
        auto it = m_series.constFind(item.serieGravada);
        if (it == m_series.constEnd()) it = m_series.insert(item.serieGravada, DecodificaSerie(item.serieGravada, item.maquina));
        return it.value();
    }

    // The product's code, or "P00001" (a loose product) when it is not registered.
    QString produto(const TItemECF& item) {
        if (item.produtoCadastrado) return item.codProd;
        m_dm.AdicionaMensagem(QStringLiteral("Produto ") + item.codProd +
                              QStringLiteral(" Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"));
        return QStringLiteral("P00001");
    }

    QString codigoTabSef(const QString& codProd) {
        auto it = m_tabSef.constFind(codProd);
        if (it != m_tabSef.constEnd()) return it.value();
        if (!m_qTabSef) {
            m_qTabSef = std::make_unique<QSqlQuery>(Prepara(m_dm.CnVeltraxLocal(), QStringLiteral(
                "SELECT CODTABSEF FROM TANQUES WHERE CODPROD = :PCodProd")));
        }
        m_qTabSef->bindValue(QStringLiteral(":PCodProd"), codProd);
        sintegra::Executa(*m_qTabSef);
        const QString codigo = m_qTabSef->next() ? Apara(Texto(*m_qTabSef, QStringLiteral("CODTABSEF"))) : QString();
        m_qTabSef->finish();
        m_tabSef.insert(codProd, codigo);
        return codigo;
    }

    // ---- One item ----

    struct TValores {
        QString serie;
        QString codProd;
        QString aliquota;   // rate code
        double bruto = 0;   // quantity x unit price
        double acrescimo = 0;
        double desconto = 0;
        double valor() const { return bruto + acrescimo - desconto; }
    };

    void processa(const TItemECF& item) {
        TValores v;
        v.serie = serie(item);
        v.codProd = produto(item);
        v.bruto = item.quantidade * item.vlrUnit;

        // The item's share of the receipt's discount and surcharge.
        const double total = m_totalCupom.value({item.pdv, item.cupom});
        double parte = 0;
        if (total > 0 && !item.cancelado) {
            parte = (v.bruto - item.vlrDesc) / total;
            if (m_dm.AjustaCentavos) parte = ArredondaPorMascara(parte, 3);
        }
        if (parte > 1 || parte < 0) parte = 0;
        v.acrescimo = item.vlrAcres + item.acrescimoCupom * parte;
        v.desconto = item.vlrDesc + item.descontoCupom * parte;
        // An item keeps at least one cent.
        if (centavos(v.desconto) >= centavos(v.bruto)) v.desconto = centavos(v.bruto) - 0.01;
        v.aliquota = CodigoAliquotaECF(item.tipoProd, item.tipoAliqZero, item.aliqIcms);

        if (!m_dm.Existe60M(v.serie, item.dia)) registro60M(item, v.serie);
        registro60A(item, v);
        if (m_dm.Gera60D) registro60D(item, v);
        if (m_dm.Gera60R && !m_dm.GeraSAPI) registro60R(item, v);
        if (m_dm.Gera60I) registro60I(item, v);
        if (m_dm.GeraGAM) {
            TRegistro88EGam gam;
            gam.CNPJ = m_dm.CNPJEmpresa;
            gam.IE = m_dm.InscEstEmpresa;
            gam.CodProd = v.codProd;
            gam.CodSef = codigoTabSef(v.codProd);
            m_dm.AdicionaRegistro88EGam(gam);
        }
    }

    // The day's 60M line of the printer.
    void registro60M(const TItemECF& item, const QString& serie) {
        // First and last receipt of the printer's day.
        if (!m_qCupons) {
            m_qCupons = std::make_unique<QSqlQuery>(Prepara(m_dm.CnVeltrax(), QStringLiteral(
                "SELECT MIN(CUPOM) AS INICIAL, MAX(CUPOM) AS FINAL FROM ENCERRA "
                "WHERE MAQUINA = :PMaquina AND DT_MOVIMENTO = :PDia%1").arg(m_filial)));
        }
        QSqlQuery& cupons = *m_qCupons;
        cupons.bindValue(QStringLiteral(":PMaquina"), item.maquina);
        cupons.bindValue(QStringLiteral(":PDia"), item.dia);
        LigaEmpresa(cupons, m_dm);
        sintegra::Executa(cupons);
        const bool temCupons = cupons.next();
        const QString onde = QStringLiteral("ENCERRA, máquina %1 em %2").arg(item.maquina, textoDia(item.dia));
        qint64 inicial = temCupons ? numeroGuardado(Texto(cupons, QStringLiteral("INICIAL")), onde) : 0;
        const qint64 final = temCupons ? numeroGuardado(Texto(cupons, QStringLiteral("FINAL")), onde) : 0;
        cupons.finish();
        if (inicial == 0) inicial = 1;

        // The day's totals: typed in the Z-reduction window, else read from
        // the printer's Z-reduction when the mapa-resumo is kept.
        bool ecfGeral = false;
        double grandeTotal = 0;
        std::optional<double> vendaBruta;
        int contador = 0;
        if (!m_qEcfGeral) {
            m_qEcfGeral = std::make_unique<QSqlQuery>(Prepara(m_dm.CnVeltrax(), QStringLiteral(
                "SELECT NUMULTRED, GRADTOTAL, TOTVENDLIQ, CANCELAMENTO, DESCONTOS FROM ECFGERAL "
                "WHERE PDV = :PPdv AND DTULTRED = :PDia%1").arg(FiltroEmpresa(m_dm, QStringLiteral("ECFGERAL")))));
        }
        QSqlQuery& geral = *m_qEcfGeral;
        geral.bindValue(QStringLiteral(":PPdv"), item.maquina);
        geral.bindValue(QStringLiteral(":PDia"), item.dia);
        LigaEmpresa(geral, m_dm);
        sintegra::Executa(geral);
        if (geral.next()) {
            // Gross sale: the net sale with the cancellations and discounts.
            const double bruta = Numero(geral, QStringLiteral("TOTVENDLIQ")) +
                                 Numero(geral, QStringLiteral("CANCELAMENTO")) + Numero(geral, QStringLiteral("DESCONTOS"));
            if (bruta > 0) {
                contador = static_cast<int>(numeroGuardado(Texto(geral, QStringLiteral("NUMULTRED")),
                                                           QStringLiteral("ECFGERAL, ECF %1 em %2")
                                                               .arg(item.maquina, textoDia(item.dia))));
                grandeTotal = Numero(geral, QStringLiteral("GRADTOTAL"));
                vendaBruta = bruta;
                ecfGeral = true;
            }
        }
        geral.finish();
        if (!ecfGeral) {
            const QString semReducao = QStringLiteral("A Redução Z não foi lançada em: ") + textoDia(item.dia) +
                                       QStringLiteral(" para o maquina ") + item.maquina;
            if (!m_mapaResumo) {
                m_dm.AdicionaMensagem(semReducao);
            } else {
                if (!m_qReducao) {
                    m_qReducao = std::make_unique<QSqlQuery>(Prepara(m_dm.CnVeltrax(), QStringLiteral(
                        "SELECT MAPARESUMO, TOTALIZADORGERAL, VENDABRUTA FROM REDUCAOZ_C "
                        "WHERE NUMSERIE = :PNumSerie AND DATAREDUCAO = :PDia")));
                }
                QSqlQuery& reducao = *m_qReducao;
                reducao.bindValue(QStringLiteral(":PNumSerie"), serie);
                reducao.bindValue(QStringLiteral(":PDia"), item.dia);
                sintegra::Executa(reducao);
                if (!reducao.next()) {
                    m_dm.AdicionaMensagem(semReducao);
                } else {
                    ecfGeral = true;
                    grandeTotal = Numero(reducao, QStringLiteral("TOTALIZADORGERAL"));
                    vendaBruta = numeroOpcional(reducao, QStringLiteral("VENDABRUTA"));
                    const int mapa = reducao.value(QStringLiteral("MAPARESUMO")).toInt();
                    if (mapa < 1)
                        m_dm.AdicionaMensagem(QStringLiteral("O Mapa resumo não foi emitido em: ") + textoDia(item.dia) +
                                              QStringLiteral(" para o maquina ") + item.maquina);
                    else
                        contador = mapa;
                }
                reducao.finish();
            }
        }

        if (copia60M(serie, item.dia, item.maquina, ecfGeral, contador, vendaBruta)) return;
        TRegistro60M l;
        l.DataEmissao = item.dia;
        l.NumSerie = serie;
        l.maquina = item.maquina;
        l.Modelo = QStringLiteral("2D");
        l.CupomInicial = inicial;
        l.CupomFinal = final;
        l.ReducaoZ = m_dm.ContadorReducoes(serie, item.dia);
        l.ReinicioOperacao = numeroGuardado(item.cro.mid(1, 3), QStringLiteral("ENCERRA, CRO da máquina %1 em %2")
                                                                     .arg(item.maquina, textoDia(item.dia)));
        l.TotalizadorGeral = grandeTotal;
        l.ECFGeral = ecfGeral;
        l.MapaResumo = contador;
        l.VendaBrutaReducao = vendaBruta;
        m_dm.Tipo60M.Adiciona(std::move(l));
    }

    void registro60A(const TItemECF& item, const TValores& v) {
        if (copia60A(v.serie, item.dia)) return;
        // The day of a printer whose Z-reduction has totalizers (mapa-resumo)
        // is those totalizers: the sales add nothing to it.
        if (m_dm.MapaResumoReducaoZ(v.serie, item.dia)) return;
        if (!item.cancelado) soma60A(item.dia, v.serie, v.aliquota, v.valor());
        if (centavos(v.desconto) > 0) soma60A(item.dia, v.serie, QStringLiteral("DESC"), v.desconto);
    }

    void soma60A(const QDate& dia, const QString& serie, const QString& codigo, double valor) {
        TRegistro60A modelo;
        modelo.DataEmissao = dia;
        modelo.NumSerie = serie;
        modelo.AliqICMS = codigo;
        m_dm.Tipo60A.LocalizaOuAdiciona(modelo).first->ValorTotal += valor;
    }

    void registro60D(const TItemECF& item, const TValores& v) {
        if (!copia60D(v.serie, item.dia, v.codProd) && !item.cancelado) {
            TRegistro60D modelo;
            modelo.DataEmissao = item.dia;
            modelo.NumSerie = v.serie;
            modelo.CodProd = v.codProd;
            TRegistro60D& l = *m_dm.Tipo60D.LocalizaOuAdiciona(modelo).first;
            // The item's value in cents is its share of both the value and
            // the base, so that a product taxed in full has its base equal to
            // its value, as its 60I lines have.
            const double valor = centavos(v.valor());
            l.Quantidade += item.quantidade;
            l.ValorTotal += valor;
            if (AliquotaTributada(v.aliquota)) {
                l.BaseCalc += valor;
                l.ValorICMS = std::max(0.01, l.ValorICMS + item.aliqIcms * valor / 100);
            }
            l.AliqICMS = v.aliquota;
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    void registro60R(const TItemECF& item, const TValores& v) {
        if (!copia60R(v.serie) && !item.cancelado) {
            TRegistro60R modelo;
            modelo.CodProd = v.codProd;
            modelo.DtEmissao = m_mes;
            TRegistro60R& l = *m_dm.Tipo60R.LocalizaOuAdiciona(modelo).first;
            // Value and base add the same amount in cents: a product taxed in
            // full has its base equal to its value.
            const double valor = centavos(v.valor());
            l.Quantidade += item.quantidade;
            l.ValorProd += valor;
            if (v.aliquota != QLatin1String("ISS") && v.aliquota != QLatin1String("F") &&
                v.aliquota != QLatin1String("I"))
                l.BaseICMS += valor;
            l.AliqICMS = v.aliquota;
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    void registro60I(const TItemECF& item, const TValores& v) {
        if (!copia60I(v.serie, item.dia)) {
            TRegistro60I l;
            l.DataEmissao = item.dia;
            l.NumSerie = v.serie;
            l.CodProd = v.codProd;
            l.Modelo = QStringLiteral("2D");
            l.Quantidade = item.quantidade;
            // The item's net value: quantity times unit price, less its
            // discount, plus its surcharge (its own and its share of the
            // receipt's), as its product's 60D line adds it.
            const double valor = centavos(v.valor());
            l.ValorTotal = m_dm.AjustaPreco60I ? std::max(valor, 0.01) : valor;
            if (!item.cancelado && AliquotaTributada(v.aliquota)) {
                l.BaseCalc = valor;
                l.ValorICMS = std::max(0.01, item.aliqIcms * valor / 100);
            }
            l.Cupom = numeroGuardado(item.cupom, QStringLiteral("VENDPDV, máquina %1").arg(item.maquina));
            l.Item = item.item;
            l.AliqICMS = item.cancelado ? QStringLiteral("CANC") : v.aliquota;
            m_dm.Tipo60I.Adiciona(std::move(l));
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    // ---- Lines kept in the database: true when the printer's day (or
    // month) has them; they are copied the first time. ----

    bool copia60M(const QString& serie, const QDate& dia, const QString& maquina, bool ecfGeral, int mapaResumo,
                  const std::optional<double>& vendaBruta) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.M, std::make_pair(serie, dia));
        if (!linhas) return false;
        if (!m_dm.Existe60M(linhas->front().NumSerie, linhas->front().DataEmissao))
            for (TRegistro60M l : *linhas) {
                l.maquina = maquina;
                l.ECFGeral = ecfGeral;
                l.MapaResumo = mapaResumo;
                // The Z-reduction's gross sale, else the one kept with the line.
                if (vendaBruta) l.VendaBrutaReducao = vendaBruta;
                m_dm.Tipo60M.Adiciona(std::move(l));
            }
        return true;
    }

    // The grand total of each printer's previous Z-reduction, for the days
    // whose grand total is the Z-reduction's: the latest before the day,
    // typed in the Z-reduction window (ECFGERAL) or read from the printer
    // (REDUCAOZ_C); on the same day the window's.
    void totaisAnteriores() {
        QSqlQuery geral = Prepara(m_dm.CnVeltrax(), QStringLiteral(
            "SELECT FIRST 1 DTULTRED AS DIA, GRADTOTAL AS TOTAL FROM ECFGERAL "
            "WHERE PDV = :PPdv AND DTULTRED < :PDia AND GRADTOTAL > 0%1 ORDER BY DTULTRED DESC")
                                     .arg(FiltroEmpresa(m_dm, QStringLiteral("ECFGERAL"))));
        QSqlQuery reducao = Prepara(m_dm.CnVeltrax(), QStringLiteral(
            "SELECT FIRST 1 DATAREDUCAO AS DIA, TOTALIZADORGERAL AS TOTAL FROM REDUCAOZ_C "
            "WHERE NUMSERIE = :PNumSerie AND DATAREDUCAO < :PDia AND TOTALIZADORGERAL > 0 "
            "ORDER BY DATAREDUCAO DESC"));
        struct Anterior {
            QDate dia;
            double total = 0;
        };
        auto le = [](QSqlQuery& q) -> std::optional<Anterior> {
            sintegra::Executa(q);
            std::optional<Anterior> r;
            if (q.next()) r = Anterior{Data(q, QStringLiteral("DIA")), Numero(q, QStringLiteral("TOTAL"))};
            q.finish();
            return r;
        };
        for (TRegistro60M& l : m_dm.Tipo60M) {
            if (!l.ECFGeral) continue;
            geral.bindValue(QStringLiteral(":PPdv"), l.maquina);
            geral.bindValue(QStringLiteral(":PDia"), l.DataEmissao);
            LigaEmpresa(geral, m_dm);
            const std::optional<Anterior> daJanela = le(geral);
            reducao.bindValue(QStringLiteral(":PNumSerie"), l.NumSerie);
            reducao.bindValue(QStringLiteral(":PDia"), l.DataEmissao);
            const std::optional<Anterior> daImpressora = le(reducao);
            if (daJanela && (!daImpressora || daJanela->dia >= daImpressora->dia))
                l.TotalizadorGeralAnterior = daJanela->total;
            else if (daImpressora)
                l.TotalizadorGeralAnterior = daImpressora->total;
        }
    }

    bool copia60A(const QString& serie, const QDate& dia) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.A, std::make_pair(serie, dia));
        if (!linhas) return false;
        if (!m_dm.Tipo60A.Existe(linhas->front()))
            // Two totalizers of one code ("F1" and "F2") are one line.
            for (TRegistro60A l : *linhas) {
                const double valor = l.ValorTotal;
                l.ValorTotal = 0;
                m_dm.Tipo60A.LocalizaOuAdiciona(std::move(l)).first->ValorTotal += valor;
            }
        return true;
    }

    bool copia60D(const QString& serie, const QDate& dia, const QString& codProd) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.D, std::make_tuple(serie, dia, codProd));
        if (!linhas) return false;
        if (!m_dm.Tipo60D.Existe(linhas->front()))
            for (const TRegistro60D& l : *linhas) {
                if (l.AliqICMS == QLatin1String("CANC")) continue;
                m_dm.Tipo60D.Adiciona(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    bool copia60I(const QString& serie, const QDate& dia) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.I, std::make_pair(serie, dia));
        if (!linhas) return false;
        const TRegistro60I& primeira = linhas->front();
        bool copiadas = false;
        for (const TRegistro60I& l : m_dm.Tipo60I.Faixa(std::make_tuple(primeira.DataEmissao, primeira.NumSerie)))
            if (l.CodProd == primeira.CodProd) copiadas = true;
        if (!copiadas)
            for (const TRegistro60I& l : *linhas) {
                m_dm.Tipo60I.Adiciona(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    bool copia60R(const QString& serie) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.R, serie);
        if (!linhas) return false;
        const TRegistro60R* existente = m_dm.Tipo60R.Localiza(linhas->front());
        if (!existente || existente->DtEmissao != linhas->front().DtEmissao)
            for (const TRegistro60R& l : *linhas) {
                m_dm.Tipo60R.Adiciona(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    // ---- Cancellations ----

    struct TCancelamento {
        QDate dia;
        QString serieGravada;
        QString maquina;
        double valor = 0;
    };

    void cancelamentos() {
        std::vector<TCancelamento> linhas;
        auto le = [&](QSqlQuery& q) {
            LigaPeriodo(q, m_dm);
            LigaEmpresa(q, m_dm);
            sintegra::Executa(q);
            while (q.next())
                linhas.push_back({Data(q, QStringLiteral("DIA")), Texto(q, QStringLiteral("NUMSERIE")),
                                  Apara(Texto(q, QStringLiteral("MAQUINA"))), Numero(q, QStringLiteral("VALOR"))});
        };
        if (m_chaves.comCancelamento) {
            // Cancelled items of receipts that stand, then every item of
            // the cancelled receipts.
            for (const char* condicao : {"COALESCE(E.CANCELADO, 'N') <> 'S' AND V.CANCELADO = 'S'",
                                         "E.CANCELADO = 'S'"}) {
                QSqlQuery q = Prepara(m_dm.CnVeltrax(), QStringLiteral(
                    "SELECT E.DT_MOVIMENTO AS DIA, P.NUMSERIE, P.MAQUINA, SUM(V.QUANTIDADE * V.VLRUNIT) AS VALOR "
                    "FROM ENCERRA E "
                    "INNER JOIN PDVFISC P ON P.CODEMPRESA = E.CODEMPRESA AND P.MAQUINA = SUBSTRING(E.MAQUINA FROM 2 FOR 3) "
                    "INNER JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM "
                    "WHERE E.CODEMPRESA = :PCodEmpresa AND E.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim AND %1 "
                    "GROUP BY E.DT_MOVIMENTO, P.NUMSERIE, P.MAQUINA").arg(QLatin1String(condicao)));
                le(q);
            }
        } else {
            // The cancellations typed in the Z-reduction window.
            const bool geralPorFilial = m_chaves.porFilial &&
                m_dm.ExisteCampo(m_dm.CnVeltrax(), QStringLiteral("ECFGERAL"), QStringLiteral("CODEMPRESA"));
            QSqlQuery q = Prepara(m_dm.CnVeltrax(), QStringLiteral(
                "SELECT G.DTULTRED AS DIA, P.NUMSERIE, P.MAQUINA, G.CANCELAMENTO AS VALOR FROM ECFGERAL G "
                "INNER JOIN PDVFISC P ON P.MAQUINA = SUBSTRING(G.PDV FROM 2 FOR 3)%1 "
                "WHERE G.DTULTRED BETWEEN :PDataIni AND :PDataFim AND G.CANCELAMENTO > 0%2")
                                      .arg(geralPorFilial ? QStringLiteral(" AND P.CODEMPRESA = G.CODEMPRESA") : QString(),
                                           m_chaves.porFilial ? QStringLiteral(" AND P.CODEMPRESA = :PCodEmpresa")
                                                              : QString()));
            le(q);
        }

        m_dm.IniciaProgresso(QStringLiteral("Verificando Cancelamentos ECF"), static_cast<int>(linhas.size()));
        for (const TCancelamento& c : linhas) {
            m_dm.AvancaProgresso(QStringLiteral("Verificando Cancelamentos ECF"));
            const QString serie = DecodificaSerie(c.serieGravada, c.maquina);
            if (TLinhasGuardadas::Linhas(m_guardadas.A, std::make_pair(serie, c.dia))) continue;
            if (m_dm.MapaResumoReducaoZ(serie, c.dia)) continue;
            soma60A(c.dia, serie, QStringLiteral("CANC"), c.valor);
        }
        m_dm.FinalizaProgresso();
    }

    TDMSintegra& m_dm;
    TChavesECF m_chaves;
    QString m_mes;            // "mmyyyy" of the period's start (60R)
    bool m_mapaResumo = false;
    QString m_filial;         // the branch filter of ENCERRA
    TLinhasGuardadas m_guardadas;
    QHash<std::pair<QString, QString>, double> m_totalCupom;   // by PDV and receipt
    QHash<QString, QString> m_series;                          // serial numbers in code, decoded
    QHash<QString, QString> m_tabSef;
    std::unique_ptr<QSqlQuery> m_qCupons;
    std::unique_ptr<QSqlQuery> m_qEcfGeral;
    std::unique_ptr<QSqlQuery> m_qReducao;
    std::unique_ptr<QSqlQuery> m_qTabSef;
};

}  // namespace

void TDMSintegra::GeraRegistros60() {
    MostraStatus(0, QStringLiteral("Verificando ECF"));
    TColetaECF(*this).Executa();
}
