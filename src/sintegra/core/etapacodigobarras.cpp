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
#include "sintegra/core/cadastrossintegra.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

using namespace sintegra;

bool CodigoAntesNoBanco(QStringView a, QStringView b) {
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = i < a.size() ? a[i] : QLatin1Char(' ');
        const QChar y = i < b.size() ? b[i] : QLatin1Char(' ');
        if (x != y) return x.unicode() < y.unicode();
    }
    return false;
}

namespace {

// The codes of the branch with some stock in one of their grades.
QSet<QString> codigosEmEstoque(TDMSintegra& dm) {
    firebird::TConsultaLeitor q =
        dm.Leitor().Prepara(QStringLiteral("SELECT CODPROD FROM COMPPROD WHERE CODEMPRESA = ? AND ESTOQUE > 0"));
    q.Liga(0, dm.CodEmpresa()).Executa();
    QSet<QString> r;
    while (q.Proxima()) r.insert(TCadastrosSintegra::Chave(q.Texto(0)));
    return r;
}

struct ProdutoEAN {
    QString codProd;
    const TProdutoCadastro* produto;
};

// The registered products among the codes (by code without trailing
// blanks, with the code as moved), in code order.
std::vector<ProdutoEAN> emOrdem(TCadastrosSintegra& cadastros, const QHash<TCodigo, TCodigo>& codigos) {
    std::vector<ProdutoEAN> r;
    for (auto it = codigos.constBegin(); it != codigos.constEnd(); ++it)
        if (const TProdutoCadastro* p = cadastros.ProdutoDaBase(it.key().Texto())) r.push_back({it.value().Texto(), p});
    std::sort(r.begin(), r.end(),
              [](const ProdutoEAN& a, const ProdutoEAN& b) { return CodigoAntesNoBanco(a.codProd, b.codProd); });
    return r;
}

}  // namespace

void TDMSintegra::VerificaCodigoBarras() {
    const QString texto = QStringLiteral("Verificando Movimentação de Produtos");
    MostraStatus(0, texto);
    // The products moved in the period, then those moved up to its first
    // day that the branch has in stock and did not move in it (each code
    // as the first movement names it).
    const TMovimentosPeriodo& movidos = MovimentosPeriodo();
    const QSet<QString> emEstoque = codigosEmEstoque(*this);
    QHash<TCodigo, TCodigo> paradosEmEstoque;
    for (auto it = movidos.ateOInicio.constBegin(); it != movidos.ateOInicio.constEnd(); ++it)
        if (emEstoque.contains(it.key().Texto()) && !movidos.noPeriodo.contains(it.key()))
            paradosEmEstoque.insert(it.key(), it.value());
    const std::vector<ProdutoEAN> movimentados = emOrdem(Cadastros(), movidos.noPeriodo);
    const std::vector<ProdutoEAN> soEmEstoque = emOrdem(Cadastros(), paradosEmEstoque);

    IniciaProgresso(texto, static_cast<int>(movimentados.size() + soEmEstoque.size()));
    const auto adiciona = [&](const ProdutoEAN& p) {
        AvancaProgresso(texto + QLatin1Char(' '), p.codProd);
        TRegistro88EAN l;
        l.CodProd = p.codProd;
        l.Descricao = p.produto->Descricao;
        l.Unidade = p.produto->UnidadeSaida;
        l.CodigoBarras =
            Cadastros().Aparado(UsaRefFabricanteCodBarra ? p.produto->RefFabricante : p.produto->Referencia);
        l.Versao = static_cast<int>(l.CodigoBarras.Texto().size());
        // Final as made: it waits in the table's file.
        Tipo88EAN.Entrega(l);
        AdicionaRegistro75(p.codProd, QStringLiteral("Produto"));
    };
    for (const ProdutoEAN& p : movimentados) adiciona(p);
    for (const ProdutoEAN& p : soEmEstoque) adiciona(p);
    FinalizaProgresso();
}
