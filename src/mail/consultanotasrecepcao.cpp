#include "mail/consultanotasrecepcao.h"

#include "services/recepcaonfapiservice.h"

TPaginaNotasXML TConsultaNotasRecepcaoNF::ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente,
                                                        const QString& tipoNFe, const QString& dataEmissaoInicial,
                                                        const QString& dataEmissaoFinal, const QString& numNfInicial,
                                                        const QString& numNfFinal, const QString& serieInicial,
                                                        const QString& serieFinal, const QString& page) {
    const std::unique_ptr<TJSONColNota> notas =
        TRecepcaoNFService::get().ConsultaNotas(cnpj, tipoAmbiente, tipoNFe, dataEmissaoInicial, dataEmissaoFinal,
                                                numNfInicial, numNfFinal, serieInicial, serieFinal, page);
    TPaginaNotasXML pagina;
    pagina.totalPages = notas->TotalPages;
    pagina.totalElements = notas->TotalElements;
    for (int i = 0; i < notas->Count(); ++i) {
        const TJSONNota* n = notas->getNota(i);
        pagina.notas.append({n->TipoNFe, n->NumNF, n->Serie, n->Xml, n->XmlCancelamento});
    }
    return pagina;
}

std::unique_ptr<IConsultaNotasXML> TConsultaNotasRecepcaoNF::Cria() { return std::make_unique<TConsultaNotasRecepcaoNF>(); }
