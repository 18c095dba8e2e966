/*
 * Loads a company's PARAMDAV row together with the rows of its satellite tables and hangs them on
 * one TParamdav object. The column tables at the top declare what each model holds, and the
 * readers below fill the models from the database. TParamdavDao::buscaParamdav is the entry point:
 * it reads the main row and, if there is one, lets CarregaListas run the other readers on the same
 * connection. A reader that finds no row gives null, never an empty object or list, so users of
 * these parts must test them first.
 */
#include "data/paramdav.h"

#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

// ---- Columns ------------------------------------------------------------------

namespace {

// Builds a table in which each column is text with an empty default. TColuna keeps only the
// pointer to the name, so pass string literals or other text that lives as long as the table.
template <class... C>
std::vector<TColuna> textos(C... nomes) { return {colTexto(nomes)...}; }

// The lambda runs at once, so the vector can be const and still get an integer column after the
// text ones. CarteiraDigital is a number tested against 1, while the other payment forms are texts
// tested against "S" in setFormapagtodav.
const std::vector<TColuna> kFormapagtodav = [] {
    auto c = textos("Codempresa", "Dinheiro", "Cheque", "Receber", "Convenio", "Ticket", "Cartao", "Financeira",
                    "Creditos", "Depositos");
    c.push_back(colInteiro("CarteiraDigital"));
    return c;
}();
const std::vector<TColuna> kFormapgtoavistanodav = textos("Codempresa", "Dinheiro", "Cheque", "Receber", "Convenio",
                                                          "Ticket", "Cartao", "Depositos", "Financeira", "Creditos");
// buscaModelos names exactly these two columns in its SELECT, so a column added here must be added
// there as well.
const std::vector<TColuna> kModelorelatoriodav = textos("Codempresa", "Nomemodelorelatorio");
const std::vector<TColuna> kTipodoctocontasreceberdav = textos("Codempresa", "TipoDocpgreceber", "TipoDocpgconvenio",
                                                               "TipoDocpgcartao", "TipoDocpgfinanceira");
// ExisteUsuario reads both columns by name. A name that does not match gives an empty text instead
// of an error, so a rename here must be carried over there.
const std::vector<TColuna> kUsuarioalteraprecodav = textos("Codempresa", "Usuario");
const std::vector<TColuna> kOrdempesquisaproduto = {colTexto("Codempresa"), colInteiro("Codpesq"), colInteiro("Ordempesq"),
                                                    colTexto("Campopesquisa"), colTexto("Nomeordempesquisa")};
// Modelobalancadav is a Boolean, so the row reader makes it true only when the column holds 1.
const std::vector<TColuna> kParambalancadav = {
    colTexto("Codempresa"), colTexto("Idenbalancacodbarra"), colInteiro("Digsrefcodbarra"), colTexto("Tipocodbarra"),
    colInteiro("Digsvalorcodbarra"), colInteiro("Decimaiscodbarra"), colInteiro("Digsprbalanca"),
    colInteiro("Tamcodenvio"), colTexto("Tipobalanca"), colTexto("Portabalanca"), colLogico("Modelobalancadav")};
// There is no company code among these columns: CarregaListas reads this table without a company
// filter.
const std::vector<TColuna> kPararentabilidade = {
    colNumero("Custooperacional"), colNumero("Custosvenda"), colNumero("Custosfinanceiros"),
    colTexto("Ativarentabilidade"), colNumero("Percrentdesejado"), colInteiro("Tipocusto"),
    colTexto("Excluirclientes"), colTexto("Excluirvendedores"), colInteiro("Tipocomissao")};
// BitsParada is the one colNumero here, so a value such as 1.5 is kept; as an integer column it
// would lose its fraction.
const std::vector<TColuna> kConfigBalanca = {
    colTexto("CodEmpresa"), colTexto("Porta"), colInteiro("Marca"), colInteiro("Paridade"), colInteiro("ControleFluxo"),
    colInteiro("BitsDeDados"), colInteiro("BitsPorSegundo"), colNumero("BitsParada"), colInteiro("PosicaoInicial"),
    colInteiro("QuantidadeDigitos"), colInteiro("QuantidadeDecimais"), colLogico("SolicitarConfirmacaoPesagem")};

}  // namespace

// Each of these constructors hands its class's column table to the base. The tables are constants
// of this file and last until the program ends, as colunas() requires. A global model object in
// another source file could be built before them, so create these models only once the program is
// running.
TFormapagtodav::TFormapagtodav() : TModeloDeclarado(kFormapagtodav) {}
TFormapgtoavistanodav::TFormapgtoavistanodav() : TModeloDeclarado(kFormapgtoavistanodav) {}
TModelorelatoriodav::TModelorelatoriodav() : TModeloDeclarado(kModelorelatoriodav) {}
TTipodoctocontasreceberdav::TTipodoctocontasreceberdav() : TModeloDeclarado(kTipodoctocontasreceberdav) {}
TUsuarioalteraprecodav::TUsuarioalteraprecodav() : TModeloDeclarado(kUsuarioalteraprecodav) {}
TOrdempesquisaproduto::TOrdempesquisaproduto() : TModeloDeclarado(kOrdempesquisaproduto) {}
TParambalancadav::TParambalancadav() : TModeloDeclarado(kParambalancadav) {}
TPararentabilidade::TPararentabilidade() : TModeloDeclarado(kPararentabilidade) {}
TConfigBalanca::TConfigBalanca() : TModeloDeclarado(kConfigBalanca) {}

// The call belongs in this constructor's body: by now the virtual colunas() reaches the list
// below, while a call from TModelo's constructor would reach the empty base list. It gives each
// column an entry in m_valores, so a fresh object already holds its defaults.
TParamdav::TParamdav() { aplicaPadroes(); }

// The list is built on the first call and then shared by all TParamdav objects, so the reference
// returned, and the pointers coluna() takes from it, stay valid. No entry sets a default of its
// own: texts start empty, numbers at 0, Booleans at false and dates unset. Lookups go by name, so
// the order matters only to nomesPropriedades. A wrong type here changes how definePropriedade
// converts the value, and a repeated name would leave the second entry unreachable.
const std::vector<TColuna>& TParamdav::colunas() const {
    static const std::vector<TColuna> c = {
        colTexto("Codempresa"), colTexto("Tpodav"), colTexto("Tpoprevenda"), colTexto("Usavendedor2"),
        colTexto("VendedorPorEmpresa"), colTexto("Pedirsegnumdavprevenda"), colTexto("Mascaraquant"),
        colTexto("Mascaravalor"), colTexto("Truncarvaloresitens"), colTexto("Validamultiplo"),
        colTexto("Verificaatrasotodasfiliais"), colTexto("Permitealterartpodocliente"),
        colTexto("Bloqueardescontoporitem"), colTexto("Bloquearacrescimoporitem"),
        colTexto("Desconsiderarfretetotaldocto"), colTexto("Imagemimpressanodav"), colTexto("ExibirAgregados"),
        colTexto("ImportaItensVariasFiliais"), colTexto("SolicitaLiberacaoRemota"),
        colTexto("PermitirVendaCliBloqueado"), colTexto("LiberandoReservas"), colTexto("UtilizaConferenciaCega"),
        colTexto("UtilizaControledeEntregasDAV"), colTexto("Layout"), colTexto("ImgLogoClienteDav"),
        colTexto("ContaCaixaDinheiro"), colTexto("ContaCaixaChequeAVista"), colTexto("ContaCaixaChequeAPrazo"),
        colTexto("ContaCaixaReceber"), colTexto("ContaCaixaFinanceira"), colTexto("ContaCaixaTroco"),
        colTexto("LayoutOrcamento"), colTexto("TpoImpostosPrevenda_DentroUF"),
        colTexto("TpoImpostosPrevenda_ForaUF"), colTexto("DestacaProdSemEstoque"), colTexto("Codoper_Lancamento"),
        colTexto("Codoper_Autorizacao_Saida"), colTexto("Bandeja_Saida_Pedido"), colTexto("ImpressaoDocAutorizado"),
        colInteiro("Efetuarreserva"), colInteiro("Exibecomissaovendedor"), colInteiro("Limitedecredito"),
        colInteiro("Clienteemdebito"), colInteiro("Validadedavprevenda"), colInteiro("Acaodoctoexpirado"),
        colInteiro("Diasparaliberarreserva"), colInteiro("Precopadraoavista"), colInteiro("Alteraprecosdeprodutos"),
        colInteiro("Vendaabaixoprecocusto"), colInteiro("Vendaabaixoprecopromocional"),
        colInteiro("Vendaabaixoprecoavista"), colInteiro("Formaspagamentoativadas"),
        colInteiro("Tpodoctocontasreceber"), colInteiro("RelatorioPadrao"),
        colInteiro("Vendaacimadescontopermitido"), colInteiro("UtilizaProposta"), colInteiro("UsaProfissional"),
        colInteiro("UsaTipoVenda"), colInteiro("UsaExpedicaoComplemento"), colInteiro("PermiteAjusteQuantLote"),
        colInteiro("ExibeTelaDeMedida"), colInteiro("MostraProdutoBloqueado"),
        colInteiro("MostraProdutoDesativado"), colInteiro("ExibirMensagemNumDoc"),
        colInteiro("GadgetDeInformacoes"), colInteiro("VendedorInicio"), colInteiro("ClienteComVendedorVinculado"),
        colInteiro("ConsultaOutrosPedidos"), colInteiro("ConsultaStatusPedidos"), colInteiro("UsuarioVendedor"),
        colInteiro("ValidarEstoque"), colInteiro("ExibeObsCliente"), colInteiro("GeraTrocoCredito"),
        colInteiro("IncluirItemAutomatico"), colInteiro("PermiteExcluirItensComLeitor"),
        colInteiro("DinheiroGerarTrocoCredito"), colInteiro("ChequeGerarTrocoCredito"),
        colInteiro("ConvenioGerarTrocoCredito"), colInteiro("CartaoGerarTrocoCredito"),
        colInteiro("IntegraCaixaCheque"), colInteiro("UsuarioEscolheRelatorio"),
        colInteiro("NaoAlteraFormaPagOrcImportado"), colInteiro("ImpPromissoria"), colInteiro("ImpCarne"),
        colInteiro("PedeSenhaReimpressao"), colInteiro("AvisaEstoqueMinimo"), colInteiro("PromissoriaVlrTotal"),
        colInteiro("DiasSegurancaBloqCheque"), colInteiro("CarenciaDebito"), colInteiro("VenderSomenteCodBarra"),
        colInteiro("UsaPrioridadeEntrega"), colInteiro("DataEntregaPadrao"),
        colInteiro("SempreMostrarPedidosNaEntrega"), colInteiro("ValidaVdaAVistaFinalDAV"),
        colInteiro("EstoqueTodasFiliais"), colInteiro("ValidaQtdePerdida"),
        colInteiro("SolicitarSenhaAlterarPedido"), colInteiro("SolicitarSenhaIncluirPedido"),
        colInteiro("MostraUltimoPreco"), colInteiro("BloqueiaItensSemCusto"), colInteiro("PedeSenhaSaidaDAV"),
        colInteiro("TipoSenhaAoCancelar"), colInteiro("ImportaEntregaOrc"), colInteiro("ObrigarCliente"),
        colInteiro("ObrigarTipoVenda"), colInteiro("ObrigarProfissional"), colInteiro("ObrigarVendedor2"),
        colInteiro("ConfCegaNaoFaturados"), colInteiro("ValidaDescontoPorItem"),
        colInteiro("InformarDestinoPedido"), colInteiro("AlterarPedidoOutroVendedorPDA"),
        colInteiro("UtilizaBotaoPesqBuscaCompleta"), colInteiro("NaoUtilizaOrdenacaoPorLocal"),
        colInteiro("UtilizaAmbientes"), colInteiro("MostraTelaAmbienteAutomatica"),
        colInteiro("AvisaProdutoRepetido"), colInteiro("EnvioEmail"), colInteiro("VisualizaPDVOrcamentoPreVenda"),
        colInteiro("AlteraPedidoSemMudarVendedor"), colInteiro("TimeOutEmail"), colInteiro("TipoDeDescontoPadrao"),
        colInteiro("MostraPrecoEspecialComoDesconto"), colInteiro("AcaoAoValidarEstoque"),
        colInteiro("ValidaLimitesSomenteAoFaturar"), colInteiro("UsaCalculoImpostosNaPrevenda"),
        colInteiro("ConsiderarPrecoVistaTipoVenda"), colInteiro("Destacaitensnareimpressao"),
        colInteiro("BloqueiaTelaLimiteCredito"), colInteiro("TipoSenha"), colInteiro("PesquisaIniciadoPor"),
        colInteiro("PermiteReimportarOrcamento"), colInteiro("VenderSomenteLeitor"),
        colInteiro("DescAcresIncidemNoFrete"), colInteiro("MostrarTelaDeEntregasAoFaturar"),
        colInteiro("AcaoAoExcluirPreVenda"), colInteiro("AcaoEstornoPagDigital"),
        colInteiro("ImprimeComprovanteCartDigital"), colInteiro("NumeroViasCartDigital"),
        colInteiro("VisualizaPrecoPesqProd"), colInteiro("LiberandoDoctosExpirados"),
        colInteiro("TipoVerificacaoTransportadora"), colInteiro("ControlaAutorizacaoSaida"),
        colInteiro("Permitir_Pedido_Saida"), colInteiro("Reimprime_Autorizacao_Saida"),
        colInteiro("Controla_Alteracao_Saida"), colInteiro("Autoriza_Saida_Outras_Filiais"),
        colInteiro("Utiliza_Impressora_Bandeja"), colInteiro("Qtde_Itens_Saida_Pedido"),
        colInteiro("Form_Pre_Impresso_Saida"), colInteiro("ConfirmaAlteraTipoVenda"),
        colInteiro("ConsideraFobRentabilidade"), colInteiro("ImprimeDuplicata"), colInteiro("HabilitaPopUp"),
        colInteiro("ControlaVendedorVenda"), colInteiro("UsaCreditoCliente"), colInteiro("ValidarEstoquePorGrupo"),
        colInteiro("PermiteAlterarDataPedido"), colInteiro("PermiteAlterarTipoOper"),
        colNumero("Percmaxdescontonodocto"), colNumero("ValorMinimoParcela"), colData("DataUltimaLibReservaAutom"),
        colData("DataSincVersao"), colData("DataUltimaLibDoctosExpirados"), colLogico("AlterarPedidoOutroVendedor"),
        colLogico("Vendarapida"), colLogico("Clientepadrao"), colInteiro("ImportaOrcPrecoAtual"),
        colInteiro("Precoitemnotafiscalimportada"), colInteiro("Precoitemprevendaimportada"),
        colInteiro("Precoitemcupomimportado"), colInteiro("IdentificacaoClientes"),
        colInteiro("ValidarExclusaoItem"), colInteiro("OrdemImpressao"), colInteiro("ImportarValoresItens"),
    };
    return c;
}

// Takes ownership of the model and works out m_formasConfiguradas from it: true when at least one
// payment form is on. With CarteiraDigital at 0 and all texts "N" except Cartao at "S", the result
// is true; with all of them "N" it is false. A null argument replaces the stored model but leaves
// the flag as it was.
void TParamdav::setFormapagtodav(std::unique_ptr<TFormapagtodav> v) {
    if (v) {
        // Where the table lacks the CarteiraDigital column, the property stays at its default of 0
        // and does not count as on.
        bool algum = v->inteiro(QStringLiteral("CarteiraDigital")) == 1;
        // These names must match the text columns of kFormapagtodav. A misspelt one would read as
        // empty text and silently never count. The comparison is exact, so "s" or "S" followed by
        // a blank is not taken as on.
        for (const char* forma : {"Dinheiro", "Cheque", "Receber", "Convenio", "Ticket", "Cartao", "Financeira",
                                  "Creditos", "Depositos"})
            algum = algum || v->texto(QLatin1String(forma)) == QLatin1String("S");
        m_formasConfiguradas = algum;
    }
    // This has to come last: after the move v is empty, and the reads above would have nothing to
    // read.
    m_formapagtodav = std::move(v);
}

// Both sides are trimmed, so blanks that pad a stored code or a caller's text do not matter: a row
// with "01 " and "CAIXA1  " matches "01" and "CAIXA1". Case does matter, so "caixa1" is not found.
// An empty list gives false.
bool TColUsuarioalteraprecodav::ExisteUsuario(const QString& codEmpresa, const QString& usuario) const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->texto(QStringLiteral("Codempresa")).trimmed() == codEmpresa.trimmed() &&
            item(i)->texto(QStringLiteral("Usuario")).trimmed() == usuario.trimmed())
            return true;
    return false;
}

// ---- Readers --------------------------------------------------------------------

namespace {

// Reads the company's row from a table whose key column is CODEMPRESA, or gives null. The
// statement has no ORDER BY, so it suits tables with one row per company; with several, the
// database decides which comes first. A column declared in the model but absent from the table
// raises Erro unless a rule names it.
template <class T>
std::unique_ptr<T> primeira(const QSqlDatabase& conexao, const QString& tabela, const QString& codEmpresa,
                            const std::vector<TRegraColuna>& regras = {}) {
    // A table name cannot be bound as a parameter, so it is joined into the text and must be a
    // constant of the calling code. The company code is bound.
    return LePrimeiraLinha<T>(conexao, {QStringLiteral("SELECT * FROM ") + tabela, QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA")},
                              {{QStringLiteral("CODEMPRESA"), codEmpresa}}, regras);
}

// Moves the rows one by one, in the order read, into a new collection that then owns them. Lista
// must offer adiciona() for a unique_ptr to the row type.
template <class Lista, class T>
std::unique_ptr<Lista> lista(std::vector<std::unique_ptr<T>> linhas) {
    // No rows gives null rather than an empty collection, so callers can tell by the pointer
    // alone.
    if (linhas.empty()) return nullptr;
    auto l = std::make_unique<Lista>();
    for (auto& x : linhas) l->adiciona(std::move(x));
    return l;
}

}  // namespace

std::unique_ptr<TFormapagtodav> TFormapagtodavDaoImpl::buscaFormapagtodav(const QString& codEmpresa) {
    // CarteiraDigital is the one column the table may lack. Without this rule such a database
    // would raise Erro and the whole parameter load would fail.
    static const std::vector<TRegraColuna> regras = {{"CarteiraDigital"}};
    return primeira<TFormapagtodav>(conexao, QStringLiteral("FORMAPAGTODAV"), codEmpresa, regras);
}

std::unique_ptr<TFormapgtoavistanodav> TFormapgtoavistanodavDao::buscaFormapgtoavistanodav(const QString& codEmpresa) {
    // No rules are passed, so each column of kFormapgtoavistanodav must exist in the table.
    return primeira<TFormapgtoavistanodav>(conexao, QStringLiteral("FORMAPGTOAVISTANODAV"), codEmpresa);
}

std::unique_ptr<TColModelorelatoriodav> TModelorelatoriodavDaoImpl::buscaModelos(const QString& codEmpresa) {
    return lista<TColModelorelatoriodav>(LeLinhas<TModelorelatoriodav>(
        conexao,
        {QStringLiteral("SELECT CODEMPRESA, NOMEMODELORELATORIO FROM MODELORELATORIODAV"),
         QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA")},
        {{QStringLiteral("CODEMPRESA"), codEmpresa}}));
}

std::unique_ptr<TTipodoctocontasreceberdav> TTipodoctocontasreceberdavDao::buscaTipodocto(const QString& codEmpresa) {
    return primeira<TTipodoctocontasreceberdav>(conexao, QStringLiteral("TIPODOCTOCONTASRECEBERDAV"), codEmpresa);
}

std::unique_ptr<TColUsuarioalteraprecodav> TUsuarioalteraprecodavDaoImpl::buscaUsuarios(const QString& codEmpresa) {
    return lista<TColUsuarioalteraprecodav>(LeLinhas<TUsuarioalteraprecodav>(
        conexao, {QStringLiteral("SELECT * FROM USUARIOALTERAPRECODAV"), QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA")},
        {{QStringLiteral("CODEMPRESA"), codEmpresa}}));
}

std::unique_ptr<TColOrdempesquisaproduto> TOrdempesquisaprodutoDaoImpl::buscaOrdens(const QString& codEmpresa) {
    // The database does the sorting: the collection receives the rows by ascending OrdemPesq and
    // does not sort them again.
    return lista<TColOrdempesquisaproduto>(LeLinhas<TOrdempesquisaproduto>(
        conexao,
        {QStringLiteral("SELECT * FROM ORDEMPESQUISAPRODUTO"), QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA"),
         QStringLiteral(" Order by OrdemPesq")},
        {{QStringLiteral("CODEMPRESA"), codEmpresa}}));
}

std::unique_ptr<TParambalancadav> TParambalancadavDao::buscaParambalancadav(const QString& codEmpresa) {
    return primeira<TParambalancadav>(conexao, QStringLiteral("PARAMBALANCADAV"), codEmpresa);
}

std::unique_ptr<TPararentabilidade> TPararentabilidadeDao::buscaPararentabilidade(const QString& condicao,
                                                                                 const QVariantMap& parametros) {
    // The constant "1=1" opens the WHERE, so the caller's condition must begin with its own AND:
    // "And Tipocusto = :TIPO" with {"TIPO": 2} gives "Where 1=1 And Tipocusto = :TIPO". A blank
    // condition is left out, and the result is then the table's first row.
    QStringList sql{QStringLiteral(" Select * From Pararentabilidade Where 1=1 ")};
    if (!condicao.trimmed().isEmpty()) sql << condicao;
    return LePrimeiraLinha<TPararentabilidade>(conexao, sql, parametros);
}

std::unique_ptr<TColPrazoscontraentrega> TPrazoscontraentregaDao::buscaPrazos(const QString& codEmpresa) {
    // A blank company code gives null without running a query.
    if (codEmpresa.trimmed().isEmpty()) return nullptr;
    TQueryBdeDbExpress q(conexao);
    // The rows go straight into a list of pairs of texts, without a model class or LeLinha. "Order
    // By 1,2" sorts by the first two columns of the result, and with "Select *" these follow the
    // column order of the table itself.
    q.SQL() << QStringLiteral(" Select * From Prazoscontraentrega ")
            << QStringLiteral("Where Codempresa = :CODEMPRESA ") << QStringLiteral("Order By 1,2");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    // Null for no rows, the same convention as lista().
    if (q.IsEmpty()) return nullptr;
    auto prazos = std::make_unique<TColPrazoscontraentrega>();
    for (; !q.Eof(); q.Next())
        prazos->push_back({q.FieldByName(QStringLiteral("Codempresa")).toString(), q.FieldByName(QStringLiteral("Codprazo")).toString()});
    return prazos;
}

// Sets up the inherited generic DAO: the class it creates for a row, the table it reads and the
// connection. All three must be in place before buscaRegistroComo is called.
TConfigBalancaDAO::TConfigBalancaDAO(const QSqlDatabase& conexao) {
    ClasseEntidade = classe<TConfigBalanca>();
    Tabela = QStringLiteral("CONFIGBALANCA");
    Conexao = conexao;
}

std::unique_ptr<TConfigBalanca> TConfigBalancaDAO::buscaConfigBalanca(const QString& codEmpresa) {
    if (codEmpresa.trimmed().isEmpty()) return nullptr;
    return buscaRegistroComo<TConfigBalanca>(QStringLiteral("Where Codempresa = :CODEMPRESA"),
                                             {{QStringLiteral("CODEMPRESA"), codEmpresa}});
}

// The same setup as in TConfigBalancaDAO, for the main table. The inherited Conexao set here also
// serves the readers that CarregaListas creates.
TParamdavDao::TParamdavDao(const QSqlDatabase& conexao) {
    ClasseEntidade = classe<TParamdav>();
    Tabela = QStringLiteral("PARAMDAV");
    Conexao = conexao;
}

// Null means the company has no PARAMDAV row, and in that case none of the other tables is read.
// An Erro raised while the parts are loaded passes through, so the caller never receives a
// half-loaded object.
std::unique_ptr<TParamdav> TParamdavDao::buscaParamdav(const QString& codEmpresa) {
    auto p = buscaRegistroComo<TParamdav>(QStringLiteral("CODEMPRESA = :CODEMPRESA"), {{QStringLiteral("CODEMPRESA"), codEmpresa}});
    if (p) CarregaListas(*p);
    return p;
}

// Runs one query or more per table and hands each result to its setter, which takes ownership. The
// DAO objects are temporaries that can go at once, because the models returned do not depend on
// them. A part without rows is set to null, which also replaces a part left from an earlier load.
void TParamdavDao::CarregaListas(TParamdav& paramdav) {
    // The code comes from the row just read, not from the caller's argument, so paramdav must be
    // filled before this method runs.
    const QString codigo = paramdav.Codempresa();
    // The empty condition selects the first row of the table whatever the company, so all
    // companies get the same one.
    paramdav.setPararentabilidade(TPararentabilidadeDao{Conexao}.buscaPararentabilidade(QString()));
    paramdav.setParambalancadav(TParambalancadavDao{Conexao}.buscaParambalancadav(codigo));
    // The setter also updates m_formasConfiguradas, so the flag needs no step of its own here.
    paramdav.setFormapagtodav(TFormapagtodavDaoImpl{Conexao}.buscaFormapagtodav(codigo));
    paramdav.setFormapgtoavistanodav(TFormapgtoavistanodavDao{Conexao}.buscaFormapgtoavistanodav(codigo));
    paramdav.setColModelorelatoriodav(TModelorelatoriodavDaoImpl{Conexao}.buscaModelos(codigo));
    paramdav.setColUsuarioalteraprecodav(TUsuarioalteraprecodavDaoImpl{Conexao}.buscaUsuarios(codigo));
    paramdav.setTipodoctocontasreceberdav(TTipodoctocontasreceberdavDao{Conexao}.buscaTipodocto(codigo));
    paramdav.setColOrdempesquisaproduto(TOrdempesquisaprodutoDaoImpl{Conexao}.buscaOrdens(codigo));
    // A SELECT on a table that does not exist would raise an error and stop the whole load, so the
    // table is looked for first. When it is absent the setter is not called and the part stays as
    // it was, null in a new object unless the class sets it otherwise.
    if (TFuncoesBD::ExisteTabela(Conexao, QStringLiteral("PRAZOSCONTRAENTREGA")))
        paramdav.setColPrazoscontraentrega(TPrazoscontraentregaDao{Conexao}.buscaPrazos(codigo));
    // The same test for CONFIGBALANCA, which a database may also lack.
    if (TFuncoesBD::ExisteTabela(Conexao, QStringLiteral("CONFIGBALANCA")))
        paramdav.setConfigBalanca(TConfigBalancaDAO(Conexao).buscaConfigBalanca(codigo));
}
