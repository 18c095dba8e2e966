#pragma once
// The notes query of the maker's notes service spoken over HTTP with libcurl,
// for the tests of the XML mailing against ServidorHttpNotasTeste: GET
// <base>/v1/nota with the query parameters in the service's order, the dates
// as "yyyy-mm-dd", then "size=10" and "sort=numNF"; the JSON page read into
// TPaginaNotasXML; a failed request raises the error object's "mensagem".

#include "mail/envioemailcontroller.h"

class ConsultaNotasHttp : public IConsultaNotasXML {
public:
    explicit ConsultaNotasHttp(const QString& urlBase) : m_urlBase(urlBase) {}
    TPaginaNotasXML ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                  const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                  const QString& numNfInicial, const QString& numNfFinal, const QString& serieInicial,
                                  const QString& serieFinal, const QString& page) override;

    static QString MontaConsulta(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                 const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                 const QString& numNfInicial, const QString& numNfFinal, const QString& serieInicial,
                                 const QString& serieFinal, const QString& page);
    // A page of the service as JSON (for the test servers).
    static QByteArray PaginaJSON(const QList<TNotaXML>& notas, int totalPages, int totalElements);

private:
    QString m_urlBase;
};
