// Stage: the bar code of every product the branch moved in the period, and
// of every product it had in stock before it (moved up to the first day and
// with stock in CompProd) that it did not move: register 88EAN.
//
// The bar code is the product's Referencia, or its RefFabricante with "Utilizar
// ref. fabr. p/ código de barras"; the version is the length of the code
// written, whichever of the two it is. Every product the file names has its
// register 75 line, these too.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "data/leitorfirebird.h"

#include <QSet>
#include <vector>

using namespace sintegra;

namespace {

struct ProdutoEAN {
    QString codProd, referencia, descricao, unidade, refFabricante;
};

// The statement's placeholders: the branch, then the period's first day
// and, when it has one, its last.
std::vector<ProdutoEAN> lista(TDMSintegra& dm, const QString& sql, bool comFim) {
    firebird::TConsultaLeitor q = dm.Leitor().Prepara(sql);
    q.Liga(0, dm.CodEmpresa()).Liga(1, dm.DataInicialData());
    if (comFim) q.Liga(2, dm.DataFinalData());
    q.Executa();
    std::vector<ProdutoEAN> r;
    while (q.Proxima()) r.push_back({q.Texto(0), q.Texto(1), q.Texto(2), q.Texto(3), q.Texto(4)});
    return r;
}

}  // namespace

void TDMSintegra::VerificaCodigoBarras() {
    const QString texto = QStringLiteral("Verificando Movimentação de Produtos");
    MostraStatus(0, texto);
    const QString colunas = QStringLiteral(
        "SELECT DISTINCT M.CODPROD, P.REFERENCIA, P.DESCRICAO, P.UNIDADESAIDA, P.REFFABRICANTE "
        "FROM MVGERAL M INNER JOIN PRODUTO P ON P.CODPROD = M.CODPROD ");
    const std::vector<ProdutoEAN> movimentados = lista(*this, colunas + QStringLiteral(
        "WHERE M.CODEMPRESA = ? AND M.DT_MOVIMENTO BETWEEN ? AND ?"), true);
    const std::vector<ProdutoEAN> emEstoque = lista(*this, colunas + QStringLiteral(
        "INNER JOIN COMPPROD C ON C.CODEMPRESA = M.CODEMPRESA AND C.CODPROD = M.CODPROD "
        "WHERE M.CODEMPRESA = ? AND M.DT_MOVIMENTO <= ? AND C.ESTOQUE > 0"), false);

    IniciaProgresso(texto, static_cast<int>(movimentados.size() + emEstoque.size()));
    QSet<QString> codigos;
    const auto adiciona = [&](const ProdutoEAN& p) {
        AvancaProgresso(texto + QLatin1Char(' '), p.codProd);
        TRegistro88EAN l;
        l.CodigoProd = p.codProd;
        l.Descricao = p.descricao;
        l.Unidade = p.unidade;
        l.CodigoBarras = Apara(UsaRefFabricanteCodBarra ? p.refFabricante : p.referencia);
        l.Versao = static_cast<int>(l.CodigoBarras.size());
        Tipo88EAN.Adiciona(std::move(l));
        AdicionaRegistro75(p.codProd, QStringLiteral("Produto"));
    };
    for (const ProdutoEAN& p : movimentados) {
        codigos.insert(p.codProd);
        adiciona(p);
    }
    for (const ProdutoEAN& p : emEstoque)
        if (!codigos.contains(p.codProd)) adiciona(p);
    FinalizaProgresso();
}
