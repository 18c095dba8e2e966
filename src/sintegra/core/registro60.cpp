// Register 60: the fiscal printers. For every printer and day of Tipo60M,
// in day and serial order, its 60M line, then its 60A lines (rate order),
// its 60D lines (product order, only with Gera60D) and its 60I lines
// (receipt, item and product order, only with Gera60I); after the last day,
// the 60R lines (product order, only with Gera60R).
//
// The 60M line carries the day's gross sales, the sum of its 60A values
// (each rounded to cents). Its grand total is the one the Z-reduction data
// gave (ECFGeral). A day without it is estimated and listed: the grand total
// of the printer's latest known day before it (its previous line in the
// file, or the previous Z-reduction the data give, whichever is later) plus
// the day's gross sales, never below the previous line's, and, when the day
// has no Z-reduction counter, that day's counter plus one; a printer with no
// grand total before the day starts from zero. A day whose gross sales differ
// by more than a cent from the Z-reduction's own gross sale, or from the
// increase of the grand total since the printer's previous Z-reduction, is
// listed; the file keeps the sum of its 60A lines.
//
// A rate code that is not one of the layout's (a rate in four digits, "F",
// "I", "N", "ISS", and in 60A "CANC" and "DESC", in 60I "CANC") is listed;
// the line is written with it.
//
// A 60A, 60D or 60I line whose printer and day have no 60M line cannot be
// placed in the file: it is listed and left out.

#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/ecf.h"
#include "sintegra/core/escritorsintegra.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace sintegra;

namespace {

QString documento(const QString& serie, const QDate& dia) {
    return QStringLiteral("ECF %1 em %2").arg(Apara(serie), dia.toString(QStringLiteral("dd/MM/yyyy")));
}

QString reais(double valor) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2); }

bool difereMaisDeUmCentavo(double a, double b) { return std::llround(std::abs(a - b) * 100) > 1; }

// documento: the document's name, or a function that makes it.
template <class Documento>
void confereCodigo(TEscritorSintegra& e, const QString& registro, const Documento& documento, const QString& codigo,
                   TRegistroECF tipo) {
    if (CodigoValido60(Apara(codigo), tipo)) return;
    QString nome;
    if constexpr (std::is_invocable_v<const Documento&>)
        nome = documento();
    else
        nome = documento;
    e.Divergencias().Adiciona(QStringLiteral("Registro %1, %2: a situação tributária/alíquota \"%3\" não é um código "
                                             "que o leiaute aceita; a linha foi gravada com ele.")
                                  .arg(registro, nome, Apara(codigo)));
}

// The day's gross sales against the printer's own figures.
void confereVendaBruta(TEscritorSintegra& e, const TRegistro60M& r, double vendaBruta, double grandeTotal) {
    const QString doc = QStringLiteral("Registro 60M, ") + documento(r.NumSerie, r.DataEmissao);
    if (r.VendaBrutaReducao && difereMaisDeUmCentavo(vendaBruta, *r.VendaBrutaReducao))
        e.Divergencias().Adiciona(QStringLiteral("%1: a venda bruta dos registros 60A (%2) difere da venda bruta da "
                                                 "redução Z (%3); foi gravada a dos registros 60A.")
                                      .arg(doc, reais(vendaBruta), reais(*r.VendaBrutaReducao)));
    if (r.ECFGeral && r.TotalizadorGeralAnterior) {
        const double acrescimo = grandeTotal - *r.TotalizadorGeralAnterior;
        if (difereMaisDeUmCentavo(vendaBruta, acrescimo))
            e.Divergencias().Adiciona(QStringLiteral("%1: a venda bruta dos registros 60A (%2) difere do aumento do "
                                                     "totalizador geral desde a redução Z anterior (%3 - %4 = %5); foi "
                                                     "gravada a dos registros 60A.")
                                          .arg(doc, reais(vendaBruta), reais(grandeTotal),
                                               reais(*r.TotalizadorGeralAnterior), reais(acrescimo)));
    }
}

// The grand total and counter a printer reached on a day.
struct TTotalDoEcf {
    QDate dia;
    double grandeTotal = 0;
    qint64 reducaoZ = 0;
};

// A day without Z-reduction data: its grand total and counter estimated from
// the printer's latest known day before it (ultimo: its previous line in
// the file), and listed.
void estimaTotais(TEscritorSintegra& e, const TRegistro60M& r, double vendaBruta,
                  const std::optional<TTotalDoEcf>& ultimo, double& grandeTotal, qint64& reducaoZ) {
    std::optional<TTotalDoEcf> anterior = ultimo;
    if (r.TotalizadorGeralAnterior && r.DiaReducaoAnterior.isValid() &&
        (!anterior || r.DiaReducaoAnterior > anterior->dia))
        anterior = TTotalDoEcf{r.DiaReducaoAnterior, *r.TotalizadorGeralAnterior, r.ReducaoZAnterior};
    grandeTotal = (anterior ? anterior->grandeTotal : 0) + vendaBruta;
    if (ultimo) grandeTotal = std::max(grandeTotal, ultimo->grandeTotal);
    const bool contadorEstimado = reducaoZ == 0 && anterior && anterior->reducaoZ > 0;
    if (contadorEstimado) reducaoZ = anterior->reducaoZ + 1;

    QString texto = QStringLiteral("Registro 60M, %1: o ECF não tem os totais da redução Z desse dia; ")
                        .arg(documento(r.NumSerie, r.DataEmissao));
    const QString dia = anterior ? anterior->dia.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    if (anterior)
        texto += QStringLiteral("o totalizador geral gravado (%1) é estimado: o de %2 (%3) mais as vendas brutas "
                                "dos registros 60A desde então")
                     .arg(reais(grandeTotal), dia, reais(anterior->grandeTotal));
    else
        texto += QStringLiteral("o totalizador geral gravado (%1) é estimado: as vendas brutas dos registros 60A do "
                                "ECF no período, pois nenhuma redução Z anterior informa o totalizador")
                     .arg(reais(grandeTotal));
    if (contadorEstimado)
        texto += QStringLiteral("; o contador de redução Z gravado (%1) é estimado: o de %2 mais um").arg(reducaoZ).arg(dia);
    else if (reducaoZ == 0)
        texto += QStringLiteral("; o contador de redução Z foi gravado zerado");
    e.Divergencias().Adiciona(texto + QLatin1Char('.'));
}

// The lines of a printer's day take its document text (documento), made
// once for the day; a line's own name is made only when a message needs it.
void grava60A(TEscritorSintegra& e, const TRegistro60A& r, const QString& dia) {
    confereCodigo(e, QStringLiteral("60A"), dia, r.AliqICMS, TRegistroECF::R60A);
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("60A"), dia);
    l.Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Texto(QStringLiteral("Número de série"), r.NumSerie, 20)
        .Texto(QStringLiteral("Situação tributária/alíquota"), r.AliqICMS, 4)
        .Centavos(QStringLiteral("Valor acumulado"), r.ValorTotal, 12)
        .Brancos(79);
    e.Grava(l);
}

void grava60D(TEscritorSintegra& e, const TRegistro60D& r, const QString& dia) {
    const auto doc = [&dia, &r] { return dia + QStringLiteral(", produto ") + Apara(r.CodProd); };
    confereCodigo(e, QStringLiteral("60D"), doc, r.AliqICMS, TRegistroECF::R60D);
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("60D"), doc);
    l.Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Texto(QStringLiteral("Número de série"), r.NumSerie, 20)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Valor acumulado"), r.ValorTotal, 16)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 16)
        .Texto(QStringLiteral("Situação tributária/alíquota"), r.AliqICMS, 4)
        .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 13)
        .Brancos(19);
    e.Grava(l);
}

void grava60I(TEscritorSintegra& e, const TRegistro60I& r, const QString& dia) {
    const auto doc = [&dia, &r] {
        return dia + QStringLiteral(", cupom ") + QString::number(r.Cupom) + QStringLiteral(" item ") +
               QString::number(r.Item);
    };
    confereCodigo(e, QStringLiteral("60I"), doc, r.AliqICMS, TRegistroECF::R60I);
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("60I"), doc);
    l.Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Texto(QStringLiteral("Número de série"), r.NumSerie, 20)
        .Texto(QStringLiteral("Modelo"), r.Modelo, 2)
        .Numero(QStringLiteral("Número do cupom"), r.Cupom, 6)
        .Numero(QStringLiteral("Número do item"), r.Item, 3)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Valor"), r.ValorTotal, 13)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 12)
        .Texto(QStringLiteral("Situação tributária/alíquota"), r.AliqICMS, 4)
        .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 12)
        .Brancos(16);
    e.Grava(l);
}

void grava60R(TEscritorSintegra& e, const TRegistro60R& r) {
    const auto doc = [&r] { return QStringLiteral("mês %1, produto %2").arg(Apara(r.MesAno), Apara(r.CodProd)); };
    confereCodigo(e, QStringLiteral("60R"), doc, r.AliqICMS, TRegistroECF::R60R);
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("60R"), doc);
    l.Numerico(QStringLiteral("Mês e ano"), r.MesAno, 6)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Valor acumulado"), r.ValorProduto, 16)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 16)
        .Texto(QStringLiteral("Situação tributária/alíquota"), r.AliqICMS, 4)
        .Brancos(54);
    e.Grava(l);
}

// A printer's day against the key of a 60A, 60D or 60I row: below, equal or above.
template <class Linha>
int comparaDia(const QDate& dia, const QString& serie, const Linha& r) {
    if (dia != r.DataEmissao) return dia < r.DataEmissao ? -1 : 1;
    return serie.compare(r.NumSerie);
}

// Walks a table in its sort order alongside the 60M lines (which come in the
// same day and serial order), once and forward only (a table may be read
// back from a file as it is walked): the rows of each printer's day, copied,
// and those of the days without a 60M line, kept to be listed at the end.
template <class Tabela>
class TCursorDia {
public:
    using Linha = typename Tabela::Linha;
    explicit TCursorDia(const Tabela& tabela) : m_it(tabela.begin()), m_fim(tabela.end()) {}

    // The rows of the day; a 60M line equal to the previous one gets the
    // same rows again.
    const std::vector<Linha>& Dia(const QDate& dia, const QString& serie) {
        if (m_temDia && m_dia == dia && m_serie == serie) return m_linhasDia;
        m_linhasDia.clear();
        while (m_it != m_fim && comparaDia(dia, serie, *m_it) > 0) {
            m_sem60M.push_back(*m_it);
            ++m_it;
        }
        while (m_it != m_fim && comparaDia(dia, serie, *m_it) == 0) {
            m_linhasDia.push_back(*m_it);
            ++m_it;
        }
        m_temDia = true;
        m_dia = dia;
        m_serie = serie;
        return m_linhasDia;
    }

    // The rows left without a 60M line, in the table's order.
    std::vector<Linha> Sem60M() {
        while (m_it != m_fim) {
            m_sem60M.push_back(*m_it);
            ++m_it;
        }
        return std::move(m_sem60M);
    }

private:
    typename Tabela::const_iterator m_it, m_fim;
    bool m_temDia = false;
    QDate m_dia;
    QString m_serie;
    std::vector<Linha> m_linhasDia;
    std::vector<Linha> m_sem60M;
};

// Lists the rows whose printer and day have no 60M line.
template <class Linha>
void listaSem60M(TEscritorSintegra& e, const std::vector<Linha>& linhas, const QString& registro) {
    for (const Linha& r : linhas)
        e.Divergencias().Adiciona(QStringLiteral("Registro %1, %2: o ECF não tem registro 60M nesse dia; "
                                                 "a linha não foi gravada.")
                                      .arg(registro, documento(r.NumSerie, r.DataEmissao)));
}

}  // namespace

void GravaRegistro60(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 60"), dm.Tipo60M.Quantidade());

    // One walk of each table alongside the 60M lines.
    TCursorDia<TTabela60A> cursorA(dm.Tipo60A);
    TCursorDia<TTabela60D> cursorD(dm.Tipo60D);
    TCursorDia<TTabela60I> cursorI(dm.Tipo60I);
    QHash<QString, TTotalDoEcf> ultimoDoEcf;   // each printer's previous line
    for (const TRegistro60M& r : dm.Tipo60M) {
        const std::vector<TRegistro60A>& linhasA = cursorA.Dia(r.DataEmissao, r.NumSerie);
        double vendaBruta = 0;
        for (const TRegistro60A& a : linhasA) vendaBruta += ArredondaPorMascara(a.ValorTotal, 2);
        double grandeTotal = r.TotalizadorGeral;
        qint64 reducaoZ = r.ReducaoZ;
        const auto ultimo = ultimoDoEcf.constFind(r.NumSerie);
        if (!r.ECFGeral)
            estimaTotais(e, r, vendaBruta,
                         ultimo == ultimoDoEcf.constEnd() ? std::nullopt : std::optional<TTotalDoEcf>(*ultimo),
                         grandeTotal, reducaoZ);
        ultimoDoEcf.insert(r.NumSerie, TTotalDoEcf{r.DataEmissao, grandeTotal, reducaoZ});
        confereVendaBruta(e, r, vendaBruta, grandeTotal);

        andamento.Avanca();
        const QString doc = documento(r.NumSerie, r.DataEmissao);
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("60M"), doc);
        l.Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .Texto(QStringLiteral("Número de série"), r.NumSerie, 20)
            .Texto(QStringLiteral("Número de ordem do equipamento"), NumeroMaquina(r.maquina), 3)
            .Texto(QStringLiteral("Modelo"), r.Modelo, 2)
            .Numero(QStringLiteral("Contador de ordem de operação inicial"), r.CupomInicial, 6)
            .Numero(QStringLiteral("Contador de ordem de operação final"), r.CupomFinal, 6)
            .Numero(QStringLiteral("Contador de redução Z"), reducaoZ, 6)
            .Numero(QStringLiteral("Contador de reinício de operação"), r.ReinicioOperacao, 3)
            .Centavos(QStringLiteral("Venda bruta"), vendaBruta, 16)
            .Centavos(QStringLiteral("Totalizador geral"), grandeTotal, 16)
            .Brancos(37);
        e.Grava(l);

        for (const TRegistro60A& a : linhasA) grava60A(e, a, doc);
        if (dm.Gera60D)
            for (const TRegistro60D& d : cursorD.Dia(r.DataEmissao, r.NumSerie)) grava60D(e, d, doc);
        if (dm.Gera60I)
            for (const TRegistro60I& i : cursorI.Dia(r.DataEmissao, r.NumSerie)) grava60I(e, i, doc);
    }
    if (dm.Gera60R)
        for (const TRegistro60R& r : dm.Tipo60R) grava60R(e, r);

    listaSem60M(e, cursorA.Sem60M(), QStringLiteral("60A"));
    if (dm.Gera60D) listaSem60M(e, cursorD.Sem60M(), QStringLiteral("60D"));
    if (dm.Gera60I) listaSem60M(e, cursorI.Sem60M(), QStringLiteral("60I"));
    andamento.Finaliza();
}
