/*
 * Reads and writes the favourites and the menu order with parameterised SQL, each method using a
 * query of its own on the connection held by the object. Busca and Exclui pass their keys through
 * chave, whereas Insere and the two menu order methods use the values as given. A separate
 * function decides from a parameter and the audit log whether the tax-benefit notice is due.
 */
#include "signon/core/meumenu.h"

#include "data/funcoesbd.h"
#include "data/logbo.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"

namespace {

// Cuts first and capitalises afterwards: "administrador" with size 10 becomes "ADMINISTRA".
QString chave(const QString& texto, int tamanho) { return texto.left(tamanho).toUpper(); }

}  // namespace

std::vector<TLinhaMeuMenu> TMeuMenuDao::Busca(const QString& usuario, const QString& sistema, const QString& opcao) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("Select * From MeuMenu")
            << QStringLiteral(" Where Usuario = :PUsuario")
            << QStringLiteral("   And SistemaC = :PSistema");
    // This test and the one that fills POpcao must stay alike, as the parameter exists only when
    // its clause is in the text.
    if (!opcao.isEmpty()) q.SQL() << QStringLiteral("   And OpcaoMenu =:POpcao");
    q.SQL() << QStringLiteral(" Order By Extenso");
    q.ParamByName(QStringLiteral("PUsuario")) = chave(usuario, 10);
    q.ParamByName(QStringLiteral("PSistema")) = chave(sistema, 10);
    if (!opcao.isEmpty()) q.ParamByName(QStringLiteral("POpcao")) = chave(opcao, 8);
    q.Open();
    std::vector<TLinhaMeuMenu> r;
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldByName(QStringLiteral("USUARIO")).toString(), q.FieldByName(QStringLiteral("SISTEMAC")).toString(),
                     q.FieldByName(QStringLiteral("OPCAOMENU")).toString(), q.FieldByName(QStringLiteral("EXTENSO")).toString()});
    q.Close();
    return r;
}

// Values are stored without chave, so user, module and option must arrive already cut and in
// capitals to match the keys that Busca and Exclui search for.
void TMeuMenuDao::Insere(const TLinhaMeuMenu& linha) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("Insert Into MeuMenu (Usuario, SistemaC, OpcaoMenu, Extenso)")
            << QStringLiteral("Values (:Usuario, :SistemaC, :OpcaoMenu, :Extenso)");
    q.defineParametros({{QStringLiteral("Usuario"), linha.Usuario},
                        {QStringLiteral("SistemaC"), linha.SistemaC},
                        {QStringLiteral("OpcaoMenu"), linha.OpcaoMenu},
                        {QStringLiteral("Extenso"), linha.Extenso}});
    q.ExecSQL();
}

// The option is always part of the condition: an empty one does not select all the favourites, as
// it does in Busca.
void TMeuMenuDao::Exclui(const QString& usuario, const QString& sistema, const QString& opcao) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("Delete From MeuMenu")
            << QStringLiteral(" Where Usuario = :PUsuario And SistemaC = :PSistema And OpcaoMenu = :POpcao");
    q.defineParametros({{QStringLiteral("PUsuario"), chave(usuario, 10)},
                        {QStringLiteral("PSistema"), chave(sistema, 10)},
                        {QStringLiteral("POpcao"), chave(opcao, 8)}});
    q.ExecSQL();
}

std::optional<QString> TMeuMenuDao::OrdenaMenu(const QString& usuario) {
    // Checked first because the select below would fail on a database without the column.
    if (!ExisteCampo(m_conexao, QStringLiteral("CADUSUA"), QStringLiteral("ORDENAMENU"))) return std::nullopt;
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("Select OrdenaMenu From CadUsua Where Usuario = :Usuario");
    q.ParamByName(QStringLiteral("Usuario")) = usuario;
    q.Open();
    std::optional<QString> r;
    if (!q.IsEmpty()) r = q.FieldByName(QStringLiteral("ORDENAMENU")).toString();
    q.Close();
    return r;
}

// Needs the ORDENAMENU column to exist, which OrdenaMenu tests and this does not. A user without a
// row changes nothing and raises no error.
void TMeuMenuDao::GravaOrdenaMenu(const QString& usuario, const QString& valor) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("Update CadUsua Set OrdenaMenu = :OrdenaMenu Where Usuario = :Usuario");
    q.defineParametros({{QStringLiteral("OrdenaMenu"), valor}, {QStringLiteral("Usuario"), usuario}});
    q.ExecSQL();
}

bool AvisoCodigoBeneficioPendente(const QString& ufFilial) {
    // Needed because QString::contains answers true for an empty text, which would make the notice
    // due without a state.
    if (ufFilial.isEmpty()) return false;
    const QString ufs = TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("UF_OBRIGA_CBENEF"))->CampoString;
    // A plain, case-sensitive text search: "RJ" is found in "SP,RJ", "rj" is not. The log is
    // queried only for a state that is listed.
    if (!ufs.contains(ufFilial)) return false;
    return !TLogBO::getInstancia().existeLog(QStringLiteral("Nometab = :NOMETAB"),
                                              {{QStringLiteral("NOMETAB"), QStringLiteral("NT2019001")}});
}
