#include "base/erro.h"
#include "services/soapenvelope.h"
#include "services/tiposwebservice.h"

#include <QDate>
#include <QDateTime>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

TRegistroSoap& registro() { return TRegistroSoap::getInstancia(); }

class EnvelopeSoapTest : public ::testing::Test {
protected:
    void SetUp() override { RegistraTiposWebService(); }
    std::shared_ptr<const TInterfaceSoap> interface(const char* nome) {
        auto i = registro().Interface(QString::fromLatin1(nome));
        EXPECT_TRUE(i) << nome;
        return i;
    }
};

// A value of every declared kind, every field and list filled: what a round
// trip through the writer and the reader must give back unchanged. Texts
// carry XML's special characters and letters beyond ASCII.
TValorSoap exemplo(TTipoSoap tipo, const QString& referencia, const QString& ns, int semente, int profundidade = 0) {
    switch (tipo) {
    case TTipoSoap::Texto:
    case TTipoSoap::Nomeado: return TValorSoap(QStringLiteral("ação <%1> & \"aspas\" 'x'").arg(semente));
    case TTipoSoap::Inteiro: return TValorSoap(QVariant(40 + semente));
    case TTipoSoap::Inteiro64: return TValorSoap(QVariant(qlonglong(9000000000LL) + semente));
    case TTipoSoap::Simples: return TValorSoap(QVariant(1.25f + static_cast<float>(semente)));
    case TTipoSoap::Duplo: return TValorSoap(QVariant(3.141592653589793 + semente));
    case TTipoSoap::Booleano: return TValorSoap(QVariant(semente % 2 == 0));
    case TTipoSoap::Data: return TValorSoap(QVariant(QDate(2024, 3, 10).addDays(semente)));
    case TTipoSoap::DataHora:
        return TValorSoap(QVariant(QDateTime(QDate(2024, 3, 10), QTime(13, 45, 7, 250)).addSecs(semente)));
    case TTipoSoap::Decimal: return TValorSoap(QStringLiteral("1234.5%1").arg(semente % 10));
    case TTipoSoap::Enumeracao: {
        const auto e = registro().Enumeracao(referencia, ns);
        EXPECT_TRUE(e) << referencia.toStdString();
        return TValorSoap(QVariant(e->Valores[static_cast<size_t>(semente) % e->Valores.size()].first));
    }
    case TTipoSoap::Classe: {
        auto o = TObjetoSoap::Novo(referencia, ns);
        int n = 0;
        if (profundidade < 6)
            for (const TCampoSoap& c : registro().CamposDe(o->Classe()))
                o->Define(c.Nome, exemplo(c.Tipo, c.Referencia, ns, semente + ++n, profundidade + 1));
        return TValorSoap(o);
    }
    case TTipoSoap::Matriz: {
        const auto m = registro().Matriz(referencia, ns);
        EXPECT_TRUE(m) << referencia.toStdString();
        std::vector<TValorSoap> itens;
        for (int i = 0; i < 2; ++i)
            itens.push_back(exemplo(m->TipoItem, m->ReferenciaItem, m->Namespace, semente + i, profundidade + 1));
        return TValorSoap::Lista(std::move(itens));
    }
    }
    return TValorSoap();
}

// The element children of the operation element of an envelope.
struct Elemento {
    QString nome, ns, tipo, texto;
};
std::vector<Elemento> elementos(const QByteArray& xml) {
    std::vector<Elemento> r;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement())
            r.push_back({x.name().toString(), x.namespaceUri().toString(),
                         x.attributes().value(QLatin1String(NamespaceXsi), QStringLiteral("type")).toString(), QString()});
        else if (x.isCharacters() && !r.empty())
            r.back().texto += x.text();
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return r;
}

}  // namespace

TEST_F(EnvelopeSoapTest, TodosOsServicosEOsTiposDeclarados) {
    QStringList nomes;
    for (const auto& i : registro().Interfaces()) nomes << i->Nome;
    for (const char* n : {"IDisponibilizaNFe", "IuWebServiceIssDigital", "IwebVersoesClientes", "CredisisWebService",
                          "ServiceSoap", "ArquivoCartaoWebservice", "WebServiceIntegrador"})
        EXPECT_TRUE(nomes.contains(QString::fromLatin1(n))) << n;
    // Every reference of every declaration resolves.
    for (const auto& c : registro().Classes())
        for (const TCampoSoap& f : registro().CamposDe(*c)) {
            if (f.Tipo == TTipoSoap::Classe) {
                EXPECT_TRUE(registro().Classe(f.Referencia, c->Namespace)) << f.Referencia.toStdString();
            }
            if (f.Tipo == TTipoSoap::Enumeracao) {
                EXPECT_TRUE(registro().Enumeracao(f.Referencia, c->Namespace)) << f.Referencia.toStdString();
            }
            if (f.Tipo == TTipoSoap::Matriz) {
                EXPECT_TRUE(registro().Matriz(f.Referencia, c->Namespace)) << f.Referencia.toStdString();
            }
        }
    for (const auto& i : registro().Interfaces())
        for (const TOperacaoSoap& op : i->Operacoes) {
            std::vector<TCampoSoap> campos = op.Parametros;
            if (op.Retorno) campos.push_back(*op.Retorno);
            for (const TCampoSoap& f : campos) {
                if (f.Tipo == TTipoSoap::Classe) {
                EXPECT_TRUE(registro().Classe(f.Referencia, i->namespaceTipos())) << op.Nome.toStdString();
            }
                if (f.Tipo == TTipoSoap::Matriz) {
                EXPECT_TRUE(registro().Matriz(f.Referencia, i->namespaceTipos())) << op.Nome.toStdString();
            }
            }
        }
    // A second registration changes nothing.
    const size_t classes = registro().Classes().size();
    RegistraTiposWebService();
    EXPECT_EQ(registro().Classes().size(), classes);
    EXPECT_EQ(classes, 60u);
}

TEST_F(EnvelopeSoapTest, CadaOperacaoDeCadaServicoIdaEVolta) {
    int operacoes = 0;
    for (const auto& i : registro().Interfaces()) {
        for (const TOperacaoSoap& op : i->Operacoes) {
            SCOPED_TRACE(i->Nome.toStdString() + "." + op.Nome.toStdString());
            std::vector<TValorSoap> parametros;
            int semente = 0;
            for (const TCampoSoap& p : op.Parametros)
                parametros.push_back(exemplo(p.Tipo, p.Referencia, i->namespaceTipos(), ++semente));
            std::vector<std::shared_ptr<TObjetoSoap>> cabecalhos;
            for (const QString& c : i->Cabecalhos)
                cabecalhos.push_back(exemplo(TTipoSoap::Classe, c, i->namespaceTipos(), 7).objeto);

            const QByteArray requisicao = TEnvelopeSoap::EscreveRequisicao(*i, op.Nome, parametros, cabecalhos);
            const auto lida = TEnvelopeSoap::LeRequisicao(*i, requisicao);
            EXPECT_EQ(lida.Operacao, op.Nome);
            ASSERT_EQ(lida.Parametros.size(), parametros.size());
            for (size_t n = 0; n < parametros.size(); ++n)
                EXPECT_TRUE(lida.Parametros[n] == parametros[n])
                    << op.Parametros[n].Nome.toStdString() << "\n" << lida.Parametros[n].descricao().toStdString()
                    << "\n" << parametros[n].descricao().toStdString() << "\n" << requisicao.toStdString();
            ASSERT_EQ(lida.Cabecalhos.size(), cabecalhos.size());
            for (size_t n = 0; n < cabecalhos.size(); ++n) EXPECT_TRUE(*lida.Cabecalhos[n] == *cabecalhos[n]);

            if (op.Retorno) {
                const TValorSoap retorno = exemplo(op.Retorno->Tipo, op.Retorno->Referencia, i->namespaceTipos(), 3);
                const QByteArray resposta = TEnvelopeSoap::EscreveResposta(*i, op.Nome, retorno);
                const TValorSoap lido = TEnvelopeSoap::LeResposta(*i, op.Nome, resposta);
                EXPECT_TRUE(lido == retorno) << lido.descricao().toStdString() << "\n" << resposta.toStdString();
            }
            ++operacoes;
        }
    }
    EXPECT_EQ(operacoes, 44);
}

TEST_F(EnvelopeSoapTest, CadaTipoDeMensagemIdaEVoltaNosTresEstilos) {
    for (TEstiloSoap estilo : {TEstiloSoap::RpcCodificado, TEstiloSoap::RpcLiteral, TEstiloSoap::DocumentoLiteral}) {
        for (const auto& c : registro().Classes()) {
            SCOPED_TRACE(c->Nome.toStdString() + " em " + c->Namespace.toStdString());
            TInterfaceSoap eco;
            eco.Nome = QStringLiteral("Eco");
            eco.Namespace = QStringLiteral("urn:eco");
            eco.NamespaceTipos = c->Namespace;
            eco.Estilo = estilo;
            TCampoSoap campo;
            campo.Nome = QStringLiteral("valor");
            campo.Tipo = TTipoSoap::Classe;
            campo.Referencia = c->Nome;
            TCampoSoap resultado = campo;
            resultado.Nome = QStringLiteral("return");
            eco.Operacoes.push_back({QStringLiteral("Eco"), {campo}, resultado});

            const TValorSoap valor = exemplo(TTipoSoap::Classe, c->Nome, c->Namespace, 5);
            const auto lida = TEnvelopeSoap::LeRequisicao(eco, TEnvelopeSoap::EscreveRequisicao(eco, QStringLiteral("Eco"), {valor}));
            ASSERT_EQ(lida.Parametros.size(), 1u);
            EXPECT_TRUE(lida.Parametros[0] == valor) << lida.Parametros[0].descricao().toStdString();
            const TValorSoap volta = TEnvelopeSoap::LeResposta(
                eco, QStringLiteral("Eco"), TEnvelopeSoap::EscreveResposta(eco, QStringLiteral("Eco"), valor));
            EXPECT_TRUE(volta == valor) << volta.descricao().toStdString();
        }
    }
}

TEST_F(EnvelopeSoapTest, RelatorioDeVersaoEmRpcCodificadoComAcaoFixa) {
    const auto i = interface("IwebVersoesClientes");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->AcaoDe(QStringLiteral("SincronizaVersao")),
              QStringLiteral("urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao"));
    EXPECT_EQ(i->AcaoDe(QStringLiteral("SincronizaIdBd")),
              QStringLiteral("urn:webVersoesClientesIntf-IwebVersoesClientes#SincronizaVersao"));
    EXPECT_EQ(i->Servico, QStringLiteral("IwsHistVersClieservice"));
    EXPECT_EQ(i->Porta, QStringLiteral("IwsHistVersCliePort"));

    const QByteArray xml = TEnvelopeSoap::EscreveRequisicao(*i, QStringLiteral("SincronizaIdBd"),
                                                            {QStringLiteral("10/03/2024"), QStringLiteral("ABC"), QStringLiteral("0042")});
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""));
    const auto e = elementos(xml);
    ASSERT_EQ(e.size(), 6u) << xml.toStdString();
    EXPECT_EQ(e[0].nome, QStringLiteral("Envelope"));
    EXPECT_EQ(e[0].ns, QLatin1String(NamespaceEnvelope));
    EXPECT_EQ(e[1].nome, QStringLiteral("Body"));
    EXPECT_EQ(e[2].nome, QStringLiteral("SincronizaIdBd"));
    EXPECT_EQ(e[2].ns, QStringLiteral("urn:webVersoesClientesIntf-IwebVersoesClientes"));
    const char* nomes[] = {"pData", "pIdBanco", "pCodCliente"};
    const char* textos[] = {"10/03/2024", "ABC", "0042"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(e[3 + n].nome, QLatin1String(nomes[n]));
        EXPECT_TRUE(e[3 + n].ns.isEmpty());
        EXPECT_EQ(e[3 + n].tipo, QStringLiteral("xsd:string"));
        EXPECT_EQ(e[3 + n].texto, QLatin1String(textos[n]));
    }
    const QByteArray resposta =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
        "<NS1:SincronizaIdBdResponse xmlns:NS1=\"urn:webVersoesClientesIntf-IwebVersoesClientes\">"
        "<return xsi:type=\"xsd:boolean\">true</return></NS1:SincronizaIdBdResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    EXPECT_TRUE(TEnvelopeSoap::LeResposta(*i, QStringLiteral("SincronizaIdBd"), resposta) == TValorSoap(QVariant(true)));
}

TEST_F(EnvelopeSoapTest, DocumentoLiteralNoNamespaceDoServicoSemTipos) {
    const auto i = interface("ServiceSoap");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->AcaoDe(QStringLiteral("logarUsuario")), QStringLiteral("urn:b2bservice_martins/logarUsuario"));
    const TValorSoap longos = TValorSoap::Lista({TValorSoap(QVariant(qlonglong(7))), TValorSoap(QVariant(qlonglong(8)))});
    const QByteArray xml = TEnvelopeSoap::EscreveRequisicao(
        *i, QStringLiteral("consultarDANFENotaFiscal"), {QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("t"), longos});
    const auto e = elementos(xml);
    ASSERT_EQ(e.size(), 9u) << xml.toStdString();
    EXPECT_EQ(e[2].nome, QStringLiteral("consultarDANFENotaFiscal"));
    for (size_t n = 2; n < e.size(); ++n) {
        EXPECT_EQ(e[n].ns, QStringLiteral("urn:b2bservice_martins/")) << e[n].nome.toStdString();
        EXPECT_TRUE(e[n].tipo.isEmpty());
    }
    EXPECT_EQ(e[6].nome, QStringLiteral("Pedidos"));
    EXPECT_EQ(e[7].nome, QStringLiteral("long"));
    EXPECT_EQ(e[8].texto, QStringLiteral("8"));
    EXPECT_FALSE(xml.contains("encodingStyle"));
}

TEST_F(EnvelopeSoapTest, ListasEmLinhaClassesLiteraisECabecalho) {
    const auto i = interface("CredisisWebService");
    ASSERT_TRUE(i);
    const QString ns = QString::fromLatin1(nsws::CredisisTipos);
    // A literal request class: its fields stand in place of the parameter.
    auto baixa = TObjetoSoap::Novo(QStringLiteral("BaixarBoletoRequest"), ns);
    baixa->Define(QStringLiteral("idWeb"), QStringLiteral("77"));
    baixa->Define(QStringLiteral("valor"), QVariant(10.5f));
    baixa->Define(QStringLiteral("operacao"), QStringLiteral("BAIXA_MANUAL"));
    auto chave = TObjetoSoap::Novo(QStringLiteral("Chave"), ns);
    chave->Define(QStringLiteral("token"), QStringLiteral("tk"));
    chave->Define(QStringLiteral("convenio"), QStringLiteral("99"));
    const QByteArray xml = TEnvelopeSoap::EscreveRequisicao(*i, QStringLiteral("baixarBoleto"), {TValorSoap(baixa)}, {chave});
    auto e = elementos(xml);
    QStringList nomes;
    for (const Elemento& x : e) nomes << x.nome;
    EXPECT_EQ(nomes, (QStringList{"Envelope", "Header", "Chave", "token", "convenio", "Body", "baixarBoleto", "idWeb",
                                  "valor", "operacao"}))
        << xml.toStdString();
    EXPECT_EQ(e[9].texto, QStringLiteral("BAIXA_MANUAL"));
    EXPECT_EQ(i->AcaoDe(QStringLiteral("baixarBoleto")),
              QStringLiteral("urn:CredisisBoletoInterface-CredisisWebService#baixarBoleto"));

    // An array written in line: one element per item, no wrapping element;
    // enumerations by their XML values.
    auto titulos = TObjetoSoap::Novo(QStringLiteral("TitulosRequest"), ns);
    std::vector<TValorSoap> boletos;
    for (const char* doc : {"A1", "A2", "A3"}) {
        auto t = TObjetoSoap::Novo(QStringLiteral("TituloRequest"), ns);
        t->Define(QStringLiteral("documento"), QString::fromLatin1(doc));
        boletos.push_back(TValorSoap(t));
    }
    titulos->Define(QStringLiteral("boleto"), TValorSoap::Lista(boletos));
    const QByteArray lote = TEnvelopeSoap::EscreveRequisicao(*i, QStringLiteral("gerarBoletos"),
                                                             {QStringLiteral("_3vias"), TValorSoap(titulos)});
    e = elementos(lote);
    int boletosEscritos = 0;
    for (const Elemento& x : e)
        if (x.nome == QLatin1String("boleto")) ++boletosEscritos;
    EXPECT_EQ(boletosEscritos, 3) << lote.toStdString();
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[3].nome, QStringLiteral("layout"));
    EXPECT_EQ(e[3].texto, QStringLiteral("3vias"));
    EXPECT_EQ(e[4].nome, QStringLiteral("boletos"));
    const auto lida = TEnvelopeSoap::LeRequisicao(*i, lote);
    ASSERT_EQ(lida.Parametros.size(), 2u);
    EXPECT_EQ(lida.Parametros[0].escalar.toString(), QStringLiteral("_3vias"));
    const auto& lidos = lida.Parametros[1].objeto->Valor(QStringLiteral("boleto")).lista;
    ASSERT_EQ(lidos.size(), 3u);
    EXPECT_EQ(lidos[2].objeto->Valor(QStringLiteral("documento")).escalar.toString(), QStringLiteral("A3"));
    // Scalar fields never assigned travel with their defaults.
    EXPECT_EQ(lidos[0].objeto->Valor(QStringLiteral("layout")).escalar.toString(), QStringLiteral("default"));
    EXPECT_FALSE(lidos[0].objeto->Presente(QStringLiteral("dataEmissao")));
}

TEST_F(EnvelopeSoapTest, CamposOpcionaisSoQuandoAtribuidos) {
    const QString ns = QString::fromLatin1(nsws::ArquivoCartao);
    const auto i = interface("ArquivoCartaoWebservice");
    ASSERT_TRUE(i);
    EXPECT_TRUE(i->AcaoDe(QStringLiteral("listaOperadoras")).isEmpty());
    auto operadora = TObjetoSoap::Novo(QStringLiteral("operadoraCartao"), ns);
    operadora->Define(QStringLiteral("numero"), QVariant(3));
    const QByteArray xml = TEnvelopeSoap::EscreveResposta(
        *i, QStringLiteral("listaOperadoras"), TValorSoap::Lista({TValorSoap(operadora), TValorSoap(operadora)}));
    QStringList nomes;
    for (const Elemento& x : elementos(xml)) nomes << x.nome;
    // The list in line ("return" twice); of each item the fields always
    // written, the optional ones left out.
    EXPECT_EQ(nomes, (QStringList{"Envelope", "Body", "listaOperadorasResponse", "return", "numero", "tamanhoAutorizacao",
                                  "tamanhoDocumento", "return", "numero", "tamanhoAutorizacao", "tamanhoDocumento"}))
        << xml.toStdString();
    const TValorSoap lida = TEnvelopeSoap::LeResposta(*i, QStringLiteral("listaOperadoras"), xml);
    ASSERT_EQ(lida.lista.size(), 2u);
    EXPECT_FALSE(lida.lista[0].objeto->Presente(QStringLiteral("descricao")));
    EXPECT_EQ(lida.lista[0].objeto->Valor(QStringLiteral("tamanhoDocumento")).escalar, QVariant(0));
}

TEST_F(EnvelopeSoapTest, FalhaDoServicoEMensagensIlegiveis) {
    const auto i = interface("IwebVersoesClientes");
    ASSERT_TRUE(i);
    const QByteArray falha =
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
        "<faultcode>soap:Server</faultcode><faultstring>Cliente não cadastrado</faultstring>"
        "</soap:Fault></soap:Body></soap:Envelope>";
    try {
        TEnvelopeSoap::LeResposta(*i, QStringLiteral("SincronizaVersao"), falha);
        FAIL() << "sem erro";
    } catch (const ErroFalhaSoap& e) {
        EXPECT_EQ(e.codigo(), QStringLiteral("soap:Server"));
        EXPECT_EQ(e.texto(), QStringLiteral("Cliente não cadastrado"));
    }
    for (const QByteArray& ruim : {QByteArray("<html>erro</html>"), QByteArray("<a><b></a>"), QByteArray()})
        EXPECT_THROW(TEnvelopeSoap::LeResposta(*i, QStringLiteral("SincronizaVersao"), ruim), Erro) << ruim.toStdString();
    const QByteArray tipoErrado =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
        "<SincronizaVersaoResponse><return>talvez</return></SincronizaVersaoResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    EXPECT_THROW(TEnvelopeSoap::LeResposta(*i, QStringLiteral("SincronizaVersao"), tipoErrado), Erro);
    EXPECT_THROW(TEnvelopeSoap::EscreveRequisicao(*i, QStringLiteral("NaoExiste"), {}), Erro);
}

// ---- The invoice synchronisation's checks ---------------------------------------------------------

TEST_F(EnvelopeSoapTest, LoginSincConfereOQueRecebe) {
    TLoginSinc l;
    const struct {
        const char* cnpj;
        const char* erro;
    } casos[] = {{"   ", "O CNPJ do emissor não pode ficar em branco!"},
                 {"1234567800019", "O CNPJ do emissor deve possuir 14 caracteres!"},
                 {"123456780001955", "O CNPJ do emissor deve possuir 14 caracteres!"}};
    for (const auto& c : casos) {
        try {
            l.setCNPJ(QString::fromUtf8(c.cnpj));
            ADD_FAILURE() << c.cnpj;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
        }
    }
    l.setCNPJ(QStringLiteral(" 12345678000195 "));
    EXPECT_EQ(l.Valor(QStringLiteral("CNPJ")).escalar.toString(), QStringLiteral("12345678000195"));
    EXPECT_THROW(l.setDataMov(QDateTime()), Erro);
    EXPECT_THROW(l.setDataMov(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), Erro);
    l.setDataMov(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    try {
        l.setSenhaAcesso(QStringLiteral("  "));
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A senha de acesso não pode ficar em branco!"));
    }
}

TEST_F(EnvelopeSoapTest, DadosNFeSeriePorTipoDeDocumento) {
    const struct {
        TDadosNFe::TTipoNFe tipo;
        const char* serie;
        const char* guardada;  // nullptr: refused
        const char* erro;
    } casos[] = {
        {TDadosNFe::tpNFe, " 005 ", "5", nullptr},
        {TDadosNFe::tpNFe, "A", "A", nullptr},
        {TDadosNFe::tpNFe, "1", "1", nullptr},
        {TDadosNFe::tpNFe, "90", "90", nullptr},
        {TDadosNFe::tpNFe, "890", "890", nullptr},
        {TDadosNFe::tpNFe, "12", nullptr, "A série da NF deve possuir 1 caracter!"},
        {TDadosNFe::tpNFe, "AB", nullptr, "A série da NF deve possuir 1 caracter!"},
        {TDadosNFe::tpNFe, "", nullptr, "A série da NF não pode ficar em branco!"},
        {TDadosNFe::tpNFCe, "10", "10", nullptr},
        {TDadosNFe::tpNFCe, "079", "79", nullptr},
        {TDadosNFe::tpNFCe, "05", nullptr, "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
        {TDadosNFe::tpNFCe, "80", nullptr, "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
        {TDadosNFe::tpNFCe, "1A", nullptr, "A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.serie);
        TDadosNFe d;
        d.setTipoNFe(c.tipo);
        try {
            d.setSerie(QString::fromUtf8(c.serie));
            ASSERT_TRUE(c.guardada);
            EXPECT_EQ(d.texto("Serie"), QString::fromUtf8(c.guardada));
        } catch (const Erro& e) {
            ASSERT_TRUE(c.erro) << e.what();
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
            EXPECT_TRUE(d.texto("Serie").isEmpty());
        }
    }
}

TEST_F(EnvelopeSoapTest, DadosNFeChaveNumeroEXmlSeguemOTipoEASincronizacao) {
    TDadosNFe d;
    EXPECT_EQ(d.texto("TipoAmbiente"), QStringLiteral("taHOMOLOGACAO"));
    EXPECT_EQ(d.TipoNFe(), TDadosNFe::tpNFe);
    EXPECT_EQ(d.TipoSincNFe(), TDadosNFe::tsEMISSAO);
    EXPECT_FALSE(d.Presente(QStringLiteral("DataEmissao")));

    auto erro = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Erro& e) {
            return e.mensagem();
        }
        return QString();
    };
    EXPECT_EQ(erro([&] { d.setChave(QString()); }), QStringLiteral("A chave da NF-e não pode ficar em branco!"));
    EXPECT_EQ(erro([&] { d.setChave(QString(45, QLatin1Char('1'))); }),
              QStringLiteral("A chave da NF-e não pode conter mais de 44 caracteres!"));
    EXPECT_EQ(erro([&] { d.setXML(QStringLiteral(" ")); }),
              QStringLiteral("O XML do tipo de sincronização da NF-e não pode ficar em branco!"));
    EXPECT_EQ(erro([&] { d.setNumeroNFSe(QString()); }), QString());  // only for an NFS-e
    d.setTipoNFe(TDadosNFe::tpNFSe);
    EXPECT_EQ(erro([&] { d.setChave(QString()); }), QStringLiteral("A chave da NFS-e não pode ficar em branco!"));
    EXPECT_EQ(erro([&] { d.setNumeroNFSe(QString()); }), QStringLiteral("O número da NFS-e não pode ficar em branco!"));
    EXPECT_EQ(erro([&] { d.setNumeroNFSe(QString(16, QLatin1Char('9'))); }),
              QStringLiteral("O número da NFS-e não pode conter mais de 15 caracteres!"));
    EXPECT_EQ(erro([&] { d.setCodEmpresa(QStringLiteral("1")); }),
              QStringLiteral("O código da empresa da NF deve possuir 2 caracteres!"));
    EXPECT_EQ(erro([&] { d.setNumNF(QStringLiteral("123")); }), QStringLiteral("O número da NF deve possuir 8 caracteres!"));
    EXPECT_EQ(erro([&] { d.setDataEmissao(QDateTime()); }), QStringLiteral("A data de emissão não pode ficar em branco!"));

    // A cancellation accepts an empty key, NFS-e number and XML.
    d.setTipoSincNFe(TDadosNFe::tsCANCELAMENTO);
    EXPECT_EQ(erro([&] {
                  d.setChave(QString());
                  d.setNumeroNFSe(QString());
                  d.setXML(QString());
                  d.setXML_CANCELAMENTO(QStringLiteral("  <x/> "));
              }),
              QString());
    EXPECT_EQ(d.texto("XML_CANCELAMENTO"), QStringLiteral("<x/>"));
}

TEST_F(EnvelopeSoapTest, ModelosJSONRegistradosEnquantoOProgramaRoda) {
    EXPECT_TRUE(TRegistroClassesJson::Registrada(QStringLiteral("TLeads")));
    const QVariantMap lido = TRegistroClassesJson::Le(QStringLiteral("TDetalheErro"),
                                                      QStringLiteral(R"({"nomeCampo":"cnpj","mensagem":"inválido","x":1})"));
    EXPECT_EQ(lido.size(), 3);
    EXPECT_EQ(lido.value(QStringLiteral("mensagem")).toString(), QStringLiteral("inválido"));
    EXPECT_EQ(lido.value(QStringLiteral("nomeObjeto")).toString(), QString());
    EXPECT_EQ(TRegistroClassesJson::Le(QStringLiteral("TLeads"),
                                       TRegistroClassesJson::Escreve(QStringLiteral("TLeads"), {{QStringLiteral("uf"), QStringLiteral("SP")}}))
                  .value(QStringLiteral("uf")),
              QStringLiteral("SP"));
    RemoveTiposWebService();
    EXPECT_FALSE(TRegistroClassesJson::Registrada(QStringLiteral("TLeads")));
    EXPECT_THROW(TRegistroClassesJson::Le(QStringLiteral("TLeads"), QStringLiteral("{}")), Erro);
    RegistraTiposWebService();
}
