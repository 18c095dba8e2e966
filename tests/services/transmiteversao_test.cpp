/*
 * Checks two background reports, the client version and the database identity, from the PARALOGIN
 * settings to the SOAP message received. Transmite reads address and proxy from the table; the
 * client then GETs the service description, looks up the port's address in it and POSTs the call
 * there. Tests queue the server's answers in that same order, and in the proxy tests the server
 * stands in for the proxy. Both senders are singletons whose Linha starts once per run, so the
 * fixture waits for them and resets them after each test. Failures that a background report would
 * swallow are tested on TClienteSoap directly.
 */
#include "base/criptografia.h"
#include "base/erro.h"
#include "platform/rede.h"
#include "services/soapenvelope.h"
#include "services/tiposwebservice.h"
#include "services/transmiteversao.h"
#include "support/bancoteste.h"
#include "support/servidorhttpteste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Kept outside the anonymous namespace so that GoogleTest's argument-dependent lookup reaches it
// and failures show readable text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Builds a service description with two decoys: the right port name under another service, and
// another port under the right service. Only a lookup that matches both names arrives at the given
// address; a lookup by port alone would stop at the first decoy.
QByteArray descricao(const QString& endereco) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?>"
               "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
               "<service name=\"OutroServico\"><port name=\"IwsHistVersCliePort\">"
               "<soap:address location=\"http://127.0.0.1:1/outro\"/></port></service>"
               "<service name=\"IwsHistVersClieservice\">"
               "<port name=\"OutraPorta\"><soap:address location=\"http://127.0.0.1:1/outra\"/></port>"
               "<port name=\"IwsHistVersCliePort\" binding=\"IwebVersoesClientesbinding\">"
               "<soap:address location=\"%1\"/></port></service></definitions>")
        .arg(endereco)
        .toUtf8();
}

// The operation name goes into both the opening and the closing tag, so SincronizaIdBd yields a
// SincronizaIdBdResponse element. A test must pass the operation it expects to be called.
QByteArray respostaSoap(const char* operacao) {
    return QByteArray("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<SOAP-ENV:Body><NS1:") + operacao +
           "Response xmlns:NS1=\"urn:webVersoesClientesIntf-IwebVersoesClientes\"><return>true</return></NS1:" + operacao +
           "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class RelatoriosVersaoTest : public ::testing::Test {
protected:
    // le and the directly built clients ask TRegistroSoap for the interface by name, so the types
    // are registered before each test body.
    void SetUp() override { RegistraTiposWebService(); }
    void TearDown() override {
        // The threads must be finished before their Linha is reset. Without the reset, the
        // singletons would carry the started state into the next test, whose report would then not
        // be sent.
        EXPECT_TRUE(AguardaRelatoriosVersao(30000));
        TTransmiteVersaoCliente::Instancia().Linha.Reinicia();
        TTransmiteIdBanco::Instancia().Linha.Reinicia();
    }
    // Writes the settings row that Transmite reads. The defaults leave the proxy off, so a test
    // without one passes only the address. The password is expected in its encrypted form, as the
    // column stores it. A failed ASSERT in here leaves only this helper; the calling test goes on.
    void configura(const QString& wsdl, const QString& utilizaProxy = QStringLiteral("N"),
                   const QString& proxy = QStringLiteral("127.0.0.1"), const QString& porta = QStringLiteral("1"),
                   const QString& autenticacao = QStringLiteral("N"), const QString& usuario = QString(),
                   const QString& senhaCifrada = QString()) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO PARALOGIN (WSKESTROVERSAOCLIENTE, UTILIZAPROXY, PROXY, PORTAPROXY, "
                                 "AUTENTICACAOPROXY, USUARIOPROXY, SENHAPROXY) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Values are bound by position, so this list has to follow the column order of the INSERT.
        for (const QString& v : {wsdl, utilizaProxy, proxy, porta, autenticacao, usuario, senhaCifrada}) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Decodes the posted body through the registered interface, so tests compare operation and
    // parameters instead of raw XML.
    static TEnvelopeSoap::TRequisicaoLida le(const ServidorHttpTeste::Requisicao& r) {
        return TEnvelopeSoap::LeRequisicao(*TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes")),
                                           r.corpo);
    }
    // Reduces the parameters to their scalar texts, in message order, so one comparison covers
    // both their number and their sequence.
    static QStringList textos(const TEnvelopeSoap::TRequisicaoLida& l) {
        QStringList r;
        for (const TValorSoap& v : l.Parametros) r << v.escalar.toString();
        return r;
    }

    BancoTeste banco;
};

}  // namespace

TEST_F(RelatoriosVersaoTest, VersaoPostadaNoEnderecoDaDescricaoUmaVezPorExecucao) {
    ServidorHttpTeste servidor;
    // Answers are used up in order: this one serves the GET of the description, the next one the
    // POST. The description points back to the same server under another path, which lets the test
    // tell the two addresses apart.
    servidor.responde({200, "text/xml", descricao(servidor.url(QStringLiteral("/soap/IwebVersoesClientes")))});
    servidor.responde({200, "text/xml; charset=utf-8", respostaSoap("SincronizaVersao")});
    // A proxy named but not in use: the report goes straight to the service.
    configura(servidor.url(QStringLiteral("/wsdl/IwebVersoesClientes")), QStringLiteral("N"), QStringLiteral("127.0.0.1"),
              QStringLiteral("9"));

    TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("0042"), QStringLiteral("stg"), QStringLiteral("v.29.06da0(qz)"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    auto r = servidor.requisicoes();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].metodo, "GET");
    EXPECT_EQ(r[0].alvo, "/wsdl/IwebVersoesClientes");
    EXPECT_EQ(r[1].metodo, "POST");
    // The path comes from the description, not from the configured /wsdl address.
    EXPECT_EQ(r[1].alvo, "/soap/IwebVersoesClientes");
    EXPECT_EQ(r[1].cabecalho("SOAPAction"), "\"urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao\"");
    EXPECT_EQ(r[1].cabecalho("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_FALSE(r[1].temCabecalho("Proxy-Authorization"));
    const auto lida = le(r[1]);
    EXPECT_EQ(lida.Operacao, QStringLiteral("SincronizaVersao"));
    // Three values were passed and four arrive: the machine name is added at the end. The second
    // and third are put in upper case, so "stg" becomes "STG" and "v.29.06da0(qz)" becomes
    // "V.29.06DA0(QZ)".
    EXPECT_EQ(textos(lida), (QStringList{"0042", "STG", "V.29.06DA0(QZ)",
                                         TTransmiteVersaoCliente::NomeMaquina(platform::nomeComputador())}));

    // A second login in the same run sends nothing.
    TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("0042"), QStringLiteral("STG"), QStringLiteral("v2"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    // Still the two requests of the first report, although the version passed was different: the
    // once-per-run rule does not look at the values.
    EXPECT_EQ(servidor.requisicoes().size(), 2u);

    // The identity report has a thread of its own, with the same fixed action.
    servidor.responde({200, "text/xml", descricao(servidor.url(QStringLiteral("/soap/IwebVersoesClientes")))});
    servidor.responde({200, "text/xml", respostaSoap("SincronizaIdBd")});
    TTransmiteIdBanco::Transmite(banco.db(), QStringLiteral("10/03/2024"), QStringLiteral("A1B2"), QStringLiteral("0042"));
    // Dropped, because the call before it has already started this report. The parameters checked
    // below are therefore those of the first call.
    TTransmiteIdBanco::Transmite(banco.db(), QStringLiteral("11/03/2024"), QStringLiteral("FFFF"), QStringLiteral("0042"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    r = servidor.requisicoes();
    // Two earlier requests plus one GET and one POST; index 3 is the identity report's POST.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[3].cabecalho("SOAPAction"), "\"urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao\"");
    // The SOAPAction header names the other operation, so only the body tells which one was
    // called.
    const auto id = le(r[3]);
    EXPECT_EQ(id.Operacao, QStringLiteral("SincronizaIdBd"));
    EXPECT_EQ(textos(id), (QStringList{"10/03/2024", "A1B2", "0042"}));
}

TEST_F(RelatoriosVersaoTest, PeloProxyComUsuarioESenhaDecifrada) {
    // A client going through an HTTP proxy requests the absolute address, so alvo holds the whole
    // URL here and not just a path. The service host itself need not exist, since this server
    // answers for it.
    ServidorHttpTeste proxy;
    proxy.responde({200, "text/xml", descricao(QStringLiteral("http://versoes.servico.invalido/soap"))});
    proxy.responde({200, "text/xml", respostaSoap("SincronizaVersao")});
    // The password goes into the table encrypted, while the header and Configuracao below must
    // show it decrypted.
    configura(QStringLiteral("http://versoes.servico.invalido/wsdl"), QStringLiteral("S"), QStringLiteral("127.0.0.1"),
              QString::number(proxy.porta()), QStringLiteral("S"), QStringLiteral("usuario"),
              CifraCom(ParametrosCifraServico(), QStringLiteral("s3gr3d0"), 0));

    TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("7"), QStringLiteral("STG"), QStringLiteral("1.0"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    const auto r = proxy.requisicoes();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].alvo, "http://versoes.servico.invalido/wsdl");
    EXPECT_EQ(r[1].alvo, "http://versoes.servico.invalido/soap");
    // Both the GET and the POST must carry the credentials. The first request already has them,
    // without a 407 answer asking for them.
    for (const auto& x : r)
        EXPECT_EQ(x.cabecalho("Proxy-Authorization"), "Basic " + QByteArray("usuario:s3gr3d0").toBase64());
    EXPECT_EQ(TTransmiteVersaoCliente::Instancia().Configuracao.SenhaProxy, QStringLiteral("s3gr3d0"));
}

TEST_F(RelatoriosVersaoTest, ProxyComSenhaVaziaEnviaOUsuarioSemSenha) {
    ServidorHttpTeste proxy;
    proxy.responde({200, "text/xml", descricao(QStringLiteral("http://versoes.servico.invalido/soap"))});
    proxy.responde({200, "text/xml", respostaSoap("SincronizaIdBd")});
    // Authentication is on but the stored password is empty. The header is still sent, with the
    // colon kept: "usuario:" in Base64.
    configura(QStringLiteral("http://versoes.servico.invalido/wsdl"), QStringLiteral("S"), QStringLiteral("127.0.0.1"),
              QString::number(proxy.porta()), QStringLiteral("S"), QStringLiteral("usuario"), QString());
    TTransmiteIdBanco::Transmite(banco.db(), QStringLiteral("01/01/2024"), QStringLiteral("X"), QStringLiteral("7"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    const auto r = proxy.requisicoes();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].cabecalho("Proxy-Authorization"), "Basic " + QByteArray("usuario:").toBase64());
}

TEST_F(RelatoriosVersaoTest, FalhaDoProxyNaoMostraASenha) {
    RegistraTiposWebService();
    // The client is used directly because Chama throws to its caller, which lets the test read the
    // message.
    TClienteSoap cliente(QStringLiteral("http://versoes.servico.invalido/wsdl"), QStringLiteral("IwsHistVersClieservice"),
                         QStringLiteral("IwsHistVersCliePort"),
                         TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes")));
    // Nothing is expected to listen on port 1, so the connection to the proxy fails.
    cliente.DefineProxy({QStringLiteral("127.0.0.1:1"), QStringLiteral("usuario"), QStringLiteral("s3gr3d0")});
    try {
        cliente.Chama(QStringLiteral("SincronizaVersao"), {QStringLiteral("1")});
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_FALSE(e.mensagem().contains(QStringLiteral("s3gr3d0"))) << e.what();
        // The prefix shows that the failure arrived as the client's own error, so the check above
        // was made on the text a caller would see.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao chamar o serviço SOAP: "))) << e.what();
    }
}

TEST_F(RelatoriosVersaoTest, SemEnderecoNadaComeca) {
    // The row exists and only its address is blank, so the blanks are what stops both reports.
    // With no server to count requests, Iniciada is the evidence that no thread began.
    configura(QStringLiteral("   "));
    TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("7"), QStringLiteral("STG"), QStringLiteral("1.0"));
    TTransmiteIdBanco::Transmite(banco.db(), QStringLiteral("01/01/2024"), QStringLiteral("X"), QStringLiteral("7"));
    EXPECT_FALSE(TTransmiteVersaoCliente::Instancia().Linha.Iniciada());
    EXPECT_FALSE(TTransmiteIdBanco::Instancia().Linha.Iniciada());
}

TEST_F(RelatoriosVersaoTest, ColunaFaltandoLevantaErroNoChamador) {
    // Without the column the settings cannot be read. That happens in the caller, before the
    // thread starts, so the error reaches whoever called Transmite, and Iniciada stays false.
    banco.executa(QStringLiteral("ALTER TABLE PARALOGIN DROP PROXY"));
    EXPECT_THROW(TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("7"), QStringLiteral("STG"), QStringLiteral("1")),
                 Erro);
    EXPECT_FALSE(TTransmiteVersaoCliente::Instancia().Linha.Iniciada());
}

TEST_F(RelatoriosVersaoTest, ServicoQueNaoRespondeTerminaNoTempoLimiteEmSilencio) {
    qputenv("PELVANTORI_TEMPOLIMITEREST", "1");
    {
        ServidorHttpTeste servidor;
        // The answer to the first request, the description, is held back, so the report never gets
        // as far as the POST. The wait below ends while the server still exists, which leaves the
        // time-out as the way out.
        servidor.responde({200, "", "", true});
        configura(servidor.url(QStringLiteral("/wsdl")));
        TTransmiteVersaoCliente::Transmite(banco.db(), QStringLiteral("7"), QStringLiteral("STG"), QStringLiteral("1.0"));
        ASSERT_TRUE(servidor.aguardaRequisicoes(1));
        EXPECT_TRUE(AguardaRelatoriosVersao(30000));
    }
    qunsetenv("PELVANTORI_TEMPOLIMITEREST");
}

TEST_F(RelatoriosVersaoTest, DescricaoSemOServicoRedirecionamentoOuEnderecoNaoHttpNaoEnviam) {
    // Three descriptions that must end in an error: one without the service, a redirect, and one
    // whose port address is not HTTP. The redirect is an error in itself; its target is not taken
    // as the new address.
    const struct {
        ServidorHttpTeste::Resposta resposta;
    } casos[] = {
        {{200, "text/xml", "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\"/>"}},
        {{302, "text/html", "", false, "Location: http://127.0.0.1:1/outro\r\n"}},
        {{200, "text/xml", descricao(QStringLiteral("file:///etc/passwd"))}},
    };
    for (const auto& c : casos) {
        ServidorHttpTeste servidor;
        servidor.responde(c.resposta);
        TClienteSoap cliente(servidor.url(QStringLiteral("/wsdl")), QStringLiteral("IwsHistVersClieservice"),
                             QStringLiteral("IwsHistVersCliePort"),
                             TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes")));
        EXPECT_THROW(cliente.Chama(QStringLiteral("SincronizaVersao"), {}), Erro);
        // Only the GET arrived: the client neither asked again nor posted to this server.
        EXPECT_EQ(servidor.requisicoes().size(), 1u);
    }
}

TEST(RelatoriosVersao, NomeDaMaquina) {
    EXPECT_EQ(TTransmiteVersaoCliente::NomeMaquina(QStringLiteral("caixa-01")), QStringLiteral("CAIXA-01"));
    // A null name and one of blanks alone both give the fixed text, so the fourth parameter of the
    // version report is not left empty.
    EXPECT_EQ(TTransmiteVersaoCliente::NomeMaquina(QString()), QStringLiteral("ERRO NA CAPTURA DA MAQUINA"));
    EXPECT_EQ(TTransmiteVersaoCliente::NomeMaquina(QStringLiteral("  ")), QStringLiteral("ERRO NA CAPTURA DA MAQUINA"));
}

TEST(RelatoriosVersao, EnderecoNaDescricaoPeloServicoEPelaPorta) {
    const QByteArray d = descricao(QStringLiteral("http://h/soap"));
    EXPECT_EQ(TClienteSoap::EnderecoNaDescricao(d, QStringLiteral("IwsHistVersClieservice"), QStringLiteral("IwsHistVersCliePort")),
              QStringLiteral("http://h/soap"));
    // The service exists but has no such port, and the lookup does not fall back to another port
    // of that service.
    EXPECT_EQ(TClienteSoap::EnderecoNaDescricao(d, QStringLiteral("IwsHistVersClieservice"), QStringLiteral("Nenhuma")), QString());
    // This port name occurs under both services in the description, yet without a matching service
    // the result is empty.
    EXPECT_EQ(TClienteSoap::EnderecoNaDescricao(d, QStringLiteral("Nenhum"), QStringLiteral("IwsHistVersCliePort")), QString());
}
