#pragma once
// The query of the maker's notes-reception service: one page of a branch's
// notes of one document type in a period (GET "/v1/nota"). The service's
// address is the setting "UrlRecepcaoNF" (base/configuracao.h), e.g.
// "http://servidor:2020/RecepcaoNF"; empty until it is set, and the query
// then fails with "URL base da requisição não foi informada.".

#include "services/recepcaonfapimodels.h"

#include <QString>
#include <memory>

class TRecepcaoNFService {
public:
    static TRecepcaoNFService& getInstancia();
    static TRecepcaoNFService& get() { return getInstancia(); }

    // One page (page "0" is the first). Every parameter is trimmed and left
    // out when empty; the two dates are "dd/mm/yyyy" and travel as
    // "yyyy-mm-dd" (a date that does not convert raises ErroConversao); then
    // always "size=10" and "sort=numNF". Raises the REST client's errors, the
    // service's error "mensagem" on a failed status (or the reply body when it
    // is not a JSON error), and "Erro ao obter os dados da nota:\rO corpo da
    // resposta não foi retornado como esperado." when a success is not JSON.
    std::unique_ptr<TJSONColNota> ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                                const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                                const QString& numNfInicial, const QString& numNfFinal,
                                                const QString& serieInicial, const QString& serieFinal,
                                                const QString& page) const;

    // The query text of those parameters (values percent-encoded).
    static QString MontaParametros(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                   const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                   const QString& numNfInicial, const QString& numNfFinal, const QString& serieInicial,
                                   const QString& serieFinal, const QString& page);

    // The base URL of the service (setting "UrlRecepcaoNF").
    static QString UrlBase();

private:
    TRecepcaoNFService() = default;
};
