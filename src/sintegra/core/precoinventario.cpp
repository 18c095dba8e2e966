/*
 * Stores the price of each register 74 line in its product's CompProd row for one branch. The
 * table is walked in order and the writes are confirmed in batches, so a long inventory is not
 * held in a single transaction. On an error the open batch is cancelled and the exception goes on
 * to the caller.
 */
#include "sintegra/core/precoinventario.h"

#include "base/diagnostico.h"
#include "base/erro.h"
#include "data/funcoesbd.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Counted in table lines, materials included, not in updates made.
constexpr int kLoteInventario = 500;

// Materials carry "M" in front of their code in the register tables.
bool ehMaterial(const QString& codProd) { return codProd.startsWith(QLatin1Char('M')); }

}  // namespace

void GravaPrecoInventario(QSqlDatabase& conexao, const QString& codEmpresa, const QString& codProd, double preco) {
    QSqlQuery q(conexao);
    // A failed prepare skips the binding and execution, and both failures end in the same
    // exception. A product without a CompProd row updates nothing and raises no error.
    const bool ok = q.prepare(QStringLiteral("Update CompProd Set PrecoInvetarioSintegra = :PRECO "
                                             "Where CodEmpresa = :CODEMPRESA and CodProd = :CODPROD")) &&
                    [&] {
                        q.bindValue(QStringLiteral(":PRECO"), preco);
                        q.bindValue(QStringLiteral(":CODEMPRESA"), codEmpresa);
                        q.bindValue(QStringLiteral(":CODPROD"), codProd);
                        return q.exec();
                    }();
    if (!ok) throw Erro(QStringLiteral("Problemas ao Atualizar o Preco Sintegra: ") + q.lastError().text());
}

void GravaPrecosInventario(QSqlDatabase& conexao, const QString& codEmpresa, const TTabela74& tabela,
                           const std::function<void(const TRegistro74&)>& aCadaLinha) {
    int posicao = 0;
    try {
        for (const TRegistro74& r : tabela) {
            // Called before the line is written, for materials too; an exception thrown here also
            // cancels the batch.
            if (aCadaLinha) aCadaLinha(r);
            ++posicao;
            if (!ehMaterial(r.CodProd)) {
                IniciaTransacao(conexao, 1);
                GravaPrecoInventario(conexao, codEmpresa, r.CodProd, r.Preco);
            }
            if (posicao % kLoteInventario == 0) ConfirmaTransacao(conexao, 1);
        }
        // Confirms the remainder: with 1200 lines, the loop confirms at 500 and 1000, and this
        // call takes the last 200.
        ConfirmaTransacao(conexao, 1);
    } catch (...) {
        try {
            CancelaTransacao(conexao, 1);
        } catch (const std::exception& falha) {
            // The error raised below is the one that matters to the user.
            qCDebug(lcSintegra) << "preços do inventário: transação não cancelada:" << mensagemDe(falha);
        }
        // Rethrows the original error, even when the cancellation failed and was logged.
        throw;
    }
}
