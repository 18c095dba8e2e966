#include "services/recepcaonfapiservice.h"

#include "base/configuracao.h"
#include "base/datas.h"
#include "services/rest.h"

#include <QUrl>

namespace {

QString dataDoServico(const QString& texto) {
    QDate data;
    if (!ConverteData(texto, &data)) throw ErroConversao(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

TRecepcaoNFService& TRecepcaoNFService::getInstancia() {
    static TRecepcaoNFService instancia;
    return instancia;
}

QString TRecepcaoNFService::UrlBase() { return configuracao::valor("UrlRecepcaoNF", QString()).trimmed(); }

QString TRecepcaoNFService::MontaParametros(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                            const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                            const QString& numNfInicial, const QString& numNfFinal,
                                            const QString& serieInicial, const QString& serieFinal,
                                            const QString& page) {
    QStringList pares;
    auto adiciona = [&pares](const char* nome, const QString& valor, bool data = false) {
        const QString v = valor.trimmed();
        if (v.isEmpty()) return;
        const QString texto = data ? dataDoServico(v) : v;
        pares << QLatin1String(nome) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(texto));
    };
    adiciona("cnpj", cnpj);
    adiciona("tipoAmbiente", tipoAmbiente);
    adiciona("tipoNFe", tipoNFe);
    adiciona("dataEmissaoInicial", dataEmissaoInicial, true);
    adiciona("dataEmissaoFinal", dataEmissaoFinal, true);
    adiciona("numNfInicial", numNfInicial);
    adiciona("numNfFinal", numNfFinal);
    adiciona("serieInicial", serieInicial);
    adiciona("serieFinal", serieFinal);
    adiciona("page", page);
    pares << QStringLiteral("size=10") << QStringLiteral("sort=numNF");
    return pares.join(QLatin1Char('&'));
}

std::unique_ptr<TJSONColNota> TRecepcaoNFService::ConsultaNotas(
    const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe, const QString& dataEmissaoInicial,
    const QString& dataEmissaoFinal, const QString& numNfInicial, const QString& numNfFinal,
    const QString& serieInicial, const QString& serieFinal, const QString& page) const {
    const QString parametros = MontaParametros(cnpj, tipoAmbiente, tipoNFe, dataEmissaoInicial, dataEmissaoFinal,
                                               numNfInicial, numNfFinal, serieInicial, serieFinal, page);
    TRESTBuilder builder;
    builder.setTipoRequisicao(TRESTRequestDTO::Get)
        .setUrlBase(UrlBase())
        .setRota(QStringLiteral("/v1/nota"))
        .semCorpo()
        .setParametros(parametros);
    const auto executor = builder.Build();
    executor->Executa();

    const bool json = executor->getTipoCorpoResposta() == TRESTRequestDTO::CorpoJSON;
    if (executor->Falhou()) {
        const QString corpo = executor->getCorpoResposta();
        QString mensagem = json ? TJSONConsultaNotaErro(corpo).Mensagem : corpo;
        // An error object without its message still says what the service answered.
        if (mensagem.trimmed().isEmpty()) mensagem = corpo;
        if (mensagem.trimmed().isEmpty())
            mensagem = QStringLiteral("O serviço respondeu com o código %1.").arg(executor->getCodigoResposta());
        throw Erro(mensagem);
    }
    if (json) return std::make_unique<TJSONColNota>(executor->getCorpoResposta());
    throw Erro(QStringLiteral("Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado."));
}
