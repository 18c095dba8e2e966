/*
 * Names the numbers held in parameter rows; each list counts up from 0, so inserting or reordering
 * a name changes what stored rows mean.
 */
#pragma once
// Enumerations of the suite's parameter tables, stored in the tables as their
// ordinal numbers.

enum TTipoComissaoEscalonada { tceNaoUtiliza = 0, tcePorDescontoConcedido = 1 };

// Counts on from 0, so pdiPergunta is 2.
enum TPrecoDocumentoImportado { pdiAtualiza = 0, pdiNaoAtualiza, pdiPergunta };
enum TIdentificaCliente { icRazaoSocial = 0, icNomeFantasia };
enum TValidarParametro { vpAposGravar = 0, vpSempre };
enum TOrdemImpressaoPreVenda {
    toiInclusao = 0, toiCodigo, toiDescricao, toiReferencia, toiLocalizacaoCodigo, toiLocalizacaoDescricao
};
enum TPrecoItemImportado { piiAtualiza = 0, piiNaoAtualiza, piiPergunta };

// These scoped enums need an explicit cast to or from the stored number.
enum class TMarcaBalancaCheckout { Toledo = 0, Filizola, Urano, Outras };
enum class TParidadeBalanca { Nenhum = 0, Impar, Par, Mark, Espaco };
enum class TControleFluxoBalanca { Nenhum1 = 0, XONXOFF, RTSCTS, DTRDSR };
