#pragma once
// The notes of the XML mailing taken from the maker's notes-reception service
// (TRecepcaoNFService, services/recepcaonfapiservice.h, at the address of the
// setting "UrlRecepcaoNF"). The program registers it at start:
//
//   TEnvioEmailController::setFabricaConsultaNotas(&TConsultaNotasRecepcaoNF::Cria);
//
// Each page of the service becomes a TPaginaNotasXML, its texts as sent;
// the service's errors are raised as they come.

#include "mail/envioemailcontroller.h"

class TConsultaNotasRecepcaoNF : public IConsultaNotasXML {
public:
    TPaginaNotasXML ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                  const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                  const QString& numNfInicial, const QString& numNfFinal, const QString& serieInicial,
                                  const QString& serieFinal, const QString& page) override;

    static std::unique_ptr<IConsultaNotasXML> Cria();
};
