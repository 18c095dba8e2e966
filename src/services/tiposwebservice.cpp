/*
 * Declares the web services and message types of the program as data and gives the invoice
 * synchronisation its checked message objects. RegistraTiposWebService runs one function per
 * service, each filling the shared SOAP registry through small builder helpers, then registers two
 * JSON models in a separate locked map. TRegistroClassesJson reads and writes flat JSON objects by
 * those models' field lists. TLoginSinc and TDadosNFe store their values as fields of registered
 * classes, and their setters refuse bad input; some checks depend on the document and
 * synchronisation type, so these are to be set first.
 */
#include "services/tiposwebservice.h"

#include "base/erro.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <map>

namespace {

// ---- Compact declarations ---------------------------------------------------------------------

TCampoSoap campo(const char* nome, TTipoSoap tipo, const char* referencia = "", const char* nomeXml = "") {
    // An empty nomeXml leaves NomeXml empty, and nomeXml() then falls back to Nome, so only
    // differing element names need to be passed.
    TCampoSoap c;
    c.Nome = QString::fromLatin1(nome);
    c.Tipo = tipo;
    c.Referencia = QString::fromLatin1(referencia);
    c.NomeXml = QString::fromLatin1(nomeXml);
    return c;
}
// Shorthands that fix the kind of a field, so the declarations below read as lists. E, C, M and N
// also take the name of a declared type, which must match the registry name and not the XML name
// where the two differ.
TCampoSoap T(const char* n) { return campo(n, TTipoSoap::Texto); }
TCampoSoap I(const char* n) { return campo(n, TTipoSoap::Inteiro); }
TCampoSoap L(const char* n) { return campo(n, TTipoSoap::Inteiro64); }
TCampoSoap S(const char* n) { return campo(n, TTipoSoap::Simples); }
TCampoSoap D(const char* n) { return campo(n, TTipoSoap::Duplo); }
TCampoSoap B(const char* n) { return campo(n, TTipoSoap::Booleano); }
TCampoSoap Dt(const char* n) { return campo(n, TTipoSoap::Data); }
TCampoSoap DH(const char* n) { return campo(n, TTipoSoap::DataHora); }
TCampoSoap Dec(const char* n) { return campo(n, TTipoSoap::Decimal); }
TCampoSoap E(const char* n, const char* ref) { return campo(n, TTipoSoap::Enumeracao, ref); }
TCampoSoap C(const char* n, const char* ref) { return campo(n, TTipoSoap::Classe, ref); }
TCampoSoap M(const char* n, const char* ref) { return campo(n, TTipoSoap::Matriz, ref); }
TCampoSoap N(const char* n, const char* ref) { return campo(n, TTipoSoap::Nomeado, ref); }

// Works on its own copy, so a list shared between declarations, such as pagamento, keeps its
// fields mandatory unless the returned list is used.
std::vector<TCampoSoap> opcionais(std::vector<TCampoSoap> campos) {
    for (TCampoSoap& c : campos) c.Opcional = true;
    return campos;
}

// Carries the namespace that each declaration made through it receives. Types are looked up by
// name within a namespace, so two services may both declare an Endereco without touching each
// other. Only ns is given on creation; r binds itself to the single registry.
struct Declaracoes {
    QString ns;
    TRegistroSoap& r = TRegistroSoap::getInstancia();

    // Base comes before the XML name, so a class with another element name but no base must pass
    // an empty string in between, as Operacao2 does.
    void classe(const char* nome, std::vector<TCampoSoap> campos, const char* base = "", const char* nomeXml = "") {
        TClasseSoap c;
        c.Nome = QString::fromLatin1(nome);
        c.NomeXml = QString::fromLatin1(nomeXml);
        c.Namespace = ns;
        c.Base = QString::fromLatin1(base);
        c.Campos = std::move(campos);
        r.RegistraClasse(std::move(c));
    }
    // Registers the class first and then again with Literal set. The registry hands out const
    // declarations, so the flag is set on a copy, and registering the same name and namespace
    // replaces the first entry.
    void literal(const char* nome, std::vector<TCampoSoap> campos) {
        classe(nome, std::move(campos));
        auto c = *r.Classe(QString::fromLatin1(nome), ns);
        c.Literal = true;
        r.RegistraClasse(std::move(c));
    }
    // Each pair is the identifier used inside the program and the text written in the XML: in
    // Especie the identifier "_03" travels as "03".
    void enumeracao(const char* nome, std::vector<std::pair<const char*, const char*>> valores, const char* nomeXml = "") {
        TEnumeracaoSoap e;
        e.Nome = QString::fromLatin1(nome);
        e.NomeXml = QString::fromLatin1(nomeXml);
        e.Namespace = ns;
        for (const auto& [id, xml] : valores) e.Valores.emplace_back(QString::fromLatin1(id), QString::fromLatin1(xml));
        r.RegistraEnumeracao(std::move(e));
    }
    // Identifiers that are their own XML values.
    void enumeracaoSimples(const char* nome, std::vector<const char*> valores) {
        std::vector<std::pair<const char*, const char*>> pares;
        for (const char* v : valores) pares.emplace_back(v, v);
        enumeracao(nome, std::move(pares));
    }
    // Item kind and item reference belong together: a class or enumeration item needs the declared
    // type's name, while a scalar item passes an empty one. With emLinha the items stand directly
    // in the parent, without an element for the array itself.
    void matriz(const char* nome, TTipoSoap tipoItem, const char* referencia, const char* nomeItem, bool emLinha = false,
                const char* nomeXml = "") {
        TMatrizSoap m;
        m.Nome = QString::fromLatin1(nome);
        m.NomeXml = QString::fromLatin1(nomeXml);
        m.Namespace = ns;
        m.TipoItem = tipoItem;
        m.ReferenciaItem = QString::fromLatin1(referencia);
        m.NomeItemXml = QString::fromLatin1(nomeItem);
        m.EmLinha = emLinha;
        r.RegistraMatriz(std::move(m));
    }
};

// An empty retorno would declare an operation without a result; a plain TCampoSoap converts to the
// optional by itself.
TOperacaoSoap operacao(const char* nome, std::vector<TCampoSoap> parametros, std::optional<TCampoSoap> retorno) {
    TOperacaoSoap o;
    o.Nome = QString::fromLatin1(nome);
    o.Parametros = std::move(parametros);
    o.Retorno = std::move(retorno);
    return o;
}

// ---- The invoice synchronisation ----------------------------------------------------------------

void declaraDisponibilizaNFe() {
    // The message types are registered under their own namespace constant, apart from the
    // interface's, which is why NamespaceTipos is filled below. Without it namespaceTipos() would
    // return the service's namespace.
    Declaracoes d{QString::fromLatin1(nsws::ClassesDisponibilizaNFe)};
    // These identifiers are the very texts the TDadosNFe setters store and its getters compare
    // with, so a rename has to be made in both places.
    d.enumeracaoSimples("TTipoAmbienteNFe", {"taHOMOLOGACAO", "taPRODUCAO"});
    d.enumeracaoSimples("TTipoNFe", {"tpNulo", "tpNFe", "tpNFSe", "tpNFCe"});
    d.enumeracaoSimples("TTipoSincNFe", {"tsEMISSAO", "tsCANCELAMENTO"});
    d.classe("TLoginSinc", {T("CNPJ"), DH("DataMov"), T("SenhaAcesso")});
    d.classe("TDadosNFe", {E("TipoAmbiente", "TTipoAmbienteNFe"), E("TipoNFe", "TTipoNFe"),
                           E("TipoSincNFe", "TTipoSincNFe"), T("CodEmpresa"), T("NumNF"), T("Serie"),
                           DH("DataEmissao"), T("NumeroNFSe"), T("Chave"), T("XML"), T("XML_CANCELAMENTO")});

    TInterfaceSoap i;
    i.Nome = QStringLiteral("IDisponibilizaNFe");
    i.Unidade = QStringLiteral("UIDisponibilizaNFe");
    i.Namespace = QString::fromLatin1(nsws::DisponibilizaNFe);
    i.Codificacao = QStringLiteral("utf-8");
    i.NamespaceTipos = d.ns;
    i.TipoAcao = TAcaoSoap::Prefixo;
    // With Prefixo the operation's name follows this text, so the action for FSincronizaNFe ends
    // in "#FSincronizaNFe".
    i.Acao = i.Namespace + QLatin1Char('#');
    i.Operacoes = {
        operacao("FVerificaAtividade", {}, B("return")),
        operacao("FSincronizaNFe", {C("VfLoginSinc", "TLoginSinc"), C("VfDadosNFe", "TDadosNFe")}, B("return")),
    };
    d.r.RegistraInterface(std::move(i));
}

void declaraIssDigital() {
    // NamespaceTipos stays empty, so namespaceTipos() answers with the service's own namespace;
    // the operations use only plain texts and need no declared types.
    TInterfaceSoap i;
    i.Nome = QStringLiteral("IuWebServiceIssDigital");
    i.Unidade = QStringLiteral("IuWebServiceIssDigital1");
    i.Namespace = QString::fromLatin1(nsws::IssDigital);
    i.Codificacao = QStringLiteral("utf-8");
    i.TipoAcao = TAcaoSoap::Prefixo;
    i.Acao = i.Namespace + QLatin1Char('#');
    // All ten operations share one signature: the request document goes as text in "xml" and the
    // answer comes back as text in "return". Another operation of this shape needs only its name
    // in the list.
    for (const char* nome : {"RecepcionarLoteRps", "RecepcionarLoteRpsSincrono", "GerarNfse", "CancelarNfse",
                             "SubstituirNfse", "ConsultarLoteRps", "ConsultarNfsePorRps", "ConsultarNfseServicoPrestado",
                             "ConsultarNfseServicoTomado", "ConsultarNfseFaixa"})
        i.Operacoes.push_back(operacao(nome, {T("xml")}, T("return")));
    TRegistroSoap::getInstancia().RegistraInterface(std::move(i));
}

void declaraVersoesClientes() {
    TInterfaceSoap i;
    i.Nome = QStringLiteral("IwebVersoesClientes");
    i.Unidade = QStringLiteral("UIDisponibilizaVersao");
    i.Guid = QStringLiteral("{6F081F1B-FFC6-2716-84A7-4F76F7E498F0}");
    i.Namespace = QString::fromLatin1(nsws::VersoesClientes);
    i.Codificacao = QStringLiteral("utf-8");
    // The action is fixed, so the name of the operation is not appended: SincronizaIdBd also goes
    // out with the action ending in "#SincronizaVersao".
    i.TipoAcao = TAcaoSoap::Fixa;
    i.Acao = i.Namespace + QStringLiteral("#SincronizaVersao");
    i.Servico = QStringLiteral("IwsHistVersClieservice");
    i.Porta = QStringLiteral("IwsHistVersCliePort");
    i.Operacoes = {
        operacao("SincronizaVersao", {T("pCodCliente"), T("pModulo"), T("pVersao"), T("pMaquina")}, B("return")),
        operacao("SincronizaIdBd", {T("pData"), T("pIdBanco"), T("pCodCliente")}, B("return")),
    };
    TRegistroSoap::getInstancia().RegistraInterface(std::move(i));
}

// ---- The credit cooperative's boletos ---------------------------------------------------------------

void declaraCredisis() {
    // Registry names and XML names differ in several types here. Fields and arrays refer to the
    // registry name, while the element on the wire takes the XML name.
    Declaracoes d{QString::fromLatin1(nsws::CredisisTipos)};
    // Identifiers with a leading underscore stand for XML values that begin with a digit. Code
    // assigning such a field stores "_05", not "05".
    d.enumeracao("Especie", {{"_03", "03"}, {"_05", "05"}, {"_12", "12"}, {"_17", "17"}, {"_21", "21"}, {"_23", "23"}});
    d.enumeracao("Tipo", {{"_1", "1"}, {"_2", "2"}, {"_3", "3"}});
    d.enumeracaoSimples("TipoOperacao", {"INCLUSAO", "ALTERACAO", "BAIXA", "BAIXA_MANUAL", "CANCELAMENTO"});
    // Two identifiers carry a final 2 that their XML values lack: "cancelamento2" is written as
    // "cancelamento" and "baixa_manual2" as "baixa_manual".
    d.enumeracao("TipoPeriodo", {{"emissao", "emissao"}, {"vencimento", "vencimento"}, {"cancelamento2", "cancelamento"},
                                 {"baixa_manual2", "baixa_manual"}, {"operacao", "operacao"}, {"credito", "credito"}});
    d.enumeracao("LayoutImpressao", {{"default", "default"}, {"carne", "carne"}, {"_3vias", "3vias"}});
    d.enumeracaoSimples("FormatoImpressao", {"pdf", "html"});
    // Known as tipo2 in the registry and as tipo in the XML. It has two values while Tipo above
    // has three, so the reference in each field decides which set applies: Carencia takes tipo2,
    // Desconto, Juros and Multa take Tipo.
    d.enumeracao("tipo2", {{"_1", "1"}, {"_2", "2"}}, "tipo");
    d.enumeracaoSimples("tipoEnvio", {"NENHUM", "CARTORIO"});
    d.r.RegistraTipoNomeado({QStringLiteral("Nossonumero"), d.ns});

    // An array of enumeration values, used in search requests. Operacoes2 below holds Operacao2
    // objects instead and is the one the returned titles use.
    d.matriz("operacoes", TTipoSoap::Enumeracao, "TipoOperacao", "TipoOperacao");
    d.matriz("Erros", TTipoSoap::Classe, "Erro", "Erro");
    d.matriz("Contatos", TTipoSoap::Classe, "Contato", "Contato");
    d.matriz("Titulos", TTipoSoap::Classe, "TituloResponse", "TituloResponse");
    // Array and item both have a registry name ending in 2, but the XML shows "Operacoes" with
    // "Operacao" items.
    d.matriz("Operacoes2", TTipoSoap::Classe, "Operacao2", "Operacao", false, "Operacoes");
    // Written in line: the TituloRequest elements follow each other inside TitulosRequest with no
    // element for the array around them.
    d.matriz("boleto", TTipoSoap::Classe, "TituloRequest", "TituloRequest", true);

    // Three numbered fields rather than an array; the title and alteration messages place them in
    // the middle of their field lists.
    auto descontos = [] { return std::vector<TCampoSoap>{C("desconto1", "Desconto"), C("desconto2", "Desconto"), C("desconto3", "Desconto")}; };
    // Appends b to its own copy of a. The resulting order is the order of the declaration, so the
    // pieces must be joined in the sequence the message needs.
    auto junta = [](std::vector<TCampoSoap> a, const std::vector<TCampoSoap>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    d.classe("Chave", {T("token"), T("convenio")});
    {
        // The classe helper has no argument for the header flag, so the registered declaration is
        // copied, marked and registered again. The interface must also name the class in
        // Cabecalhos, as it does below.
        auto c = *d.r.Classe(QStringLiteral("Chave"), d.ns);
        c.Cabecalho = true;
        d.r.RegistraClasse(std::move(c));
    }
    // A literal class: as the parameter "boleto" of buscarBoleto it has no element of its own, and
    // idWeb, grupoParcela and the rest stand directly in the operation's place for it.
    d.literal("BoletoRequest", {T("idWeb"), T("grupoParcela"), T("nossonumero"), E("layout", "LayoutImpressao"),
                                E("formato", "FormatoImpressao")});
    d.classe("Periodo", {Dt("inicio"), Dt("fim"), E("tipo", "TipoPeriodo")});
    d.literal("BoletosRequest", {C("periodo", "Periodo"), M("operacoes", "operacoes")});
    d.classe("Erro", {T("code"), T("message")});
    d.classe("Desconto", {S("valor"), Dt("data"), E("tipo", "Tipo")});
    // Shared by Juros, Multa and the "protesto" fields, so a change here alters fine, interest and
    // protest terms alike.
    d.classe("Carencia", {E("tipo", "tipo2"), I("dias")});
    d.classe("Juros", {S("valor"), C("carencia", "Carencia"), E("tipo", "Tipo")});
    d.classe("Multa", {S("valor"), C("carencia", "Carencia"), E("tipo", "Tipo")});
    d.classe("Endereco", {T("endereco"), T("bairro"), T("complemento"), T("cep"), T("cidade"), T("uf"), T("numero")});
    d.classe("Contato", {T("contato"), I("tipoContato")});
    d.classe("Pessoa", {T("nome"), T("nomeFantasia"), T("cpfCnpj"), T("identidade"), T("dataNascimento"),
                        C("endereco", "Endereco"), M("contatos", "Contatos")});
    // The empty string is the absent base class; "Operacao" is the XML name.
    d.classe("Operacao2", {E("operacao", "TipoOperacao"), S("valor"), T("observacao"), T("sistema"), T("status"),
                           T("dataHora")}, "", "Operacao");
    // Twenty fields, then the three discounts, then three more, 26 in all. The dates are texts
    // here, whereas the request classes declare theirs as Data, so a date read from an answer has
    // to be parsed before it can go into a request.
    d.classe("TituloResponse",
             junta({T("idWeb"), T("grupoParcela"), C("avalista", "Pessoa"), C("pagador", "Pessoa"), I("numeroSequencial"),
                    T("nossonumero"), T("linhaDigitavel"), T("codigoBarras"), T("documento"), T("dataEmissao"),
                    T("dataVencimento"), T("dataLimitePagamento"), S("valor"), I("quantidadeParcelas"), I("parcela"),
                    E("codigoEspecie", "Especie"), T("instrucao"), C("multa", "Multa"), B("aberto"), C("juros", "Juros")},
                   junta(descontos(), {C("protesto", "Carencia"), M("operacoes", "Operacoes2"), T("descricao")})));
    // One answer class serves the search and creation operations. Errors and titles are separate
    // arrays beside the "boleto" text, so a caller has to look at both.
    d.literal("BoletoResponse", {T("boleto"), M("erros", "Erros"), M("titulos", "Titulos")});
    // "valor" comes second and the discounts stand between "juros" and "documento"; this differs
    // from the order in TituloRequest, so the two lists cannot be shared.
    d.literal("AlterarBoletoRequest",
              junta({T("idWeb"), S("valor"), C("protesto", "Carencia"), Dt("dataVencimento"), T("instrucao"),
                     C("multa", "Multa"), C("juros", "Juros")},
                    junta(descontos(), {T("documento"), Dt("dataLimitePagamento")})));
    d.literal("AlterarBoletoResponse", {T("idWeb"), C("operacao", "Operacao2"), M("erros", "Erros")});
    d.literal("BaixarBoletoRequest", {T("idWeb"), S("valor"), E("operacao", "TipoOperacao")});
    d.literal("BaixarBoletoResponse", {C("operacao", "Operacao2"), M("erros", "Erros")});
    // Used in two ways: as the literal parameter of gerarBoleto, where its fields take the
    // parameter's place, and as the item type of the "boleto" array for gerarBoletos.
    d.literal("TituloRequest",
              junta({C("avalista", "Pessoa"), C("pagador", "Pessoa"), T("documento"), Dt("dataEmissao"),
                     Dt("dataVencimento"), Dt("dataLimitePagamento"), S("valor"), T("grupoParcela"),
                     N("nossonumero", "Nossonumero"), I("quantidadeParcelas"), I("intervaloParcela"),
                     E("layout", "LayoutImpressao"), E("formato", "FormatoImpressao"), E("codigoEspecie", "Especie"),
                     C("protesto", "Carencia"), E("tipoEnvio", "tipoEnvio"), T("instrucao"), C("multa", "Multa"),
                     C("juros", "Juros")},
                    junta(descontos(), {T("descricao")})));
    // Registered with classe and not literal, so the "boletos" parameter keeps its own element
    // around the titles.
    d.classe("TitulosRequest", {M("boleto", "boleto")});

    TInterfaceSoap i;
    i.Nome = QStringLiteral("CredisisWebService");
    i.Unidade = QStringLiteral("ICredisisBoleto");
    i.Namespace = QString::fromLatin1(nsws::CredisisServico);
    i.Codificacao = QStringLiteral("UTF-8");
    i.NamespaceTipos = d.ns;
    i.TipoAcao = TAcaoSoap::Prefixo;
    i.Acao = i.Namespace + QLatin1Char('#');
    // In rpc/literal the values carry no type attributes, so names and order are what the messages
    // rest on.
    i.Estilo = TEstiloSoap::RpcLiteral;
    // The registry name of the class marked Cabecalho above; it travels with the calls of this
    // interface.
    i.Cabecalhos = {QStringLiteral("Chave")};
    i.Operacoes = {
        operacao("buscarBoleto", {C("boleto", "BoletoRequest")}, C("return", "BoletoResponse")),
        operacao("buscarBoletos", {C("boleto", "BoletosRequest")}, C("return", "BoletoResponse")),
        operacao("alterarBoleto", {C("boleto", "AlterarBoletoRequest")}, C("return", "AlterarBoletoResponse")),
        operacao("gerarBoleto", {C("boleto", "TituloRequest")}, C("return", "BoletoResponse")),
        operacao("gerarBoletos", {E("layout", "LayoutImpressao"), C("boletos", "TitulosRequest")},
                 C("return", "BoletoResponse")),
        operacao("baixarBoleto", {C("boleto", "BaixarBoletoRequest")}, C("return", "BaixarBoletoResponse")),
    };
    d.r.RegistraInterface(std::move(i));
}

// ---- The wholesaler's B2B service --------------------------------------------------------------------

void declaraB2BMartins() {
    // One namespace serves both the types and the interface, so NamespaceTipos can stay empty.
    Declaracoes d{QString::fromLatin1(nsws::B2BMartins)};
    d.classe("Pedido", {I("Codigo")});
    d.classe("RetornoToken", {I("StatusToken"), T("MensagemToken"), T("ChaveAcesso")});
    d.classe("Endereco", {T("Cep"), T("Logradouro"), T("Numero"), T("Complemento"), T("Bairro"), T("Cidade"), T("Estado")});
    d.classe("CondPgto", {I("Codigo"), T("Descricao")});
    // Amounts declared as Decimal hold their text, so they pass through without binary rounding;
    // fields declared with D are doubles.
    d.classe("Login", {Dec("ValorComprasMes"), C("Endereco", "Endereco"), DH("PrevisaoEntrega"), T("PrevisaoEntregaTexto"),
                       B("PedidoEmAberto"), I("RegiaoDistribuicao"), I("FilialExpedicao"), I("FilialFaturamento"),
                       M("CondicoesPagamento", "ArrayOfCondPgto")});
    d.classe("Mercadoria", {B("Estoque"), I("CodigoMercadoria"), Dec("PrecoNormal"), Dec("PrecoDeCaixa"),
                            Dec("FreteNormal"), Dec("FreteCaixaFechada"), T("Mensagem")});
    d.classe("Estoque", {I("CodigoMercadoria"), B("Estoque"), T("Mensagem")});
    d.classe("titulosBoleto", {T("LinkBoleto"), T("Cliente"), I("NossoNumero"), I("TituloCobranca"), T("DataVencimento"),
                               T("DataEmissao"), T("ValorBoleto")});
    d.classe("Parceiros", {L("CODPACBTB"), T("despacbtb"), L("codcnlvndini"), L("coditlcmcvtl"), D("percalcms"),
                           DH("datcad"), DH("datdst"), D("percalcmsclinvo"), T("deschvacspacbtb")});
    d.classe("MercadoriaInformacoes",
             {T("CODIGO_EAN"), L("CODIGO"), T("DESCRICAO"), T("MARCA"), L("QDE_MIN_VEND"), I("CONVERSOR_UN_VND"),
              L("QDE_CXA_FECHADA"), T("END_IMAGEM"), I("COD_GRUPO"), T("DES_GRUPO"), I("COD_FAMILIA"), T("DES_FAMILIA"),
              T("FICHA_TECNICA"), I("IND_QDE_MULTIPLA_VND")});
    d.classe("DANFENotaFiscal", {T("NUMNOTFSC"), T("DATIPRNOTFSC"), T("DESCHVACSNOTFSCETN")});
    // Derives from RetornoToken, whose fields come first: StatusToken, MensagemToken and
    // ChaveAcesso precede the eleven listed here, 14 in all. Nearly every operation returns this
    // class, each using the part that concerns it, so StatusToken and Status are separate results.
    d.classe("Retorno", {I("Status"), T("Mensagem"), C("Login", "Login"), M("Mercadorias", "ArrayOfMercadoria"),
                         M("Estoque", "ArrayOfEstoque"), C("Pedido", "Pedido"), T("LinkBoleto"),
                         M("boletosPendentes", "ArrayOfTitulosBoleto"), M("Parceiros", "ArrayOfParceiros"),
                         M("MercadoriasInformacoes", "ArrayOfMercadoriaInformacoes"),
                         M("DANFENotaFiscal", "ArrayOfDANFENotaFiscal")},
             "RetornoToken");
    d.classe("MercadoriaGet", {I("CodigoMercadoria"), I("Quantidade")});
    d.classe("trackingData", {T("DataVenda"), T("DataPagamento"), T("DataFaturamento"), T("DataEntrega"),
                              T("DataSaiuParaEntrega"), T("DataConclusao"), T("DataCancelamento"),
                              T("DataInicioAnaliseCredito"), T("DataFimAnaliseCredito")});
    // Has the same base as Retorno, giving seven fields in all, but its own Status and Mensagem,
    // so tracking answers are not Retorno objects.
    d.classe("RetornoTraking", {T("PedidoStatus"), I("Status"), T("Mensagem"), M("trackingData", "ArrayOfTrackingData")},
             "RetornoToken");

    // In these arrays the item's class name is also its element name: ArrayOfCondPgto holds
    // CondPgto elements. The case matters, as with "titulosBoleto" and "trackingData", which begin
    // in lower case.
    for (const auto& [matriz, item] : std::vector<std::pair<const char*, const char*>>{
             {"ArrayOfCondPgto", "CondPgto"}, {"ArrayOfMercadoria", "Mercadoria"}, {"ArrayOfEstoque", "Estoque"},
             {"ArrayOfTitulosBoleto", "titulosBoleto"}, {"ArrayOfParceiros", "Parceiros"},
             {"ArrayOfMercadoriaInformacoes", "MercadoriaInformacoes"}, {"ArrayOfDANFENotaFiscal", "DANFENotaFiscal"},
             {"ArrayOfMercadoriaGet", "MercadoriaGet"}, {"ArrayOfTrackingData", "trackingData"}})
        d.matriz(matriz, TTipoSoap::Classe, item, item);
    // Scalar items have no declared type to refer to, so the reference is empty and the item
    // elements are called "long" and "string".
    d.matriz("ArrayOfLong", TTipoSoap::Inteiro64, "", "long");
    d.matriz("ArrayOfString", TTipoSoap::Texto, "", "string");

    // Names the result after the operation, so logarUsuario answers in "logarUsuarioResult". Any
    // name given with the result is overwritten, which is why the callers pass an empty one. The
    // result is taken by value, so retornoB2B can be reused for the next operation.
    auto op = [](const char* nome, std::vector<TCampoSoap> parametros, TCampoSoap resultado) {
        resultado.Nome = QString::fromLatin1(nome) + QStringLiteral("Result");
        return operacao(nome, std::move(parametros), resultado);
    };
    const TCampoSoap retornoB2B = C("", "Retorno");
    // The price and stock queries take exactly the same parameters in the same order, so a change
    // here reaches both.
    const std::vector<TCampoSoap> consultaProdutos = {T("chpac"), T("cnpj"), T("email"), I("CondicaoPagamento"),
                                                      I("FilialExpedicao"), I("FilialFaturamento"), T("token"),
                                                      M("produtos", "ArrayOfMercadoriaGet")};

    TInterfaceSoap i;
    i.Nome = QStringLiteral("ServiceSoap");
    i.Unidade = QStringLiteral("b2bservice_martins");
    i.Namespace = d.ns;
    i.Codificacao = QStringLiteral("utf-8");
    i.TipoAcao = TAcaoSoap::Prefixo;
    // No separator is added: the operation's name follows the namespace text directly.
    i.Acao = i.Namespace;
    i.Estilo = TEstiloSoap::DocumentoLiteral;
    // Parameter names are spelled as each operation declares them, even where operations differ:
    // consultarPreco has "FilialExpedicao" while cadastrarPedido has "FilialDeExpedicao".
    // recuperaToken is the one that answers with a plain text instead of an object.
    i.Operacoes = {
        op("RecuperarChaveAcesso", {T("cnpj"), T("token")}, retornoB2B),
        op("recuperaToken", {T("cnpj"), T("email"), T("token")}, T("")),
        op("logarUsuario", {T("chpac"), T("cnpj"), T("email"), T("token")}, retornoB2B),
        op("cadastrarCliente",
           {T("chpac"), T("cnpj"), T("email"), T("nome"), T("cep"), T("logradouro"), T("numero"), T("complemento"),
            T("bairro"), T("cidade"), T("estado"), T("telefone"), T("token")},
           retornoB2B),
        op("consultarPreco", consultaProdutos, retornoB2B),
        op("consultarEstoque", consultaProdutos, retornoB2B),
        op("trankingPedido", {T("chpac"), T("cnpj"), T("email"), I("pedidoId"), T("token")}, C("", "RetornoTraking")),
        op("consultaBoletosPendente", {T("chpac"), T("cnpj"), T("email"), T("token")}, retornoB2B),
        op("cadastrarPedido",
           {T("chpac"), T("cnpj"), T("email"), I("CondicaoPagamento"), I("FilialDeExpedicao"), I("FilialDeFaturamento"),
            T("token"), M("produtos", "ArrayOfMercadoriaGet")},
           retornoB2B),
        op("consultaParceiros", {T("token")}, retornoB2B),
        op("validaExisteChaveParceiro", {T("token"), T("CHVPACBTB")}, retornoB2B),
        op("cadastrarParceiro",
           {T("DESPACBTB"), I("CODCNLVNDINI"), I("CODITLCMCVTL"), D("PERCALCMS"), D("PERCALCMSCLINVO"), T("chaveacesso"),
            T("token")},
           retornoB2B),
        op("atualizarParceiro", {I("CODPACBTB"), T("chaveacesso"), T("token")}, retornoB2B),
        op("consultarInfoMercadoriasPorCodigo", {T("chpac"), T("cnpj"), T("token"), M("Mercadorias", "ArrayOfLong")},
           retornoB2B),
        op("consultarInfoMercadoriasPorEAN", {T("chpac"), T("cnpj"), T("token"), M("Mercadorias", "ArrayOfString")},
           retornoB2B),
        op("consultarDANFENotaFiscal", {T("chpac"), T("cnpj"), T("token"), M("Pedidos", "ArrayOfLong")}, retornoB2B),
    };
    d.r.RegistraInterface(std::move(i));
}

// ---- The card-settlement file service ------------------------------------------------------------------

void declaraArquivoCartao() {
    Declaracoes d{QString::fromLatin1(nsws::ArquivoCartao)};
    d.enumeracaoSimples("tipoOperadoraCartao", {"REDECARD", "CIELO", "GETNET", "STONE"});
    d.enumeracaoSimples("tipoProdutoBandeira", {"PRODUTO", "BANDEIRA"});
    d.enumeracaoSimples("tipoMovimentoCartao", {"PAGAMENTO", "CONFIRMACAO", "ANTECIPACAO"});

    // Builds a fresh optional list per call, because the two reading classes below each take
    // ownership of theirs.
    const auto leitura = [] {
        return opcionais({E("operadora", "tipoOperadoraCartao"), T("dados"), T("cnpjsContratos")});
    };
    // Several messages come as a pair: a class ending in 2 holds the fields under the plain XML
    // name, and a class with the plain registry name derives from it and adds nothing. The XML
    // name of both is then the same.
    d.classe("leituraArquivo2", leitura(), "", "leituraArquivo");
    d.classe("leituraArquivoV22", leitura(), "", "leituraArquivoV2");
    d.classe("quantidadeProcessada2", opcionais({T("inicioPeriodo"), T("finalPeriodo")}), "", "quantidadeProcessada");
    d.classe("listaOperadoras2", {}, "", "listaOperadoras");
    d.classe("ArquivoCartaoException2", {}, "", "ArquivoCartaoException");
    d.classe("leituraArquivo", {}, "leituraArquivo2");
    d.classe("leituraArquivoV2", {}, "leituraArquivoV22");
    d.classe("quantidadeProcessada", {}, "quantidadeProcessada2");
    d.classe("listaOperadoras", {}, "listaOperadoras2");
    // The chain runs leituraArquivoV5, leituraArquivoV3, leituraArquivoV22. With base fields
    // first, V5 has operadora, dados, cnpjsContratos and ignoraContratosInexistentes; the last is
    // not optional, unlike the three inherited ones.
    d.classe("leituraArquivoV3", {B("ignoraContratosInexistentes")}, "leituraArquivoV22");
    d.classe("leituraArquivoV5", {}, "leituraArquivoV3");
    d.classe("baixaArquivoConciliacao", {E("operadora", "tipoOperadoraCartao"), T("dataReferencia"), T("tokenAutorizacao")});
    d.classe("baixaArquivoConciliacaoResponse", {T("return")});
    d.classe("ArquivoCartaoException", {});
    {
        // Marks the class as the detail of a fault by copying and registering again. The flag
        // belongs to this name only; ArquivoCartaoException2 stays an ordinary class.
        auto c = *d.r.Classe(QStringLiteral("ArquivoCartaoException"), d.ns);
        c.Excecao = true;
        d.r.RegistraClasse(std::move(c));
    }
    d.classe("produtoBandeiraCartao", opcionais({T("codigo"), T("descricao"), E("tipo", "tipoProdutoBandeira")}));
    d.classe("quantidadeProcessadaCartao", opcionais({T("cnpj"), I("quantidade")}));
    // Keeps its wrapping element with "item" children, unlike the response arrays further down.
    d.matriz("Array_Of_produtoBandeiraCartao", TTipoSoap::Classe, "produtoBandeiraCartao", "item");
    {
        std::vector<TCampoSoap> campos = {T("descricao"), I("numero"), E("operadora", "tipoOperadoraCartao"),
                                          M("tabelas", "Array_Of_produtoBandeiraCartao"), I("tamanhoAutorizacao"),
                                          I("tamanhoDocumento")};
        // Optional fields are picked by name, leaving numero, tamanhoAutorizacao and
        // tamanhoDocumento always written. A renamed field must be renamed here too, or it
        // silently becomes mandatory.
        for (TCampoSoap& c : campos)
            c.Opcional = c.Nome == QLatin1String("descricao") || c.Nome == QLatin1String("operadora") ||
                         c.Nome == QLatin1String("tabelas");
        d.classe("operadoraCartao", std::move(campos));
    }
    // The thirteen fields common to both payment classes. The list itself is not marked optional;
    // each use passes it through opcionais.
    const std::vector<TCampoSoap> pagamento = {
        DH("dataEnvio"), DH("dataMovimento"), T("numeroAutorizacao"), T("numeroContrato"), T("numeroDocumento"),
        I("numeroParcela"), T("numeroRO"), E("operadora", "tipoOperadoraCartao"), I("quantidadeParcelas"),
        Dec("taxaComissao"), E("tipoMovimento", "tipoMovimentoCartao"), Dec("valorBruto"), Dec("valorLiquido")};
    d.classe("retornoPagamentoCartao", opcionais(pagamento));
    {
        // The second version puts two fields before the common thirteen and two after, 17 in all.
        // Deriving from the first class would place the common ones at the front, so the list is
        // spliced together instead.
        std::vector<TCampoSoap> v2 = {T("codigoBandeira"), T("codigoProdutoOperadora")};
        v2.insert(v2.end(), pagamento.begin(), pagamento.end());
        v2.push_back(Dec("valorOriginal"));
        v2.push_back(DH("dataVencimento"));
        d.classe("retornoPagamentoCartaoV2", opcionais(std::move(v2)));
    }
    // The response lists, written in line.
    d.matriz("Array_Of_retornoPagamentoCartao", TTipoSoap::Classe, "retornoPagamentoCartao", "return", true);
    d.matriz("Array_Of_retornoPagamentoCartaoV2", TTipoSoap::Classe, "retornoPagamentoCartaoV2", "return", true);
    d.matriz("Array_Of_operadoraCartao", TTipoSoap::Classe, "operadoraCartao", "return", true);
    d.matriz("Array_Of_quantidadeProcessadaCartao", TTipoSoap::Classe, "quantidadeProcessadaCartao", "return", true);

    // The same three fields as the reading classes, but as separate mandatory parameters of the
    // operation.
    const std::vector<TCampoSoap> leituraParametros = {E("operadora", "tipoOperadoraCartao"), T("dados"), T("cnpjsContratos")};
    // A copy, so the flag is added for V3 and V5 without reaching the first two operations.
    auto comIgnora = leituraParametros;
    comIgnora.push_back(B("ignoraContratosInexistentes"));

    TInterfaceSoap i;
    i.Nome = QStringLiteral("ArquivoCartaoWebservice");
    i.Unidade = QStringLiteral("ArquivoCartao");
    i.Namespace = d.ns;
    i.Codificacao = QStringLiteral("UTF-8");
    // An empty action, so Acao is left unset. Estilo is not set either and keeps its default,
    // rpc/encoded.
    i.TipoAcao = TAcaoSoap::Vazia;
    // Only leituraArquivo returns the first payment class; the later versions return V2 records.
    // V3 and V5 have equal parameters and results and differ by name alone.
    i.Operacoes = {
        operacao("leituraArquivo", leituraParametros, M("return", "Array_Of_retornoPagamentoCartao")),
        operacao("leituraArquivoV2", leituraParametros, M("return", "Array_Of_retornoPagamentoCartaoV2")),
        operacao("leituraArquivoV3", comIgnora, M("return", "Array_Of_retornoPagamentoCartaoV2")),
        operacao("leituraArquivoV5", comIgnora, M("return", "Array_Of_retornoPagamentoCartaoV2")),
        operacao("listaOperadoras", {}, M("return", "Array_Of_operadoraCartao")),
        operacao("quantidadeProcessada", {T("inicioPeriodo"), T("finalPeriodo")},
                 M("return", "Array_Of_quantidadeProcessadaCartao")),
        operacao("baixaArquivoConciliacao", {E("operadora", "tipoOperadoraCartao"), T("dataReferencia"), T("tokenAutorizacao")},
                 T("return")),
    };
    d.r.RegistraInterface(std::move(i));
}

// ---- The integrator's file versions -----------------------------------------------------------------------

void declaraIntegrador() {
    // Types and interface use separate namespace constants, joined through NamespaceTipos below.
    Declaracoes d{QString::fromLatin1(nsws::IntegradorTipos)};
    d.classe("ArquivoCabecalho", {T("descricao"), I("id_arquivo_cabecalho"), T("observacao")});
    d.classe("Usuario", {T("funcionario"), I("id"), T("login"), I("nivelPermissao"), T("password"), T("setor")});
    // Refers to the two classes declared just above by name, so one file record brings its header
    // and its user along as nested objects.
    d.classe("ArquivoItem", {C("arquivoCabecalho", "ArquivoCabecalho"), T("complemento"), DH("data_alteracao"),
                             T("extensao"), I("id_arquivo_item"), T("local_arquivo"), T("nome"), C("usuario", "Usuario"),
                             T("versao")});

    TInterfaceSoap i;
    i.Nome = QStringLiteral("WebServiceIntegrador");
    i.Unidade = QStringLiteral("WebServiceIntegrador1");
    i.Namespace = QString::fromLatin1(nsws::Integrador);
    i.NamespaceTipos = d.ns;
    i.Codificacao = QStringLiteral("UTF-8");
    i.TipoAcao = TAcaoSoap::Vazia;
    i.Estilo = TEstiloSoap::DocumentoLiteral;
    // This operation is declared without the op helper of the B2B service, so the "Result" ending
    // is spelled out.
    i.Operacoes = {operacao("retornaVersao", {I("grupo"), T("complemento")}, C("retornaVersaoResult", "ArquivoItem"))};
    d.r.RegistraInterface(std::move(i));
}

// ---- JSON models -------------------------------------------------------------------------------------------

struct ClassesJson {
    // Guards classes; the functions that touch the map take this lock first, so models can be
    // registered, removed and read from different threads.
    QMutex trava;
    std::map<QString, QStringList> classes;
};
// Created once and never destroyed, so the mutex and the map remain usable for code that runs
// while static objects are being torn down.
ClassesJson& classesJson() {
    static ClassesJson* c = new ClassesJson();
    return *c;
}

// Returns a copy made under the lock, so the caller can go through the fields after the lock is
// released, even if the model is removed meanwhile. An unregistered class raises Erro rather than
// giving an empty list.
QStringList camposJson(const QString& classe) {
    ClassesJson& c = classesJson();
    QMutexLocker l(&c.trava);
    const auto i = c.classes.find(classe);
    if (i == c.classes.end()) throw Erro(QStringLiteral("Classe JSON %1 não registrada.").arg(classe));
    return i->second;
}

}  // namespace

// Can be repeated: a second run replaces the declarations with equal ones. classeNFe relies on
// this when a message object is created before the start-up registration.
void RegistraTiposWebService() {
    declaraDisponibilizaNFe();
    declaraIssDigital();
    declaraVersoesClientes();
    declaraCredisis();
    declaraB2BMartins();
    declaraArquivoCartao();
    declaraIntegrador();
    TRegistroClassesJson::Registra(QStringLiteral("TDetalheErro"), {QStringLiteral("nomeObjeto"), QStringLiteral("nomeCampo"),
                                                                   QStringLiteral("mensagem")});
    TRegistroClassesJson::Registra(
        QStringLiteral("TLeads"),
        {QStringLiteral("nome"), QStringLiteral("cnpj"), QStringLiteral("logradouro"), QStringLiteral("numero"),
         QStringLiteral("complemento"), QStringLiteral("bairro"), QStringLiteral("cidade"), QStringLiteral("uf"),
         QStringLiteral("cep"), QStringLiteral("telefone"), QStringLiteral("email")});
}

// Takes back only the JSON models; the SOAP declarations stay in the registry. Afterwards Le and
// Escreve raise Erro for these two classes until they are registered again.
void RemoveTiposWebService() {
    TRegistroClassesJson::Remove(QStringLiteral("TDetalheErro"));
    TRegistroClassesJson::Remove(QStringLiteral("TLeads"));
}

// ---- TRegistroClassesJson ----------------------------------------------------------------------------------

void TRegistroClassesJson::Registra(const QString& classe, const QStringList& campos) {
    ClassesJson& c = classesJson();
    QMutexLocker l(&c.trava);
    c.classes[classe] = campos;
}

void TRegistroClassesJson::Remove(const QString& classe) {
    ClassesJson& c = classesJson();
    QMutexLocker l(&c.trava);
    // Erasing a name that is not there does nothing, so removal may be repeated.
    c.classes.erase(classe);
}

bool TRegistroClassesJson::Registrada(const QString& classe) {
    ClassesJson& c = classesJson();
    QMutexLocker l(&c.trava);
    // The answer holds for this moment only; another thread may remove the class before a
    // following Le or Escreve, which then raises.
    return c.classes.count(classe) > 0;
}

QVariantMap TRegistroClassesJson::Le(const QString& classe, const QString& json) {
    const QStringList campos = camposJson(classe);
    // Text that is not valid JSON, or whose root is not an object, yields an empty object here, so
    // the result has every field empty instead of an error.
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    QVariantMap r;
    // Every declared field gets an entry and members outside the model are ignored. For TLeads,
    // {"nome":"Loja","numero":12,"x":1} gives nome "Loja", numero "12" and an empty text for the
    // other nine fields. A nested object or array also ends as an empty text.
    for (const QString& c : campos) r[c] = o.value(c).toVariant().toString();
    return r;
}

QString TRegistroClassesJson::Escreve(const QString& classe, const QVariantMap& valores) {
    const QStringList campos = camposJson(classe);
    QJsonObject o;
    // All declared fields are written, as strings; one missing from valores becomes "", and extra
    // entries in valores are left out. QJsonObject orders its members by key, so the output does
    // not follow the registered order: TDetalheErro starts with "mensagem".
    for (const QString& c : campos) o[c] = valores.value(c).toString();
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// ---- TLoginSinc / TDadosNFe ----------------------------------------------------------------------------------

namespace {

std::shared_ptr<const TClasseSoap> classeNFe(const char* nome) {
    // The base constructor needs the declaration before any field can be defined, so it is fetched
    // while the object is being built.
    auto c = TRegistroSoap::getInstancia().Classe(QString::fromLatin1(nome), QString::fromLatin1(nsws::ClassesDisponibilizaNFe));
    if (!c) {
        // Reached when an object is created before the start-up registration. It declares
        // everything, including both classes asked for here, so the second lookup finds them.
        RegistraTiposWebService();
        c = TRegistroSoap::getInstancia().Classe(QString::fromLatin1(nome), QString::fromLatin1(nsws::ClassesDisponibilizaNFe));
    }
    return c;
}

bool dataZero(const QDateTime& d) {
    // Besides invalid values, 30 December 1899 at midnight counts as no date: it is day zero of
    // the OLE date format. The comparison uses local time, and one minute past that midnight
    // already counts as a date.
    return !d.isValid() || d == QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool soDigitos(const QString& s) {
    // An empty text is not a number, though the loop alone would accept it.
    if (s.isEmpty()) return false;
    // Compares with ASCII digits only, so digits of other scripts, which QChar::isDigit would
    // accept, do not count.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The text trimmed, refused when blank or (given a length) of another length;
// campo names it with its article ("O número da NF").
QString exigeTexto(const QString& valor, const QString& campo, qsizetype tamanho = 0) {
    // Trimmed before both checks, so " 01 " passes a required length of 2 and is stored as "01".
    const QString v = valor.trimmed();
    if (v.isEmpty()) throw Erro(QStringLiteral("%1 não pode ficar em branco!").arg(campo));
    // A length of 0 means any length. Only the number of characters is tested, not what they are.
    if (tamanho > 0 && v.size() != tamanho)
        throw Erro(QStringLiteral("%1 deve possuir %2 caracteres!").arg(campo).arg(tamanho));
    return v;
}

}  // namespace

// The two texts are assigned at once and so count as present, though empty. DataMov stays absent
// until setDataMov is called.
TLoginSinc::TLoginSinc() : TObjetoSoap(classeNFe("TLoginSinc")) {
    Define(QStringLiteral("CNPJ"), QString());
    Define(QStringLiteral("SenhaAcesso"), QString());
}

void TLoginSinc::setCNPJ(const QString& valor) {
    // Needs exactly 14 characters after trimming, so a CNPJ with its punctuation, 18 characters
    // long, is refused.
    Define(QStringLiteral("CNPJ"), exigeTexto(valor, QStringLiteral("O CNPJ do emissor"), 14));
}

void TLoginSinc::setDataMov(const QDateTime& valor) {
    if (dataZero(valor)) throw Erro(QStringLiteral("A data de movimentação não pode ficar em branco!"));
    // The QVariant is spelled out because TValorSoap has no constructor for QDateTime and the
    // language does not chain two conversions on its own.
    Define(QStringLiteral("DataMov"), QVariant(valor));
}

void TLoginSinc::setSenhaAcesso(const QString& valor) {
    Define(QStringLiteral("SenhaAcesso"), exigeTexto(valor, QStringLiteral("A senha de acesso")));
}

// Starts as a test-environment NF-e emission, so the setters that consult the types have values to
// read. The texts are defined directly because most of their setters refuse a blank. DataEmissao
// alone remains absent until it is set.
TDadosNFe::TDadosNFe() : TObjetoSoap(classeNFe("TDadosNFe")) {
    setTipoAmbiente(taHOMOLOGACAO);
    setTipoNFe(tpNFe);
    setTipoSincNFe(tsEMISSAO);
    for (const char* c : {"CodEmpresa", "NumNF", "Serie", "NumeroNFSe", "Chave", "XML", "XML_CANCELAMENTO"})
        Define(QString::fromLatin1(c), QString());
}

void TDadosNFe::setTipoAmbiente(TTipoAmbienteNFe valor) {
    // Any value other than taPRODUCAO is stored as the test environment, so production has to be
    // chosen explicitly.
    Define(QStringLiteral("TipoAmbiente"), QString::fromLatin1(valor == taPRODUCAO ? "taPRODUCAO" : "taHOMOLOGACAO"));
}

void TDadosNFe::setTipoNFe(TTipoNFe valor) {
    // Indexed by the enumerator, so the names must follow the order of the enumeration, and a new
    // enumerator needs its entry here.
    static const char* const nomes[] = {"tpNulo", "tpNFe", "tpNFSe", "tpNFCe"};
    Define(QStringLiteral("TipoNFe"), QString::fromLatin1(nomes[valor]));
}

void TDadosNFe::setTipoSincNFe(TTipoSincNFe valor) {
    Define(QStringLiteral("TipoSincNFe"), QString::fromLatin1(valor == tsCANCELAMENTO ? "tsCANCELAMENTO" : "tsEMISSAO"));
}

// Reads the type back from the stored text. An unknown or missing text falls through to tpNFe, the
// same value the constructor sets.
TDadosNFe::TTipoNFe TDadosNFe::TipoNFe() const {
    const QString v = texto("TipoNFe");
    if (v == QLatin1String("tpNulo")) return tpNulo;
    if (v == QLatin1String("tpNFSe")) return tpNFSe;
    if (v == QLatin1String("tpNFCe")) return tpNFCe;
    return tpNFe;
}

TDadosNFe::TTipoSincNFe TDadosNFe::TipoSincNFe() const {
    // Whatever is not a cancellation counts as an emission, which is the stricter case in the
    // setters below.
    return texto("TipoSincNFe") == QLatin1String("tsCANCELAMENTO") ? tsCANCELAMENTO : tsEMISSAO;
}

QString TDadosNFe::tipoDocumento() const {
    // Used in the error messages; the types other than tpNFSe, NFC-e included, are called "NF-e".
    return TipoNFe() == tpNFSe ? QStringLiteral("NFS-e") : QStringLiteral("NF-e");
}

void TDadosNFe::setCodEmpresa(const QString& valor) {
    // The company code must have exactly two characters, so a code such as "1" has to be padded by
    // the caller.
    Define(QStringLiteral("CodEmpresa"), exigeTexto(valor, QStringLiteral("O código da empresa da NF"), 2));
}

void TDadosNFe::setNumNF(const QString& valor) {
    // The number is not padded here: "123" is refused and "00000123" is accepted.
    Define(QStringLiteral("NumNF"), exigeTexto(valor, QStringLiteral("O número da NF"), 8));
}

// The rule depends on the document type at the time of the call, so setTipoNFe has to come first;
// changing the type later does not check the series again.
void TDadosNFe::setSerie(const QString& valor) {
    QString v = valor.trimmed();
    if (v.isEmpty()) throw Erro(QStringLiteral("A série da NF não pode ficar em branco!"));
    // Leading zeros are dropped from all-digit series only, and one digit is always kept: "001"
    // becomes "1" and "000" becomes "0". A series with letters stays as typed.
    const bool numerica = soDigitos(v);
    if (numerica) {
        while (v.size() > 1 && v.startsWith(QLatin1Char('0'))) v.remove(0, 1);
    }
    if (TipoNFe() == tpNFCe) {
        // A series with letters gives -1 and fails the range test. For an NFC-e "010" is first cut
        // to "10" and accepted, while "9" and "80" are refused.
        const int n = numerica ? v.toInt() : -1;
        if (v.size() != 2 || n < 10 || n > 79)
            throw Erro(QStringLiteral("A série da NFC-e deve possuir 2 caracteres entre 10 e 79!"));
    } else if (v.size() == 2 && !v.startsWith(QLatin1Char('9'))) {
        // Outside NFC-e a two-character series passes only when it begins with 9: "90" is stored
        // and "12" is refused, while "01" has already become "1".
        throw Erro(QStringLiteral("A série da NF deve possuir 1 caracter!"));
    }
    Define(QStringLiteral("Serie"), v);
}

void TDadosNFe::setDataEmissao(const QDateTime& valor) {
    // Refused before anything is stored, so an earlier valid date stays in place.
    if (dataZero(valor)) throw Erro(QStringLiteral("A data de emissão não pode ficar em branco!"));
    Define(QStringLiteral("DataEmissao"), QVariant(valor));
}

void TDadosNFe::setNumeroNFSe(const QString& valor) {
    const QString v = valor.trimmed();
    // The number is demanded only when an NFS-e is being emitted. For other documents and for
    // cancellations it is stored as given, blank included, so both types must be set before this
    // call.
    if (TipoSincNFe() != tsCANCELAMENTO && TipoNFe() == tpNFSe) {
        if (v.isEmpty()) throw Erro(QStringLiteral("O número da NFS-e não pode ficar em branco!"));
        if (v.size() > 15) throw Erro(QStringLiteral("O número da NFS-e não pode conter mais de 15 caracteres!"));
    }
    Define(QStringLiteral("NumeroNFSe"), v);
}

void TDadosNFe::setChave(const QString& valor) {
    const QString v = valor.trimmed();
    // On a cancellation the key is stored without checks. Otherwise it must be filled and have at
    // most 44 characters; a shorter one is accepted.
    if (TipoSincNFe() != tsCANCELAMENTO) {
        if (v.isEmpty()) throw Erro(QStringLiteral("A chave da %1 não pode ficar em branco!").arg(tipoDocumento()));
        if (v.size() > 44)
            throw Erro(QStringLiteral("A chave da %1 não pode conter mais de 44 caracteres!").arg(tipoDocumento()));
    }
    Define(QStringLiteral("Chave"), v);
}

void TDadosNFe::setXML(const QString& valor) {
    const QString v = valor.trimmed();
    // The document itself may be blank only on a cancellation, so setTipoSincNFe has to be called
    // before this.
    if (TipoSincNFe() != tsCANCELAMENTO && v.isEmpty())
        throw Erro(QStringLiteral("O XML do tipo de sincronização da %1 não pode ficar em branco!").arg(tipoDocumento()));
    Define(QStringLiteral("XML"), v);
}

// Never refused, whatever the synchronisation type: a blank text is stored too, so a caller that
// needs the cancellation document must check it.
void TDadosNFe::setXML_CANCELAMENTO(const QString& valor) { Define(QStringLiteral("XML_CANCELAMENTO"), valor.trimmed()); }
