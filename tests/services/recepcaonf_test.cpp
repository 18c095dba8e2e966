#include "base/datas.h"
#include "base/erro.h"
#include "services/jsonparser.h"
#include "services/recepcaonfapiservice.h"
#include "support/servidorhttpteste.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The service's address for the life of the object.
class EnderecoServico {
public:
    explicit EnderecoServico(const QString& url) { qputenv("PELVANTORI_URLRECEPCAONF", url.toUtf8()); }
    ~EnderecoServico() { qunsetenv("PELVANTORI_URLRECEPCAONF"); }
};

std::unique_ptr<TJSONColNota> consulta(const QString& page = QStringLiteral("0"), const QString& serieIni = QString(),
                                       const QString& serieFim = QString()) {
    return TRecepcaoNFService::getInstancia().ConsultaNotas(
        QStringLiteral("12345678000195"), QStringLiteral("1"), QStringLiteral("NF_E"), QStringLiteral("01/02/2024"),
        QStringLiteral("29/02/2024"), QStringLiteral("00000001"), QStringLiteral("99999999"), serieIni, serieFim, page);
}

QString mensagemDaConsulta() {
    try {
        consulta();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

const QByteArray kPagina = R"({
  "content": [
    {"id": 7, "cnpj": "12345678000195", "tipoAmbiente": 1, "tipoNFe": "NF_E", "codEmpresa": "01",
     "numNF": 15, "serie": "1", "dataEmissao": "2024-02-03", "dataSincronizacao": "2024-02-03T10:00:00",
     "numeroNFSe": null, "chave": "3524", "xml": "<nfe><xNome>Ação &amp; Cia; Ltda</xNome></nfe>",
     "xmlCancelamento": "", "cancelada": false, "gerouCobranca": true},
    {"id": 8, "numNF": 16, "xml": "<nfe/>", "xmlCancelamento": "<canc>ção</canc>", "cancelada": true}
  ],
  "totalPages": 3,
  "totalElements": 22
})";

}  // namespace

TEST(RecepcaoNF, ConsultaComoMontadaSemSeriesEmBranco) {
    ServidorHttpTeste servidor;
    EnderecoServico endereco(servidor.url(QStringLiteral("/RecepcaoNF")));
    servidor.responde({200, "application/json", kPagina});
    const auto pagina = consulta(QStringLiteral("2"), QStringLiteral("  "), QString());
    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const auto r = servidor.requisicoes()[0];
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(QString::fromLatin1(r.alvo),
              "/RecepcaoNF/v1/nota?cnpj=12345678000195&tipoAmbiente=1&tipoNFe=NF_E&dataEmissaoInicial=2024-02-01"
              "&dataEmissaoFinal=2024-02-29&numNfInicial=00000001&numNfFinal=99999999&page=2&size=10&sort=numNF");
    EXPECT_FALSE(r.temCabecalho("Authorization"));

    ASSERT_EQ(pagina->Count(), 2);
    EXPECT_EQ(pagina->TotalPages, 3);
    EXPECT_EQ(pagina->TotalElements, 22);
    const TJSONNota* n = pagina->getNota(0);
    EXPECT_EQ(n->Id, "7");
    EXPECT_EQ(n->TipoAmbiente, "1");
    EXPECT_EQ(n->NumNF, "15");
    EXPECT_EQ(n->DataSincronizacao, "2024-02-03T10:00:00");
    EXPECT_EQ(n->NumeroNFSe, QString());
    // The XML reaches the caller as sent: entities, ";" and accents kept.
    EXPECT_EQ(n->Xml, "<nfe><xNome>Ação &amp; Cia; Ltda</xNome></nfe>");
    EXPECT_EQ(n->Cancelada, "false");
    EXPECT_EQ(n->GerouCobranca, "true");
    EXPECT_EQ(pagina->getNota(1)->XmlCancelamento, "<canc>ção</canc>");
    EXPECT_EQ(pagina->getNota(1)->Cnpj, QString());
    EXPECT_EQ(pagina->getNota(2), nullptr);
}

TEST(RecepcaoNF, SeriesPresentesEValoresCodificados) {
    EXPECT_EQ(TRecepcaoNFService::MontaParametros(QStringLiteral(" 1 "), {}, {}, {}, {}, {}, {}, QStringLiteral("01"),
                                                  QStringLiteral("A/B&c=d"), QStringLiteral("0")),
              "cnpj=1&serieInicial=01&serieFinal=A%2FB%26c%3Dd&page=0&size=10&sort=numNF");
    EXPECT_THROW(TRecepcaoNFService::MontaParametros({}, {}, {}, QStringLiteral("31/02/2024"), {}, {}, {}, {}, {}, {}),
                 ErroConversao);
}

TEST(RecepcaoNF, PaginaSemElementos) {
    for (const char* corpo : {R"({"content": [], "totalPages": 0, "totalElements": "0"})", R"({"content": []})", "{}",
                              R"({"totalElements": 2.5, "totalPages": "x"})", "não é json"}) {
        const TJSONColNota pagina{QString::fromUtf8(corpo)};
        EXPECT_EQ(pagina.TotalElements, 0) << corpo;
        EXPECT_EQ(pagina.TotalPages, 0) << corpo;
        EXPECT_EQ(pagina.Count(), 0) << corpo;
    }
}

TEST(RecepcaoNF, ErroDoServicoLevantaSuaMensagem) {
    ServidorHttpTeste servidor;
    EnderecoServico endereco(servidor.url(QStringLiteral("/RecepcaoNF")));
    servidor.responde({500, "application/json",
                       R"({"timestamp":"2024-03-01","gravidade":"ALTA","tipo":"X","mensagem":"CNPJ não autorizado & bloqueado",)"
                       R"("caminho":"/v1/nota","detalhes":[{"mensagem":"d1"},{"mensagem":"d2"}],"status":500})"});
    EXPECT_EQ(mensagemDaConsulta(), "CNPJ não autorizado & bloqueado");
    servidor.responde({503, "text/plain", "Serviço fora do ar"});
    EXPECT_EQ(mensagemDaConsulta(), "Serviço fora do ar");
    servidor.responde({200, "text/html", "<html/>"});
    EXPECT_EQ(mensagemDaConsulta(), "Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado.");
}

TEST(RecepcaoNF, SemEnderecoDoServico) {
    qunsetenv("PELVANTORI_URLRECEPCAONF");
    EXPECT_EQ(mensagemDaConsulta(), "URL base da requisição não foi informada.");
}

TEST(RecepcaoNF, ObjetoDeErro) {
    const TJSONConsultaNotaErro e(QStringLiteral(
        R"({"timestamp":"t","gravidade":"g","tipo":"ti","mensagem":"m","caminho":"c","detalhes":[{"mensagem":"d1"},{"mensagem":"d2"}],"status":404})"));
    EXPECT_EQ(e.Mensagem, "m");
    EXPECT_EQ(e.Caminho, "c");
    EXPECT_EQ(e.Status, "404");
    ASSERT_EQ(e.Detalhes.Count(), 2);
    EXPECT_EQ(e.Detalhes.getDetalhe(1)->Mensagem, "d2");
    const TJSONConsultaNotaErro vazio(QStringLiteral("[1,2"));
    EXPECT_EQ(vazio.Mensagem, QString());
    EXPECT_EQ(vazio.Detalhes.Count(), 0);
}

TEST(JSONParser, NuncaLevantaErro) {
    const TJSONParser p(QStringLiteral(R"({"a": "ção &amp;", "n": 12, "f": 2.5, "b": true, "z": null,
                                          "o": {"x": 1}, "l": [1, "dois", {"y": false}]})"));
    EXPECT_EQ(p.Count(), 7);
    EXPECT_EQ(p.getValor("a"), "ção &amp;");
    EXPECT_EQ(p.getValor("n"), "12");
    EXPECT_EQ(p.getValor("f"), "2.5");
    EXPECT_EQ(p.getValor("b"), "true");
    EXPECT_EQ(p.getValor("z"), QString());
    EXPECT_EQ(p.getValor("o"), QString());
    EXPECT_EQ(p.getValor("falta"), QString());
    EXPECT_EQ(p.getObjeto("o"), R"({"x":1})");
    EXPECT_EQ(p.getObjeto("falta"), QString());
    const TJSONParser l(p.getObjeto("l"));
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.getItem(1)->AsJSON(), R"("dois")");
    EXPECT_EQ(l.getItem(2)->getValor("y"), "false");
    EXPECT_EQ(l.getItem(3)->AsJSON(), QString());
    EXPECT_EQ(l.getItem(-1)->Count(), 0);
    EXPECT_EQ(l.getValor("a"), QString());

    const TJSONParser ruim(QStringLiteral("{\"a\": "));
    EXPECT_EQ(ruim.AsJSON(), QString());
    EXPECT_EQ(ruim.Count(), 0);
    EXPECT_EQ(ruim.getValor("a"), QString());
    EXPECT_EQ(ruim.getItem(0)->Count(), 0);
}
