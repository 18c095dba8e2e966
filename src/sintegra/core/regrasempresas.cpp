/*
 * Keeps the table of company-specific rules and scans it to tell whether a rule applies to a
 * company name.
 */
#include "sintegra/core/regrasempresas.h"

#include "base/funcoes.h"

const std::vector<TRegraDeEmpresa>& RegrasDeEmpresas() {
    using C = TRegraDeEmpresa::Comparacao;
    static const std::vector<TRegraDeEmpresa> regras = {
        {TRegraEmpresa::AtivoPeloCabecalho, C::Inicio, QStringLiteral("BELCORINO"),
         QStringLiteral("Compras para o ativo (CFOP x551 a x557) pelo total da nota")},
        {TRegraEmpresa::FreteSempreDoDestinatario, C::NomeInteiro, QStringLiteral("DORVELA FERRO E ACO"),
         QStringLiteral("Conhecimentos de entrada sempre com frete por conta do destinatário")},
    };
    return regras;
}

bool RegraDaEmpresa(TRegraEmpresa regra, const QString& nomeEmpresa) {
    for (const TRegraDeEmpresa& r : RegrasDeEmpresas()) {
        if (r.Regra != regra) continue;
        // The prefix test takes the name as it comes, so "BELCORINO LTDA" matches but "Belcorino"
        // does not; the whole-name test upper-cases only the company's side, so names in the table
        // must be upper-case.
        const bool vale = r.Como == TRegraDeEmpresa::Comparacao::Inicio
                              ? nomeEmpresa.left(r.Nome.size()) == r.Nome
                              : Apara(nomeEmpresa).toUpper() == r.Nome;
        // A mismatch goes on scanning, so one rule may have several rows.
        if (vale) return true;
    }
    return false;
}
