#include "data/cadusua.h"

#include "base/erro.h"
#include "data/conexao.h"

TCadusua::TCadusua() { aplicaPadroes(); }

const std::vector<TColuna>& TCadusua::colunas() const {
    static const std::vector<TColuna> c = {
        colTexto("Usuario"), colTexto("Senha"), colTexto("Nome"), colTexto("Lotacao"), colTexto("Cargo"),
        colTexto("Re"), colTexto("Ramal"), colTexto("Departamento"), colTexto("Impressora"), colTexto("Alfa"),
        colTexto("Equipamento"), colTexto("Podemexerdata"), colTexto("Codvendedor"), colTexto("Codempresa"),
        colTexto("Codcomprador"), colTexto("Autorizaoc"), colTexto("Autorizasolic"), colTexto("Autorizadireta"),
        colTexto("Alteraprecoorc"), colNumero("Percdescmax"), colNumero("Percdescmaxcart"),
        colInteiro("Prazomediomax"), colTexto("Gerente"), colTexto("Tipospedidocancela"),
        colTexto("Codopercautorizados"), colTexto("Usuariosdescliq"), colTexto("Liberatroca"),
        colTexto("Autorizalimcli"), colNumero("Percmaxdescliq"), colTexto("Podebaixarcheque"),
        colTexto("Podeestornarcheque"), colTexto("Podealterarnumerodovoid"), colInteiro("Tempoocioso"),
        colTexto("Precosaalterar"), colTexto("Codperfilce"), colTexto("Tpvendaautorizados"), colTexto("Ativo"),
        colTexto("Acessasomatoria"), colTexto("Alteraprecolaudoassis"), colTexto("Alteradescprodorc"),
        colTexto("Digital1"), colTexto("Digital2"), colTexto("Digital3"), colTexto("Imprimevendaaprazo"),
        colTexto("Tpvendaautorizadosorc"), colInteiro("Aprovaconferenciaoc"), colTexto("Naoalteraouexclui"),
        colTexto("Exibetelaboasvindas"), colTexto("Ordenamenu"), colData("Version"),
        colInteiro("HabilitaPrecodeCustoOrdProd"), colInteiro("CancelaFaturamentoAposPrazo"),
        colInteiro("IdUsuarioJava"), colInteiro("PermissaoListaClientes"), colInteiro("CodigoAleatorio"),
        colInteiro("NivelPermissaoPesquisa"), colNumero("PercMaxDescCheckout"), colLogico("ExcluirItemDAV"),
        colLogico("FaturarDAV"), colLogico("GravarDAV"), colLogico("PesqClienteCPFCNPJ"),
        colInteiro("AlteraPrecoCustoVendaManual"), colLogico("AlteraTPOImpostosPrevenda"),
        colLogico("BaixaNegativacaoCliente"), colLogico("Consultaclienteporcpfcnpj"),
        colInteiro("Liberanfdevolucaocomdiferenca"), colLogico("PermissaoAbaPreco"),
        colInteiro("ImprimeRelOutrasFiliais", 1), colTexto("TpvendaAutCheckout"), colTexto("TpLancBancario"),
        colLogico("EstornaPagtoDigital"), colInteiro("Baixa_Credito_Fornecedor"),
        colInteiro("Estorna_Credito_Fornecedor"), colInteiro("AlteraTipoDocReceberPrevenda"),
        colLogico("InformaTaxaJurosPrevenda", true), colLogico("AcessarRentabilidadePrevenda"),
        colLogico("ConsultaPedidosFaturados", true), colLogico("ConsultaPedidosNaoFaturados", true),
        colInteiro("Alerta_Devolucao_Entrega"), colLogico("ExibeStatusBackupNow"), colLogico("AgendaEnvioXML"),
        colLogico("DisparaEnvioXML"), colInteiro("AlteraOperacaoPreVenda"),
    };
    return c;
}

TNivelAcesso TColNivelAcesso::busca(const QString& nome) const {
    for (const TNivelAcesso& n : m_itens)
        if (n.Nome.compare(nome, Qt::CaseInsensitive) == 0) return n;
    return TNivelAcesso{nome, 0};
}

void TColNivelAcesso::remove(const TNivelAcesso& nivel) {
    for (auto it = m_itens.begin(); it != m_itens.end(); ++it)
        if (it->Nome.compare(nivel.Nome, Qt::CaseInsensitive) == 0) {
            m_itens.erase(it);
            return;
        }
}

namespace {

// Every column after VERSION may be missing in older databases; three
// properties are never read.
const std::vector<TRegraColuna>& regrasCadusua() {
    static const std::vector<TRegraColuna> r = {
        {"HabilitaPrecodeCustoOrdProd"}, {"CancelaFaturamentoAposPrazo"}, {"IdUsuarioJava"},
        {"PermissaoListaClientes"}, {"NivelPermissaoPesquisa"}, {"PercMaxDescCheckout"}, {"ExcluirItemDAV"},
        {"FaturarDAV"}, {"GravarDAV"}, {"PesqClienteCPFCNPJ"}, {"AlteraPrecoCustoVendaManual"},
        {"AlteraTPOImpostosPrevenda"}, {"BaixaNegativacaoCliente"}, {"Consultaclienteporcpfcnpj"},
        {"Liberanfdevolucaocomdiferenca"}, {"ImprimeRelOutrasFiliais"}, {"TpLancBancario"}, {"EstornaPagtoDigital"},
        {"Baixa_Credito_Fornecedor"}, {"Estorna_Credito_Fornecedor"}, {"AlteraTipoDocReceberPrevenda"},
        {"InformaTaxaJurosPrevenda"}, {"AcessarRentabilidadePrevenda"}, {"ConsultaPedidosFaturados"},
        {"ConsultaPedidosNaoFaturados"}, {"Alerta_Devolucao_Entrega"}, {"ExibeStatusBackupNow", "EXIBE_STATUS_BACKUPNOW"},
        {"AgendaEnvioXML"}, {"DisparaEnvioXML"}, {"AlteraOperacaoPreVenda"},
        {"CodigoAleatorio", nullptr, true, false}, {"PermissaoAbaPreco", nullptr, true, false},
        {"TpvendaAutCheckout", nullptr, true, false},
    };
    return r;
}

}  // namespace

std::unique_ptr<TCadusua> TCadusuaDao::busca(const QString& usuario) {
    auto u = LePrimeiraLinha<TCadusua>(m_conexao, {QStringLiteral("SELECT * FROM CADUSUA      WHERE USUARIO = :USUARIO ")},
                                       {{QStringLiteral("USUARIO"), usuario}}, regrasCadusua());
    if (u) u->define(QStringLiteral("Usuario"), u->Usuario().trimmed());
    return u;
}

TUsuarioBO& TUsuarioBO::getInstancia() {
    static TUsuarioBO* instancia = new TUsuarioBO();  // lives until the process ends
    return *instancia;
}

std::unique_ptr<TCadusua> TUsuarioBO::buscaUsuario(const QString& usuario) {
    try {
        return TCadusuaDao(TConexao::getInstancia().getConexao()).busca(usuario);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao buscar dados do usuário \"%1\".\r").arg(usuario) + mensagemDe(e));
    }
}
