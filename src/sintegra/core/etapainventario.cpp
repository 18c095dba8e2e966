// Stages: the inventory of the branch at the inventory date, from the stock
// movement history.
//
//   VerificaInventario      register 74, products and then materials ("M"
//                           in front of the code), each with its register 75
//                           line
//   VerificaInventarioSAPI  88SP02, the products at the SAPI inventory date
//   VerificaInventarioGAM   88QGam, the GAM-57 products (those of 88EGam) at
//                           the eve of the period and at its end
//
// The stock of every product of the branch at a date comes in one statement
// (CustoEstoqueFilial, EstoqueMateriaisFilial), so that the number of
// statements does not grow with the number of products; the product and
// material lists also give register 75 what it needs of each.

#include "sintegra/core/dmsintegra.h"

#include "data/firebird.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

using namespace sintegra;

namespace {

const QString kProduto = QStringLiteral("Produto");
const QString kMateriais = QStringLiteral("Materiais");

// Quantities and costs of two decimals: 0.01 is reached by what reads as
// 0.01 (a difference of two decimals may fall a hair short of it).
constexpr double kTolerancia = 1e-9;
bool chegaA(double valor, double minimo) { return valor >= minimo - kTolerancia; }
bool passaDe(double valor, double minimo) { return valor > minimo + kTolerancia; }

// The number of rows a list will give, for the gauge.
int quantidade(const QSqlDatabase& conexao, const QString& deOnde) {
    return LeRegistroUnico(conexao, QStringLiteral("Select Count(*) From ") + deOnde).value(0).toInt();
}

// One inventory date: the day whose stock is taken and the date the
// register 74 line carries.
struct DataInventario {
    QDate estoque;
    QDate linha;
};

}  // namespace

void TDMSintegra::VerificaInventario() {
    // "Em uma determinada data": one line at that date. "Atual": the stock at
    // the end of the eve of the period, dated its first day, and the stock at
    // its end.
    std::vector<DataInventario> datas;
    if (EstAtualOuEmData == 1) {
        const QDate d = DataDoTexto(DataEstoque);
        datas.push_back({d, d});
    } else {
        datas.push_back({DataInicialData().addDays(-1), DataInicialData()});
        datas.push_back({DataFinalData(), DataFinalData()});
    }

    const QString textoProdutos = QStringLiteral("Verificando Inventário (Produtos Acabados)");
    MostraStatus(0, textoProdutos);
    const QString filtro =
        ConsideraProdDesativado == QLatin1String("S") ? QString() : QStringLiteral(" Where P.Ativo = 'S'");
    std::vector<QDate> diasEstoque;
    for (const DataInventario& d : datas) diasEstoque.push_back(d.estoque);
    // The codes are read whole (their number is the gauge's) and sorted by
    // the engine after reading: ordered by the bare column, it would walk
    // the primary key's index and fetch each row's page again. Read before
    // the stock, so that the engine's sort is let go before the movements
    // are held.
    std::vector<TCodigo> produtos;
    {
        firebird::TConsultaLeitor qProdutos = LeitorLocal().Prepara(
            QStringLiteral("Select P.CodProd From Produto P") + filtro + QStringLiteral(" Order By P.CodProd || ''"));
        qProdutos.Executa();
        while (qProdutos.Proxima()) produtos.push_back(CodigoComoEsta(qProdutos, 0));
    }
    const std::vector<QHash<TCodigo, EstoqueCusto>> estoques = CustoEstoqueFilial(diasEstoque);
    IniciaProgresso(textoProdutos, static_cast<int>(produtos.size()));
    for (const TCodigo codigo : produtos) {
        AvancaProgresso(textoProdutos + QLatin1Char(' '), codigo);
        for (std::size_t i = 0; i < datas.size(); ++i) {
            const EstoqueCusto e = estoques[i].value(codigo);
            if (!chegaA(e.Quantidade, 0.01) || !chegaA(e.Custo, 0.01)) continue;
            AdicionaRegistro74(datas[i].linha, codigo, kProduto, e.Quantidade, e.Custo);
        }
    }
    FinalizaProgresso();

    // Materials: grade "000", the last movement's quantity and average price,
    // whatever the price options say.
    const QString textoMateriais = QStringLiteral("Verificando Inventário (Materiais)");
    MostraStatus(0, textoMateriais);
    std::vector<QHash<QString, EstoqueCusto>> estoquesMat;
    for (const DataInventario& d : datas) estoquesMat.push_back(EstoqueMateriaisFilial(d.estoque, QStringLiteral("000")));
    IniciaProgresso(textoMateriais, quantidade(CnVeltraxLocal(), QStringLiteral("Materiais")));
    firebird::TConsultaLeitor qMateriais =
        LeitorLocal().Prepara(QStringLiteral("Select CodMat From Materiais Order By CodMat"));
    qMateriais.Executa();
    while (qMateriais.Proxima()) {
        const QString codigo = qMateriais.Texto(0);
        AvancaProgresso(textoMateriais + QLatin1Char(' '), codigo);
        for (std::size_t i = 0; i < datas.size(); ++i) {
            const auto e = estoquesMat[i].constFind(codigo);
            if (e == estoquesMat[i].constEnd()) continue;   // no movement up to the date
            if (!chegaA(e->Quantidade, 0.01) || !chegaA(e->Custo, 0.01)) continue;
            AdicionaRegistro74(datas[i].linha, codigo, kMateriais, e->Quantidade, e->Custo);
        }
    }
    FinalizaProgresso();
}

void TDMSintegra::VerificaInventarioSAPI() {
    const QString texto = QStringLiteral("Verificando Inventário SAPI (Produtos Acabados)");
    MostraStatus(0, texto);
    const QHash<TCodigo, EstoqueCusto> estoques = CustoEstoqueFilial(DataDoTexto(DataInventarioSapi));
    IniciaProgresso(texto, quantidade(CnVeltraxLocal(), QStringLiteral("Produto")));
    firebird::TConsultaLeitor qProdutos = LeitorLocal().Prepara(
        QStringLiteral("Select CodProd, Descricao, UnidadeSaida From Produto Order By CodProd"));
    qProdutos.Executa();
    while (qProdutos.Proxima()) {
        const QString codigo = qProdutos.Texto(0);
        AvancaProgresso(texto + QLatin1Char(' '), codigo);
        const EstoqueCusto e = estoques.value(codigo);
        const double q = std::max(e.Quantidade, 0.0);
        const double c = std::max(e.Custo, 0.0);
        if (!chegaA(q, 0.01) || !passaDe(c, 0.01)) continue;
        TRegistro88SP02 l;
        l.DataEstoque = DataInicialData();   // the period's start, not the SAPI inventory date
        l.CodProd = codigo;
        l.Descricao = qProdutos.Texto(1);
        l.Unidade = qProdutos.Texto(2);
        l.Quantidade = q;
        l.Valor = c;
        l.ValorTotal = q * c;
        l.CodPosse = QStringLiteral("1");
        l.CNPJ = CNPJEmpresa;
        l.Inscricao = InscEstEmpresa;
        l.UF = UFEmpresa;
        Tipo88SP02.Adiciona(std::move(l));
    }
    FinalizaProgresso();
}

void TDMSintegra::VerificaInventarioGAM() {
    if (Tipo88EGam.Vazia()) return;
    const QString texto = QStringLiteral("Verificando Inventário GAM");
    MostraStatus(0, texto);
    // The stock at the end of the eve of the period, dated that eve, and the
    // stock at the period's end, dated the last day of its first month.
    const QDate vespera = DataInicialData().addDays(-1);
    const DataInventario datas[] = {{vespera, vespera}, {DataFinalData(), UltimoDiaMes(DataInicialData())}};
    const std::vector<QHash<TCodigo, EstoqueCusto>> estoques =
        CustoEstoqueFilial(std::vector<QDate>{datas[0].estoque, datas[1].estoque});

    IniciaProgresso(texto, Tipo88EGam.Quantidade());
    for (const TRegistro88EGam& gam : Tipo88EGam) {
        AvancaProgresso(texto + QLatin1Char(' '), gam.CodProd);
        for (std::size_t i = 0; i < std::size(datas); ++i) {
            // Every GAM product gives both lines, with zero stock or cost too.
            const EstoqueCusto e = estoques[i].value(gam.CodProd);
            const double q = std::max(e.Quantidade, 0.0);
            const double c = std::max(e.Custo, 0.0);
            Tipo88QGam.Adiciona(TRegistro88QGam{.DataEstoque = datas[i].linha,
                                                .CodProd = gam.CodProd,
                                                .Quantidade = q,
                                                .ValorTotal = q * c,
                                                .CodPosse = QStringLiteral("1")});
        }
    }
    FinalizaProgresso();
}
