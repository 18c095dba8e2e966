/*
 * Loads branches together with their city and state rows. TFilialBO takes the program's connection
 * and passes it to a TFiliaisDao, whose queries go through montaFilial, which turns the current
 * row into a TFiliais and looks up its city and state on the same connection. The column list and
 * the rule tables drive that copying by name, so a name must be spelled alike in both. Having no
 * row gives a null pointer, while a failure reaches TFilialBO's callers as an Erro with a
 * Portuguese prefix.
 */
#include "data/filiais.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/querybdedbexpress.h"

// Called from this constructor because a virtual call made while the base is being built would not
// reach this class's colunas().
TFiliais::TFiliais() { aplicaPadroes(); }

const std::vector<TColuna>& TFiliais::colunas() const {
    // Built once and shared by all branches, so the returned reference stays valid. The accessors
    // in the header look values up by these names, so renaming an entry means changing its
    // accessor too.
    static const std::vector<TColuna> c = {
        colTexto("Codempresa"), colTexto("Nomeempresa"), colTexto("Cgc"), colTexto("Inscest"), colTexto("Endereco"),
        colTexto("Bairro"), colTexto("Estado"), colTexto("Cep"), colTexto("Codcidade"), colTexto("Razaosocial"),
        colTexto("Telefone"), colTexto("Mascaractb"), colData("Abertoinicio"), colData("Abertofim"),
        colData("Lancinicio"), colData("Lancfim"), colTexto("Numeroap"), colTexto("Demonstraresucxa"),
        colTexto("Seriefiliais"), colData("Abertoinifisc"), colData("Abertofimfisc"), colTexto("Email"),
        colTexto("Seriesintegra"), colTexto("Usaripi"), colTexto("Especienf"), colTexto("Seriesintegrad"),
        colTexto("Registrojunta"), colInteiro("Ordemlivroent"), colInteiro("Ordemlivrosaida"),
        colInteiro("Ordemlivroregicms"), colInteiro("Ordemdiario"), colInteiro("Ordemrazao"), colTexto("Contador"),
        colTexto("Crc"), colTexto("Inscmunicipal"), colInteiro("Ordemlivroentserv"), colTexto("Observacaonf"),
        colTexto("Dadosadicnf"), colTexto("Filialativa"), colTexto("Nire"), colTexto("Socioprincipal"),
        colTexto("Cpfprincipal"), colTexto("Nomecontadorprincipal"), colTexto("Crcprincipal"),
        colTexto("Geraarqecf"), colTexto("Caminhotxtecf"), colTexto("Numero"), colTexto("Complemento"),
        colTexto("Codcnae"), colTexto("Logofilial"), colTexto("Seriefiliaisservico"), colTexto("Cfopnotaseried"),
        colTexto("Sigla"), colInteiro("Codcaps"), colTexto("Fax"), colTexto("Cpfcontador"),
        colTexto("Cnpjcontador"), colTexto("Cepcontador"), colTexto("Enderecocontador"), colTexto("Numendcontador"),
        colTexto("Complendcontador"), colTexto("Bairrocontador"), colTexto("Fonecontador"), colTexto("Faxcontador"),
        colTexto("Emailcontador"), colTexto("Codcidadecontador"), colTexto("Cod_filial_java"),
        colInteiro("Contaredutesouraria"), colTexto("Regimetributario"), colInteiro("Formaapuracaolpresumido"),
        colData("Version"), colInteiro("Idfilialjava"), colTexto("CadEspInss_Cei"), colInteiro("GeraRetencaoISS"),
        colTexto("CST_Padrao_SN"), colTexto("CSOSN_Padrao_SN"), colInteiro("UtilizaveltraxCheckout"),
        colInteiro("CodVertical"), colInteiro("INDEXIGIBILIDADEISS"), colInteiro("INDINCENTIVOFISCAL"),
        colInteiro("TransitoJulgado"), colInteiro("OrigemProcessoC111"), colTexto("IdentificacaoProcessoC111"),
        colInteiro("Excesso_Sublimite_Rec_Bruta"), colInteiro("UtilizavaECF"),
        colInteiro("Empresa_Emissao_Fiscal_CAPS"), colTexto("Client_Id_CAPS"),
        colInteiro("Caracteristica_Tributaria", 99), colTexto("Logo_Principal"), colTexto("FraseISSDigital"),
        colTexto("SenhaISSDigital"), colTexto("Token_AutoCenter"), colInteiro("ICMSIncideSobreDIFAL"),
        colData("EnvXML_Data_Ult_Disparo"), colTexto("EnvXML_Usuario_Disparo"), colTexto("EnvXML_EmProcessamento"),
        colTexto("UsuarioSmartTEF"), colTexto("SenhaSmartTEF"), colTexto("ChaveSmartTEF"),
    };
    return c;
}

TColFiliais::~TColFiliais() {
    // Resets the branches explicitly because the standard does not fix the order in which a vector
    // destroys its elements.
    for (auto& f : m_itens) f.reset();  // first to last
}

namespace {

// Columns that older databases may lack, and the three read from columns of
// other names.
const std::vector<TRegraColuna>& regrasFiliais() {
    // In a pair, the property name comes first and the table's column second: UsuarioSmartTEF is
    // filled from USUARIO_SMART_TEF. A single name serves as both.
    static const std::vector<TRegraColuna> r = {
        {"TransitoJulgado"}, {"OrigemProcessoC111"}, {"IdentificacaoProcessoC111"}, {"CodVertical"},
        {"GeraRetencaoISS"}, {"CST_Padrao_SN"}, {"CSOSN_Padrao_SN"}, {"UtilizaveltraxCheckout"}, {"UtilizavaECF"},
        {"Excesso_Sublimite_Rec_Bruta"}, {"Empresa_Emissao_Fiscal_CAPS"}, {"Client_Id_CAPS"},
        {"Caracteristica_Tributaria"}, {"SenhaISSDigital"}, {"FraseISSDigital"}, {"ICMSIncideSobreDIFAL"},
        {"Logo_Principal"}, {"Token_AutoCenter"}, {"INDEXIGIBILIDADEISS"}, {"INDINCENTIVOFISCAL"},
        {"EnvXML_Data_Ult_Disparo"}, {"EnvXML_Usuario_Disparo"}, {"EnvXML_EmProcessamento"},
        {"UsuarioSmartTEF", "USUARIO_SMART_TEF"}, {"SenhaSmartTEF", "SENHA_SMART_TEF"},
        {"ChaveSmartTEF", "CHAVE_SMART_TEF"},
    };
    return r;
}

const std::vector<TRegraColuna>& regrasEstados() {
    static const std::vector<TRegraColuna> r = {{"UsaConvenioIcms5291"}, {"DescBaseIcmsSt"}, {"DescAbateIcms"}};
    return r;
}

const std::vector<TRegraColuna>& regrasCidades() {
    static const std::vector<TRegraColuna> r = {{"AliqIRRF"}, {"AliqIRRFProd"}};
    return r;
}

}  // namespace

std::unique_ptr<TEstados> TEstadosDao::busca(const QString& estado) {
    // The state code travels as a bound parameter, so quotes in it cannot alter the SQL.
    return LePrimeiraLinha<TEstados>(m_conexao, {QStringLiteral("SELECT * FROM ESTADOS WHERE ESTADO = :ESTADO")},
                                     {{QStringLiteral("ESTADO"), estado}}, regrasEstados());
}

std::unique_ptr<TCidades> TCidadesDao::busca(const QString& codcidade) {
    return LePrimeiraLinha<TCidades>(m_conexao, {QStringLiteral("SELECT * FROM CIDADES WHERE CODCIDADE = :CODCIDADE")},
                                     {{QStringLiteral("CODCIDADE"), codcidade}}, regrasCidades());
}

// Reads the row the query stands on without moving it, so the caller does the stepping. Each call
// runs two more queries, one for the city and one for the state: a list of 50 branches costs 1 +
// 100 = 101 queries.
std::unique_ptr<TFiliais> TFiliaisDao::montaFilial(const TQueryBdeDbExpress& consulta) {
    if (consulta.IsEmpty() || consulta.Eof()) return nullptr;
    auto f = std::make_unique<TFiliais>();
    LeLinha(*f, consulta.registro(), regrasFiliais());
    // Must follow LeLinha, since both lookups take their codes from the columns just read. A code
    // without a row stores a null pointer and the branch is still returned.
    f->setCidade(TCidadesDao(m_conexao).busca(f->Codcidade()));
    f->setUF(TEstadosDao(m_conexao).busca(f->Estado()));
    return f;
}

std::unique_ptr<TFiliais> TFiliaisDao::buscaPorCodigo(const QString& codempresa) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA ");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codempresa;
    q.Open();
    return montaFilial(q);
}

// The condition and order come without their keywords, which are added here. With condition
// "ESTADO = :UF" and an empty order, the text becomes SELECT * FROM FILIAIS WHERE ESTADO = :UF
// ORDER BY FILIAIS.CODEMPRESA. Both pieces enter the SQL as they are, so they must be program
// text, with values passed in parametros.
std::unique_ptr<TColFiliais> TFiliaisDao::lista(const QString& condicao, const QString& ordem, const QVariantMap& parametros) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT * FROM FILIAIS ");
    if (!condicao.isEmpty()) q.SQL() << QStringLiteral(" WHERE ") + condicao;
    q.SQL() << (ordem.isEmpty() ? QStringLiteral(" ORDER BY FILIAIS.CODEMPRESA ") : QStringLiteral(" ORDER BY ") + ordem);
    // Comes after the whole text is assembled, because the parameters are named inside the
    // condition.
    q.defineParametros(parametros);
    q.Open();
    // No match gives a null pointer, not an empty list, so callers must test it before calling
    // count().
    if (q.IsEmpty()) return nullptr;
    auto lista = std::make_unique<TColFiliais>();
    for (; !q.Eof(); q.Next()) lista->adiciona(montaFilial(q));
    return lista;
}

// Reads one column and skips the city and state lookups. A null CGC also comes back as an empty
// string, so the result cannot tell it from a missing branch.
QString TFiliaisDao::buscaCnpj(const QString& codempresa) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT CGC FROM FILIAIS WHERE FILIAIS.CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codempresa;
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CGC")).toString();
}

TFilialBO& TFilialBO::getInstancia() {
    // Allocated and not deleted, so no destructor runs at exit; the language makes this first
    // initialization thread-safe.
    static TFilialBO* instancia = new TFilialBO();  // lives until the process ends
    return *instancia;
}

std::unique_ptr<TFiliais> TFilialBO::buscaFilial(const QString& codempresa) {
    try {
        // getConexao() is inside the try, so a failed reopening gets the same prefix as a failed
        // query. An unknown code is not a failure and returns null.
        return TFiliaisDao(TConexao::getInstancia().getConexao()).buscaPorCodigo(codempresa);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao buscar dados da Filial \"%1\".\r").arg(codempresa) + mensagemDe(e));
    }
}

std::unique_ptr<TColFiliais> TFilialBO::listaFiliais(const QString& condicao, const QString& ordem, const QVariantMap& parametros) {
    try {
        return TFiliaisDao(TConexao::getInstancia().getConexao()).lista(condicao, ordem, parametros);
    } catch (const std::exception& e) {
        // The carriage return separates the fixed prefix from the original error's message.
        throw Erro(QStringLiteral("Falha ao buscar lista de filiais.\r") + mensagemDe(e));
    }
}
