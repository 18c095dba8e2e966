/*
 * Declares the columns of four parameter models as data and reads each model from its table. A
 * model's constructor fills in the declared defaults; a reader then runs a query and returns an
 * owned model whose values are looked up by column name. TParacad, TParafat and TParamecf are read
 * through LePrimeiraLinha, helped by a rule table for columns that need special handling, while
 * TParanf goes through the generic DAO search. Column lists and rule tables are function-level
 * statics, built on first use and shared by every instance. A column added to a list may also need
 * an entry in the matching rule table.
 */
#include "data/parametros.h"

// ---- Columns ------------------------------------------------------------------

TParacad::TParacad() { aplicaPadroes(); }
// The defaults are applied in the constructor of the concrete class because colunas() is virtual.
// While a base constructor runs, the call would not reach the TParafat list, so moving this call
// up into the base would lose the columns declared below. A fresh TParafat therefore already holds
// 1 in the four UtilizarDescAtc columns before any row is read.
TParafat::TParafat() { aplicaPadroes(); }
// No column of TParanf is declared with a default of its own, so a new object starts with whatever
// colTexto, colInteiro, colNumero, colLogico and colData supply when given only a name.
TParanf::TParanf() { aplicaPadroes(); }
// Three columns start from a declared value here: Utilizapafecf as "N", RecuperaDadosCupons as
// true and InformaCreditoDisponivel as 1. Code that builds a TParamecf without reading a row sees
// these values.
TParamecf::TParamecf() { aplicaPadroes(); }

// Gives the PARACAD columns with the kind each value is held as. The kind decides which accessor
// fits: Anobase is an integer, Icmspadrao a number, AuditoriaCancelamento a logical, and most
// on/off settings are plain text. There is no Codempresa column in this list, in keeping with
// buscaParacad, which reads the table without a company filter.
const std::vector<TColuna>& TParacad::colunas() const {
    // The list is built once, on the first call, and C++ makes that initialisation safe when
    // several threads arrive together. The second argument, where there is one, is the column's
    // default: BuscaCEPBrasilApi starts at 1, while its neighbour AtualizaMVGeralInventa gives
    // none. Calvpvmediocusto and Calcpvmediocusto differ by one letter and are two separate
    // columns, so check the spelling when reading either.
    static const std::vector<TColuna> c = {
        colTexto("Bloqclidebito"), colTexto("Campolivreforn1"), colTexto("Campolivreforn2"), colTexto("Numord"),
        colTexto("Icmsporregiao"), colTexto("Campolivreclie1"), colTexto("Campolivreclie2"),
        colTexto("Campolivreclie3"), colTexto("Campolivreclie4"), colTexto("Campolivreprod1"),
        colTexto("Campolivreprod2"), colTexto("Campolivreprod3"), colTexto("Campolivreprod4"),
        colTexto("Usarcepcorreios"), colTexto("Usarlog"), colTexto("Usarrelacaofor"), colTexto("Numidenttef"),
        colTexto("Logotipo"), colTexto("Usarinterg"), colTexto("Usarinteg"), colTexto("Codigofeed1"),
        colTexto("Codigofeed2"), colTexto("Codclienteemp"), colTexto("Ultcodorc"), colTexto("Altprecoorc"),
        colTexto("Bloqcliaocadastrar"), colTexto("Senhalib"), colTexto("Codfornecemp"), colTexto("Formapgtochpre"),
        colTexto("Formapgtoreceb"), colTexto("Formapgtoconv"), colTexto("Substribsaida"),
        colTexto("Campolivreclie5"), colTexto("Campolivreclie6"), colTexto("Campolivreclie7"),
        colTexto("Campolivreclie8"), colTexto("Campolivreclie9"), colTexto("Calvpvmediocusto"),
        colTexto("Campolivreclie10"), colTexto("Calcpvmediocusto"), colTexto("Liquidardocavistarec"),
        colTexto("Liquidardocavistapagar"), colTexto("Abrircombofiliais"), colTexto("Configurar"),
        colTexto("Senhacusto"), colTexto("Pedircontacxaprod"), colTexto("Nopdifaliq"), colTexto("Campolivrenf1"),
        colTexto("Campolivrenf2"), colTexto("Campolivrenf3"), colTexto("Campolivrenf4"), colTexto("Faltalote"),
        colTexto("Dadosoftalmologicoscli"), colTexto("Desabilitadescorc"), colTexto("Tipovendapospg"),
        colTexto("Mascaratelefone"), colTexto("Bloqcgcinvcli"), colTexto("Bloqieinvcli"), colTexto("Bloqcgcinvfor"),
        colTexto("Bloqieinvfor"), colTexto("Bloqcgcinvtrn"), colTexto("Bloqieinvtrn"), colTexto("Senhaproposta"),
        colTexto("Avisaserie"), colTexto("Codmoedadolar"), colTexto("Histmedia3meses"), colTexto("Usargenpdv"),
        colTexto("Usardescmaxprod"), colTexto("Travaabaixoprecocusto"), colTexto("Checatotaisfinalpdv"),
        colTexto("Prazocartao"), colTexto("Pesqcadprodmantercontexto"), colTexto("Dadosestatisticosipinfent"),
        colTexto("Habilitacamposintegcondpag"), colTexto("Senhaparatroca"), colTexto("Integrawebretaguarda"),
        colTexto("Mostravaloripi"), colTexto("Solicitasenhaalcadaparametros"),
        colTexto("Acessacadusuariosomenteservidor"), colTexto("Controlafarmaciapopular"),
        colTexto("Alteraprecocustoinvent"), colTexto("Nomerelcomis"), colTexto("Configimpressoraporfilial"),
        colTexto("Usarvendedorcliente"), colTexto("Conveniofarmacia"), colTexto("Campolivrenf5"),
        colTexto("Campolivrenf6"), colTexto("Campolivrenf7"), colTexto("Campolivrenf8"), colTexto("Campolivrenf9"),
        colTexto("Codempresaprod"), colTexto("Tributacaoicmsempresa"), colTexto("Modeloleitordigital"),
        colTexto("Usafarmpopimp"), colTexto("Conveniofarmpopimp"), colTexto("Gerareceberemprestimo"),
        colTexto("Alteraprecoetiqueta"), colTexto("Gravarreceitas"), colTexto("Obrigalimitecredito"),
        colTexto("Nomeremetentesmtp"), colTexto("Emailremetentesmtp"), colTexto("Servidorsmtp"),
        colTexto("Requerautentsmtp"), colTexto("Usuarioautentsmtp"), colTexto("Senhaautentsmtp"),
        colTexto("Assinaturasmtp"), colTexto("Filiallocal"), colTexto("Senhalibecf"),
        colTexto("Imprimeetiquetavolume"), colTexto("Raveetiquetavenda"), colTexto("Raveetiquetadevtrans"),
        colTexto("Cor_pedidofaturado"), colTexto("Cor_pedidonaofaturado"), colTexto("Pesquisamostrafotoprod"),
        colTexto("Habilitaecommerce"), colTexto("Devolucaomanterprecocustomedio"),
        colTexto("Obriga_dados_st_produto"), colTexto("BloqLoginDataSupServ"), colInteiro("Anobase"),
        colInteiro("Avisarprodsemestoque"), colInteiro("Retcustoantnf"), colInteiro("Decimaisprecocusto"),
        colInteiro("Difnfentradaprod"), colInteiro("Comissaofornecedor"), colInteiro("Portasmtp"),
        colInteiro("Acessofiliallocal"), colInteiro("Portacomunicacao"), colInteiro("Precoecommerce"),
        colInteiro("Localizaprodutoporempresa"), colInteiro("UsaConversaoPrecoEtq"),
        colInteiro("ICMSPFForaUFProdSTEnt"), colInteiro("ClienteUtilizaEnderecoUnico"),
        colInteiro("UsaIntegracaoComCatalogoDigital"), colInteiro("BuscaCEPBrasilApi", 1),
        colInteiro("AtualizaMVGeralInventa"), colNumero("Prazomedioorc"), colNumero("Criteriopreco2"),
        colNumero("Criteriopreco3"), colNumero("Toldifnfentrada"), colNumero("Isspadrao"), colNumero("Icmspadrao"),
        colNumero("Codmedicoemp"), colLogico("AuditoriaCancelamento"), colLogico("ExibePrecoCustoUltimasEntradas"),
        colLogico("BloqueiaAlteracaoCNPJCPFCliente"),
    };
    // The caller gets a reference, not a copy. That is valid only because the vector is static and
    // outlives every model; with an ordinary local vector the reference would dangle as soon as
    // the method returned.
    return c;
}

// Gives the PARAFAT columns. Names need to be unique only within one model: Agruparvendas and
// Gerarcxapre also exist in TParamecf, where they are separate settings with their own values, so
// what matters is which object is asked. As in TParacad, there is no Codempresa column and the
// reader takes no company.
const std::vector<TColuna>& TParafat::colunas() const {
    // Entries run by kind (text, integer, number, date), except Tipo_Comissao_Escalonada, an
    // integer placed after the date. UtilizarDescAtcOrcamento, UtilizarDescAtcPrevenda,
    // UtilizarDescAtcNFe and UtilizarDescAtcNFCe default to 1, unlike the other integers here,
    // which declare no default. Avisanoperro and Avisarnoperro are two distinct columns, as are
    // LinkChatKestro, LinkChatKestro1 and LinkChatKestro2.
    static const std::vector<TColuna> c = {
        colTexto("Numerarpedauto"), colTexto("Regiao00"), colTexto("Regiao01"), colTexto("Regiao02"),
        colTexto("Regiao03"), colTexto("Bxestoqpedido"), colTexto("Atualizarpc"), colTexto("Formulapv"),
        colTexto("Atualizarpv"), colTexto("Ctacxavdvista"), colTexto("Codprazo1"), colTexto("Codprazo2"),
        colTexto("Codprazo3"), colTexto("Infcomis"), colTexto("Infpraz"), colTexto("Infobserv"),
        colTexto("Inftroco"), colTexto("Infvend"), colTexto("Altcomis"), colTexto("Blvdprcus"),
        colTexto("Altnumcop"), colTexto("Tpoppad"), colTexto("Mascquant"), colTexto("Mascpreco"),
        colTexto("Tiponumrec"), colTexto("Tipodoctonf"), colTexto("Tipodoctoped"), colTexto("Gerarcxapre"),
        colTexto("Tpdocpdvn"), colTexto("Ctacxavdpre"), colTexto("Controleserie"), colTexto("Validarestoque"),
        colTexto("Tipocontrolesubst"), colTexto("Cabeclistaprecoprod"), colTexto("Tpdocpdvcart"),
        colTexto("Codoperimporc"), colTexto("Calctxlucro"), colTexto("Numpdvigualorc"),
        colTexto("Prazossemparcelas"), colTexto("Calcprecovenda"), colTexto("Umreceberpornota"),
        colTexto("Repetirref"), colTexto("Naorepetirdt_hora"), colTexto("Gravafilial"),
        colTexto("Avisaqteitenspdv"), colTexto("Codoperdvimporc"), colTexto("Numerarpdvauto"),
        colTexto("Datagarantia"), colTexto("Pedevendiniciopdv"), colTexto("Aceitarprodutosrepetidos"),
        colTexto("Impboletaaposfaturar"), colTexto("Impressoraboleta"), colTexto("Desviapdvfiscal"),
        colTexto("Convenio"), colTexto("Geranfclienteav"), colTexto("Clienteav"), colTexto("Alteraprecopdv"),
        colTexto("Usarcredito"), colTexto("Alterapdvimp"), colTexto("Pedircontacxaf9pdv"),
        colTexto("Mudarrotacliente"), colTexto("Infcliente"), colTexto("Usareserva"),
        colTexto("Tipolandepositopdv"), colTexto("Infdatapdv"), colTexto("Pedirsegnumpdv"),
        colTexto("Difnfentrada"), colTexto("Precoproduto1"), colTexto("Precoproduto2"), colTexto("Precoproduto3"),
        colTexto("Usaricmlucroproduto"), colTexto("Descontocab"), colTexto("Checalimitecliente"),
        colTexto("Codificacaolucro"), colTexto("Bancocartboletanf"), colTexto("Tipoimpboleta"),
        colTexto("Controlelote"), colTexto("Inftvenda"), colTexto("Usuarioaltpreco"), colTexto("Tribunicaregiao00"),
        colTexto("Gravaprincipalfornecentprod"), colTexto("Exibeinfcadcliente"), colTexto("Tipototalpedidos"),
        colTexto("Controlegrade"), colTexto("Precocustoint"), colTexto("Contacxaspread"), colTexto("Usacliente2"),
        colTexto("Numerartransfauto"), colTexto("Pedirtipoprecopdv"), colTexto("Entsaisocompras"),
        colTexto("Infpcustoentsai"), colTexto("Checagrvestentprod"), colTexto("Checagrvestentsai"),
        colTexto("Checagrvestpdv"), colTexto("Checagrvesttransf"), colTexto("Checagrvcancfat"),
        colTexto("Checagrvdigemnf"), colTexto("Dataorcpost"), colTexto("Naoinserefrete"), colTexto("Usakit"),
        colTexto("Pede2vendedoresnf"), colTexto("Gruposagrupaveis"), colTexto("Descfinancnf"),
        colTexto("Pedirbancocartnf"), colTexto("Defaultimprdignf"), colTexto("Confitempdv"),
        colTexto("Bloqueiasomatorio"), colTexto("Agruparvendas"), colTexto("Agruparvendasporecf"),
        colTexto("Esttrabrede"), colTexto("Mensprod"), colTexto("Avisanoperro"), colTexto("Usaaberturacaixa"),
        colTexto("Usatranspt"), colTexto("Avisarnoperro"), colTexto("Gridmanualimporc"),
        colTexto("Obrigatorioocentprod"), colTexto("Importaroc"), colTexto("Usartroca"), colTexto("Tpoptroca"),
        colTexto("Mexerprecotroca"), colTexto("Transptorcamento"), colTexto("Codempcxanf"),
        colTexto("Exibeinfcadclienteorc"), colTexto("Geracredchq"), colTexto("Cartcartao"),
        colTexto("Tipodocpagarfrete"), colTexto("Bloqimporcinv"), colTexto("Resumoicmdigemnf"),
        colTexto("Validarestoquepdv"), colTexto("Clasfiscdadosadc"), colTexto("Gravacusto"),
        colTexto("Carnepadrao"), colTexto("Imppromissorias"), colTexto("Faturarpdvnof11"),
        colTexto("Precoproduto4"), colTexto("Nomesegundamoeda"), colTexto("Repetirreffabric"),
        colTexto("Baixaloteautomaticopdv"), colTexto("Mudadataes"), colTexto("Acertogerallimitado"),
        colTexto("Emitenfcpfcnpjinvalido"), colTexto("Observacaonf"), colTexto("Dadosadicnf"),
        colTexto("Usaimpressaonfnova"), colTexto("Imprimecreditofat"), colTexto("Aceitacustozero"),
        colTexto("Geralantroco"), colTexto("Contacxtroco"), colTexto("Promissoriavlrtotal"),
        colTexto("Custoacumulativo"), colTexto("Utilizacontroleentrega"), colTexto("Faturapdvnaentrega"),
        colTexto("Solicitasenhaacertoinv"), colTexto("Solicitasenhainicioestoque"),
        colTexto("Checalimiteclientecheque"), colTexto("Geracontaspagarfinal"), colTexto("Solicitasenhaalteranf"),
        colTexto("Solicitasenhaimportaitemoc"), colTexto("Bloqueiaalteracaoqtitemnf"),
        colTexto("Controlaprodutofracionado"), colTexto("Precoporfilial"), colTexto("Replicaprecoporfilial"),
        colTexto("Usacontroleprojetos"), colTexto("Filtrarformapgto"), colTexto("Custopelaoc"),
        colTexto("Bloqueiaentquantmaioroc"), colTexto("Baixarlotenavenda"), colTexto("Baixaentradaprodbaixa"),
        colTexto("Usaanvisa"), colTexto("Clienteatrasoorc"), colTexto("Senhaclienteatrasofinal"),
        colTexto("Controlereceituario"), colTexto("Icmsbasereduzida"), colTexto("Placaveiculotransp"),
        colTexto("Infcodbarrasvend"), colTexto("Exibe_ref_prod"), colTexto("Exibe_ref_fabric"),
        colTexto("Controleacougue"), colTexto("Usarpreviewfastreport"), colTexto("Vendeagrotoxicos"),
        colTexto("Receitacalculaadicional"), colTexto("Naopermitelotevaldiferente"), colTexto("Agruparboletos"),
        colTexto("Formulapc"), colTexto("Usarmvacadprodreducaobase"), colTexto("UsarSTPorUF"),
        colTexto("ManterTipoDoctoPed"), colTexto("ValidaEmpresaImportaOC"), colTexto("UtilizaPcoVdaLote"),
        colTexto("AtualizaPVLucro"), colTexto("LinkChatKestro"), colTexto("Ctacxapadrao"),
        colTexto("Solsenhacxfechado"), colTexto("PrecoCustoLucroReal"), colTexto("PrecoCustoLucroPresumido"),
        colTexto("LinkChatKestro1"), colTexto("LinkChatKestro2"), colTexto("CodOperPadrao"), colInteiro("Numernf"),
        colInteiro("Numerdp"), colInteiro("Clienteatrasopdv"), colInteiro("Padraovalidadeorc"),
        colInteiro("Pesopornota"), colInteiro("Tamanhoserial"), colInteiro("Decimaisprecodignf"),
        colInteiro("Exibirlucropdv"), colInteiro("Impboletapp"), colInteiro("Conflotesaida"),
        colInteiro("Confgradeentnf"), colInteiro("Modelobalancapdv"), colInteiro("Avisanaoexistelote"),
        colInteiro("Bloqueiacpfcgc"), colInteiro("Prodnaocadoc"), colInteiro("Clienteatrasonf"),
        colInteiro("Infcentrocustoent"), colInteiro("Exibirlucroorc"), colInteiro("Diasbloqreclocal"),
        colInteiro("Tipomensagemboleta"), colInteiro("Comissaovisivel"), colInteiro("Bloquearprecomenorqueavista"),
        colInteiro("Pedesenhamenorqueavistaquando"), colInteiro("Bloquearprecoliqmenorqueavista"),
        colInteiro("UsaIntegracaoSelfColor"), colInteiro("UsaIntegracaoShotColor"), colInteiro("DescontoAtacado"),
        colInteiro("CalculaImpostoPorValor"), colInteiro("CalculaPrecoMarkup"),
        colInteiro("DiasBloqueioCancelamento"), colInteiro("UsaParamPorFilial"),
        colInteiro("UltrapassarDescontoMaximoGrupo"), colInteiro("CALCULALUCROALTERARSUGESTAO"),
        colInteiro("UsaNfeLote"), colInteiro("ConsideraQtdReservadaInv"), colInteiro("IncluiFatorConversaoUm"),
        colInteiro("MudarChat"), colInteiro("ValidaSTSaidaGravacaoProduto"), colInteiro("OrdemExibicaoGrade"),
        colInteiro("AnpGeraOrigCombCodArq"), colInteiro("UtilizarDescAtcOrcamento", 1),
        colInteiro("UtilizarDescAtcPrevenda", 1), colInteiro("UtilizarDescAtcNFe", 1),
        colInteiro("UtilizarDescAtcNFCe", 1), colNumero("Percvend1"), colNumero("Percvend2"),
        colNumero("Percvend3"), colNumero("Numcoppad"), colNumero("Descvendavista"), colNumero("Descvendaprazo"),
        colNumero("Percmaxdesc"), colNumero("Decimaisqtdeent"), colNumero("Decimaisvlrent"),
        colNumero("Validadeorcamento"), colNumero("Decimaisprecosproduto"), colNumero("Lucrominimoproposta"),
        colNumero("Perctolprecooc"), colNumero("Perctolqtdeoc"), colNumero("Vlrmaximopdv"),
        colNumero("Percmaxdesccartao"), colNumero("Percreajustepreco2"), colNumero("Percreajustepreco3"),
        colNumero("Percreajustepreco4"), colData("Dt_movbloqueio"), colInteiro("Tipo_Comissao_Escalonada"),
    };
    // The vector is const and shared by all TParafat objects, so it describes the table and never
    // holds a company's values. Those belong to each model object.
    return c;
}

// Gives the PARANF columns. This is the one model in the file without a rule table: its reader
// passes only a condition and parameters, so a column here has no entry giving it another result
// name, as some PARACAD and PARAFAT columns have.
const std::vector<TColuna>& TParanf::colunas() const {
    // On/off settings come in three kinds here, so the accessor has to follow the declaration and
    // not the look of the name. For example, Permitedevolpdv is text, EnvXML_Ativo is an integer
    // and UsaDevolucaoPorItem is a logical. Changing a column's kind means changing its callers
    // too.
    static const std::vector<TColuna> c = {
        colTexto("Calctributpiscofins"), colTexto("Permitealterarcliente"), colTexto("Destacaisssomenteretido"),
        colTexto("Informaimpostosdevolucao"), colTexto("Contacxafreteentrada"), colTexto("Gerarpagardtentrada"),
        colTexto("Produto3descricoes"), colTexto("Freteorcamentodespacessorias"), colTexto("Solicitamargemst"),
        colTexto("Contasdebcredentprod"), colTexto("Gerareceberbasecfop"), colTexto("Permitirdtentdiferentedtmov"),
        colTexto("Permiteorcnfpdv"), colTexto("Usarateiocxacentrocusto"), colTexto("Contacxrateiocxaccusto"),
        colTexto("Importacfoporcpdv"), colTexto("Alteracomponenteskit"), colTexto("Importcompitens"),
        colTexto("Somarfreteciftotalnf"), colTexto("Gerarfinanceiroemoutrafilial"),
        colTexto("Trataclienteatrasonfavista"), colTexto("Permitevenctofreteembranco"),
        colTexto("Atualizatodasgrades"), colTexto("Obrigainformarplaca"), colTexto("Mensagemnfst"),
        colTexto("Consideradescontoipi"), colTexto("Nfvarpedaceitapedsembxestoque"), colTexto("Emiteboletanfvista"),
        colTexto("Utilizaredf"), colTexto("Gerarrecdevnfliq"), colTexto("Solicitavlrtotalitemnfent"),
        colTexto("Tipodoctonfs"), colTexto("Quantidadetransp"), colTexto("Descabateicms"),
        colTexto("Gerarctacxapgtovista"), colTexto("Senhadevvenda"), colTexto("Descbaseicmsst"),
        colTexto("Cstpisfrete"), colTexto("Cstcofinsfrete"), colTexto("Calctributoaprox"),
        colTexto("Fontetributoaprox"), colTexto("Descabateipi"), colTexto("Permitedevolpdv"),
        colTexto("Permitedatareceberretroativa"), colTexto("Pedesenhaitemfinalizado"),
        colTexto("Permitealterarpdvimportado"), colTexto("Permiteprodbaseissqn"), colTexto("Atualizoucargatrib"),
        colTexto("UsaSTnaSaidaPorUF"), colTexto("VolumeMultiplo"), colTexto("PadraoEmail"),
        colTexto("EnvXML_CodEmpresas"), colTexto("EnvXML_EmailDestinatarios"),
        colInteiro("CalcularVlrISSTotalServicos"), colInteiro("Calcbaseicmsimportacao"),
        colInteiro("Alterarunidentr"), colInteiro("Flagnfws"), colInteiro("PrecoDevolucaoCompras"),
        colInteiro("Infvaloresretencaoimpostosnfe"), colInteiro("ExibirValoresImpostosDanfe"),
        colInteiro("ExibirPrazoPagtoNoDanfe"), colInteiro("AgruparItensVariosPedidos"),
        colInteiro("ConsideraDescontoDevItem"), colInteiro("PermiteAlterarTpvCliente"),
        colInteiro("ImportaDescricaoLivrePreVenda"), colInteiro("PermiteEntradaProdBloq"),
        colInteiro("AbaterQuantidadeTrocaNfVarPed"), colInteiro("ExibirItensNfVarPed"),
        colInteiro("UsaVLRLiqItemTrocaNFVarPed"), colInteiro("PermiteLancCTeAoFinalizarNF"),
        colInteiro("EnviarEmailProdIndisponivel"), colInteiro("ExibeIRRFComoDescontoDANFE"),
        colInteiro("EnvXML_Ativo"), colInteiro("EnvXML_TipoEnvio"), colInteiro("EnvXML_IntervaloDias"),
        colInteiro("EnvXML_TpNfe"), colInteiro("EnvXML_TpNfce"), colInteiro("EnvXML_TpNfse"),
        colNumero("Valorlimiteajusteicmsst"), colNumero("Aliqpisfrete"), colNumero("Aliqcofinsfrete"),
        colLogico("UsaDevolucaoPorItem"), colLogico("QuebraLinhaDadosAdicionais"), colLogico("AlertaIBPT"),
        colData("DataAlertaIBPT"),
    };
    return c;
}

// Gives the PARAMECF columns. It is the only list of the four that declares Codempresa, the same
// column getParamecf filters on, so a loaded model can tell which company it belongs to.
const std::vector<TColuna>& TParamecf::colunas() const {
    // From TIPOCONCILIADOR to the end the entries are no longer grouped by kind. That tail holds
    // exactly the 22 columns named in regrasParamecf(), in the same order, which makes the two
    // lists easy to compare side by side. The columns with a declared default, Utilizapafecf,
    // RecuperaDadosCupons and InformaCreditoDisponivel, all lie in this tail. Keep both lists in
    // step when adding a column there.
    static const std::vector<TColuna> c = {
        colTexto("Codempresa"), colTexto("Validarest"), colTexto("Alterarcliente"), colTexto("Imporcfechado"),
        colTexto("Libcliebloqueado"), colTexto("Descontoitem"), colTexto("Descontofinal"),
        colTexto("Solicitavendedor"), colTexto("Impdadoscliente"), colTexto("Imprelgerz"), colTexto("Impmsgdocaux"),
        colTexto("Cdoperecf"), colTexto("Encerramentorapido"), colTexto("Focoquant"), colTexto("Gerarcxapre"),
        colTexto("Mensagemfixa"), colTexto("Cdoperimp"), colTexto("Impdocauxvenda"), colTexto("Usaricmspedido"),
        colTexto("Prioridadeestoqueecf"), colTexto("Rateiafrete"), colTexto("Pathcupomemit"),
        colTexto("Dadoscupomvinculado"), colTexto("Atualizaest"), colTexto("Histclibdserv"),
        colTexto("Mostrabotoesimportacao"), colTexto("Agruparvendas"), colTexto("Tpdocrecpad"),
        colTexto("Usagerencdial"), colTexto("Usagerencdisc"), colTexto("Alterarprazo"), colTexto("Codservicofrete"),
        colTexto("Dadosclienteconfigmanual"), colTexto("Grupocombustivel"), colTexto("Usaposto"),
        colTexto("Cdoperliqecf"), colTexto("Vendasubsidio"), colTexto("Usarnomeadmnaformapagto"),
        colTexto("Alterardescacre"), colTexto("Importapedido"), colTexto("Importaorcamento"), colTexto("Ipcdl"),
        colTexto("Opercdl"), colTexto("Senhacdl"), colTexto("Acessocdl"), colTexto("Usaconscdl"),
        colTexto("Reimportapedido"), colTexto("Imprimereferencia"), colTexto("Gravacliente"),
        colTexto("Vendedoroperador"), colTexto("Calculajurosmedio"), colTexto("Contacxaliq"),
        colTexto("Permitetrococheque"), colTexto("Contacxatrococheque"), colTexto("Solicitavendedor2"),
        colTexto("Sincronizarvenda"), colTexto("Importasomentepedidofaturado"), colTexto("Contacxaprazo"),
        colTexto("Usasistemaweb"), colTexto("Telefonecontato"), colTexto("Exigeaberturadia"),
        colTexto("Solicitaconfirmacaopesagem"), colTexto("Clientechequedevolvido"), colTexto("Gerartrococredito"),
        colTexto("Relgerenporitens"), colTexto("Importapedvlrliquido"), colTexto("Gerareceberfarmaciapop"),
        colTexto("Controladoacoesentidades"), colTexto("Creditotrococheque"), colTexto("Tipooperpedoriginal"),
        colTexto("Importacomanda"), colTexto("Importaosportoseguro"), colTexto("Usuarioproxyws"),
        colTexto("Senhaproxyws"), colTexto("Usuarioproxywsjava"), colTexto("Senhaproxywsjava"),
        colTexto("Utilizasistemajava"), colTexto("Utilizadavjava"), colTexto("Usanotalegal"),
        colTexto("Usaconcessaocreditos"), colTexto("Usaparaibalegal"), colTexto("Importapedidows"),
        colTexto("Usuarioproxywspedido"), colTexto("Senhaproxywspedido"), colTexto("Mensagemfixa2"),
        colTexto("Mensagemfixa3"), colTexto("Orcvendaassistida"), colTexto("Utilizaprecoformapgto"),
        colTexto("Prioridademensagemfixa"), colTexto("Vendersomentecodbarra"), colTexto("Impnummaqcupom"),
        colTexto("Contacxsan"), colTexto("Contacxsup"), colTexto("Tpdocdinheiro"), colTexto("Tpdoccartao"),
        colTexto("Tpdocreceber"), colTexto("Tpdocconvenio"), colTexto("Tpdoccheque"), colTexto("Tpdocpredatado"),
        colTexto("Tpdocticket"), colTexto("Tpdoccartafrete"), colTexto("Tpdocctf"), colTexto("Saquetef"),
        colTexto("Exigeimportacaodav"), colTexto("Usacartaonovartis"), colTexto("Convenionovartis"),
        colTexto("Usacat52"), colTexto("Impautdocauxvenda"), colTexto("Impautrelgerencial"),
        colTexto("Importaservicoparacupom"), colTexto("Codoperimportanfentrada"), colTexto("Usaprevenda"),
        colTexto("Utilizadavos"), colTexto("Imprimegradecupom"), colTexto("Importapedido51"),
        colTexto("Imagematualizada"), colTexto("Bloqvendavlrmax"), colTexto("Usacupommania"),
        colTexto("Validaestgrade"), colTexto("Usaminaslegal"), colTexto("Acrescimoitem"),
        colTexto("Controlarturno"), colTexto("Usadevolucao"), colTexto("Calctributoaprox"),
        colTexto("Fontetributoaprox"), colTexto("Importaestoquews"), colTexto("Usaconciliacaocartao"),
        colTexto("Validasaldoliquidacoes"), colTexto("Usaplataformafiscal"), colInteiro("Tipogercupomemit"),
        colInteiro("Condimpcupomvinculado"), colInteiro("Viascupomvinculado"), colInteiro("Numeroviasrecibo"),
        colInteiro("Portacdl"), colInteiro("Timeoutcdl"), colInteiro("Carencia"), colInteiro("Tiporelgerencial"),
        colInteiro("Intervalosincjava"), colInteiro("Timerbuscaimpaut"), colInteiro("Pesqclientepor"),
        colNumero("Percdescontomaximo"), colNumero("Quantmaximp"), colNumero("Numitenssalaespera"),
        colNumero("Vlrmaxcx"), colData("Version_imposto_java"), colInteiro("TIPOCONCILIADOR"),
        colTexto("Numcredenciamento"), colInteiro("Tipoambrz"), colInteiro("DescontoISSQN"),
        colTexto("UsaNotaFiscalGoiana"), colInteiro("UsaFechamentoCaixaporEcf"), colTexto("Utilizapafecf",
        QStringLiteral("N")), colInteiro("MemoriaFiscalEmArquivo"), colInteiro("IncluiItensImportacaoPedidos"),
        colLogico("RecuperaDadosCupons", true), colTexto("FormaPagtoLiquidacao"),
        colLogico("UsaFundoCaixaOperador"), colLogico("DESCONSIDERARECEBERLIQUIDADO"),
        colInteiro("InformaCreditoDisponivel", 1), colLogico("UsaIdentificadorCheckout"),
        colInteiro("SolicitaEmailCliente"), colInteiro("LinhasEntreComprovantesTEF"),
        colInteiro("IMPRESSAOECONOMICATEF"), colInteiro("TROCANSUCTFAUTTAR"), colLogico("SINCNFCECONTINGENCIAJAVA"),
        colTexto("Mensagem"), colTexto("LinkMensagem"),
    };
    return c;
}

// ---- Readers --------------------------------------------------------------------

namespace {

// Rules handed to LePrimeiraLinha by buscaParacad. The first name in a rule is the model's column,
// spelled as in TParacad::colunas(); the second, when given, is the name the value has in the
// query result. Columns without a rule are simply not listed. Being in the unnamed namespace, the
// function is visible to this file only.
const std::vector<TRegraColuna>& regrasParacad() {
    // The first rule ties Acessacadusuariosomenteservidor to ACESSAUSUARIOSERVIDOR, an alias that
    // exists only because buscaParacad writes it in its SELECT. The two texts must change
    // together, or the rule would name a column the query does not return.
    // BloqueiaAlteracaoCNPJCPFCliente is different: its short name BLOQALTCNPJCPFCLIENTE has no
    // alias in the query, so it has to come from the table itself through PARACAD.*.
    static const std::vector<TRegraColuna> r = {
        {"Acessacadusuariosomenteservidor", "ACESSAUSUARIOSERVIDOR", false},
        {"ClienteUtilizaEnderecoUnico"}, {"ICMSPFForaUFProdSTEnt"}, {"ExibePrecoCustoUltimasEntradas"},
        {"AuditoriaCancelamento"}, {"BloqueiaAlteracaoCNPJCPFCliente", "BLOQALTCNPJCPFCLIENTE"},
        {"UsaIntegracaoComCatalogoDigital"}, {"BuscaCEPBrasilApi"}, {"BloqLoginDataSupServ"},
        {"AtualizaMVGeralInventa"},
    };
    return r;
}

// Rules for the PARAFAT read. Callers keep using the model's name even where the table's differs:
// the value in UTILIZAR_DESC_ATC_NFE is asked for as UtilizarDescAtcNFe. The four columns declared
// with a default of 1 all have a rule here.
const std::vector<TRegraColuna>& regrasParafat() {
    // A nullptr in the second place gives no other result name; it is there only so that the two
    // flags after it can be written, since aggregate values are given in order.
    // Usarmvacadprodreducaobase and Ctacxapadrao are the only rules here that set those flags.
    // AnpGeraOrigCombCodArq reads from a name with an extra COL in it, ANPGERAORIGCOMBCOLCODARQ,
    // so the pair cannot be worked out from the model's name.
    static const std::vector<TRegraColuna> r = {
        {"Usarmvacadprodreducaobase", nullptr, true, false}, {"Ctacxapadrao", nullptr, true, false},
        {"UsaNfeLote"}, {"ConsideraQtdReservadaInv"}, {"IncluiFatorConversaoUm"}, {"Exibe_ref_fabric"},
        {"Tipo_Comissao_Escalonada"}, {"MudarChat"}, {"LinkChatKestro1"}, {"LinkChatKestro2"}, {"CodOperPadrao"},
        {"ValidaSTSaidaGravacaoProduto"}, {"OrdemExibicaoGrade"}, {"AnpGeraOrigCombCodArq", "ANPGERAORIGCOMBCOLCODARQ"},
        {"UtilizarDescAtcOrcamento", "UTILIZAR_DESC_ATC_ORCAMENTO"}, {"UtilizarDescAtcPrevenda", "UTILIZAR_DESC_ATC_PREVENDA"},
        {"UtilizarDescAtcNFe", "UTILIZAR_DESC_ATC_NFE"}, {"UtilizarDescAtcNFCe", "UTILIZAR_DESC_ATC_NFCE"},
    };
    return r;
}

// Rules for the PARAMECF read. None gives a second name or a flag, so being listed is all that
// sets these columns apart from the rest of the model, and each is found under its own name.
const std::vector<TRegraColuna>& regrasParamecf() {
    // Built on the first call, like the column lists, so it does not depend on the order in which
    // static objects of different source files are initialised. A global vector would carry that
    // dependence.
    static const std::vector<TRegraColuna> r = {
        {"TIPOCONCILIADOR"}, {"Numcredenciamento"}, {"Tipoambrz"}, {"DescontoISSQN"}, {"UsaNotaFiscalGoiana"},
        {"UsaFechamentoCaixaporEcf"}, {"Utilizapafecf"}, {"MemoriaFiscalEmArquivo"},
        {"IncluiItensImportacaoPedidos"}, {"RecuperaDadosCupons"}, {"FormaPagtoLiquidacao"},
        {"UsaFundoCaixaOperador"}, {"DESCONSIDERARECEBERLIQUIDADO"}, {"InformaCreditoDisponivel"},
        {"UsaIdentificadorCheckout"}, {"SolicitaEmailCliente"}, {"LinhasEntreComprovantesTEF"},
        {"IMPRESSAOECONOMICATEF"}, {"TROCANSUCTFAUTTAR"}, {"SINCNFCECONTINGENCIAJAVA"}, {"Mensagem"},
        {"LinkMensagem"},
    };
    return r;
}

}  // namespace

// Reads PARACAD into a new model owned by the caller. The query has neither WHERE nor ORDER BY, so
// if the table held several rows, the database would decide which one comes first.
std::unique_ptr<TParacad> TParacadDao::buscaParacad() {
    // The column ACESSACADUSUARIOSOMENTESERVIDOR is fetched twice, once through PARACAD.* and once
    // under the alias ACESSAUSUARIOSERVIDOR that the first rule of regrasParacad() looks for. The
    // SQL is passed as two pieces with no space at the join, so they must stay separate elements;
    // gluing them into one string without adding a space would run the alias into FROM. The empty
    // braces are the parameters, as the query has no placeholder.
    return LePrimeiraLinha<TParacad>(
        m_conexao,
        {QStringLiteral("SELECT PARACAD.*, PARACAD.ACESSACADUSUARIOSOMENTESERVIDOR AS ACESSAUSUARIOSERVIDOR"),
         QStringLiteral("FROM PARACAD")},
        {}, regrasParacad());
}

// Fetches just the base year, without building a whole TParacad with its long column list. It runs
// its own query, so neither the model's defaults nor regrasParacad() play a part in the result.
int TParacadDao::buscaAnobase() {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT ANOBASE FROM PARACAD");
    q.Open();
    // The empty check has to come first, since without a row there is no field value to read. An
    // empty table gives 0, the same result as a stored 0, so a caller cannot tell the two apart
    // and should treat 0 as no usable year.
    return q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("ANOBASE")).toInt();
}

// Reads PARAFAT into a new model owned by the caller, with no company filter. Because the query
// selects every column, a new entry in TParafat::colunas() needs no change to the SQL, only a rule
// if the table uses another name for it.
std::unique_ptr<TParafat> TParafatDao::buscaParafat() {
    return LePrimeiraLinha<TParafat>(m_conexao, {QStringLiteral("Select * From Parafat ")}, {}, regrasParafat());
}

// Prepares the generic search for PARANF. buscaParanf hands over only a condition and its
// parameters, so the table, the entity class and the connection have to be in place from
// construction.
TParanfDao::TParanfDao(const QSqlDatabase& conexao) {
    // The class registered here has to be the same one buscaParanf names as its template argument.
    // Change both together if the entity type ever changes.
    ClasseEntidade = classe<TParanf>();
    Tabela = QStringLiteral("PARANF");
    // Copying a QSqlDatabase does not open a second connection: in Qt the copy refers to the same
    // one, so queries made here share its transaction with the caller.
    Conexao = conexao;
}

// Searches PARANF with a condition chosen by the caller, unlike the other readers, whose SQL is
// fixed. The condition is SQL text, so variable values belong in parametros and not inside that
// text. Ownership of the result passes to the caller.
std::unique_ptr<TParanf> TParanfDao::buscaParanf(const QString& condicao, const QVariantMap& parametros) {
    return buscaRegistroComo<TParanf>(condicao, parametros);
}

// Reads the PARAMECF row of one company, the only reader here that takes a company code. The code
// is used as received: it is not trimmed or tested for blank, so it must already have the form
// stored in CODEMPRESA.
std::unique_ptr<TParamecf> TParamecfDao::getParamecf(const QString& codEmpresa) {
    // The placeholder is written with a colon in the SQL and its key without one, and the names
    // must otherwise match. With codEmpresa "01" the value bound to :CODEMPRESA is 01, so the
    // query selects rows whose CODEMPRESA is 01. Since the code travels as a parameter, a quote
    // inside it stays part of the value and cannot alter the statement.
    return LePrimeiraLinha<TParamecf>(m_conexao, {QStringLiteral("SELECT * FROM PARAMECF WHERE CODEMPRESA = :CODEMPRESA")},
                                      {{QStringLiteral("CODEMPRESA"), codEmpresa}}, regrasParamecf());
}
