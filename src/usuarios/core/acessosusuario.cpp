/*
 * Reads and writes users' menu rights and lays them out as rows of a grid. Rights come from three
 * places: the Alfa field of CadUsua, which can give access to everything, one AcessoModulo record
 * per user and system, and the Acessos records for single menu options. LeTipoAcesso() weighs the
 * first two, and MontaGradeAcessos() walks the menu tree and consults Acessos for each option when
 * access is not total for the module. The functions keep no state between calls and work on the
 * connection they are given.
 */
#include "usuarios/core/acessosusuario.h"

#include "base/textoutf8.h"
#include "data/querybdedbexpress.h"
#include "signon/core/usuariologin.h"

// The marker in Alfa wins over anything stored for the module, so it is tested first and saves the
// second query. After that only TipoAcesso 1 means the whole module; 0, null, another number or no
// record all lead to AcessoPersonalizado.
int LeTipoAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema) {
    if (LeAlfa(conexao, login) == QLatin1String(MarcadorAcessoTotal)) return AcessoTotal;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Coalesce(TipoAcesso,0) as TipoAcesso From AcessoModulo")
            << P("Where SistemaC = :PSistemaC And Usuario = :PUsuario");
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    const bool moduloTotal = !q.IsEmpty() && q.FieldByName(P("TIPOACESSO")).toInt() == 1;
    q.Close();
    return moduloTotal ? AcessoTotalModulo : AcessoPersonalizado;
}

// Empty both for an unknown user and for a blank field. Trimming keeps padding blanks from
// spoiling the comparison with the marker.
QString LeAlfa(const QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Alfa From CadUsua Where Usuario = :PUsuario");
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    const QString r = q.IsEmpty() ? QString() : q.FieldByName(P("ALFA")).toString().trimmed();
    q.Close();
    return r;
}

// Count(*) returns a row even when nothing matches, so the field can be read without testing for
// an empty result.
bool ExisteAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& opcao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Count(*) as Qtde From Acessos")
            << P("Where SistemaC = :PSistemaC And Usuario = :PUsuario And OpcaoMenu = :POpcaoMenu");
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("POpcaoMenu")) = opcao;
    q.Open();
    const bool r = q.FieldByName(P("QTDE")).toInt() > 0;
    q.Close();
    return r;
}

// No value means that there is no record or that its text is not a whole number; a null level
// becomes 0. So " 2 " gives 2, null gives 0 and an empty text gives no value.
std::optional<int> LeNivelAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema,
                                 const QString& opcao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Coalesce(NivelAcess,'0') as NivelAcess From Acessos")
            << P("Where SistemaC = :PSistemaC And Usuario = :PUsuario And OpcaoMenu = :POpcaoMenu");
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("POpcaoMenu")) = opcao;
    q.Open();
    std::optional<int> r;
    if (!q.IsEmpty()) {
        bool ok = false;
        const int n = q.FieldByName(P("NIVELACESS")).toString().trimmed().toInt(&ok);
        if (ok) r = n;
    }
    q.Close();
    return r;
}

// Inserts without looking for an existing record; ExisteAcesso() answers that question.
void InsereAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& opcao,
                  const QString& nivel, const QString& extenso) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Insert Into Acessos (Usuario, SistemaC, OpcaoMenu, NivelAcess, Extenso)")
            << P("Values (:PUsuario, :PSistemaC, :POpcaoMenu, :PNivelAcess, :PExtenso)");
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("POpcaoMenu")) = opcao;
    q.ParamByName(P("PNivelAcess")) = nivel;
    // Keeps the first 60 characters: a path of 75 loses its last 15.
    q.ParamByName(P("PExtenso")) = extenso.left(60);
    q.ExecSQL();
}

// With an empty extenso the level is set on all the user's records in that system; otherwise only
// on those with exactly that text.
void AtualizaAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& nivel,
                    const QString& extenso) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Update Acessos Set NivelAcess = :PNivelAcess")
            << P("Where Usuario = :PUsuario And Sistemac = :PSistemaC");
    if (!extenso.isEmpty()) q.SQL() << P("And Extenso = :PExtenso");
    q.ParamByName(P("PNivelAcess")) = nivel;
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("PSistemaC")) = sistema;
    // Bound under the same condition that added the clause, because the parameter exists only
    // then.
    if (!extenso.isEmpty()) q.ParamByName(P("PExtenso")) = extenso;
    q.ExecSQL();
}

// Without a sistema the user's records of all systems are deleted. An empty string is still a
// value and deletes only records whose system is empty, so pass std::nullopt to mean all.
void ApagaAcessos(const QSqlDatabase& conexao, const QString& login, const std::optional<QString>& sistema) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Delete From Acessos Where Acessos.Usuario = :PUsuario ");
    if (sistema) q.SQL() << P(" And Acessos.SisteMac =:PSisteMac ");
    q.ParamByName(P("PUsuario")) = login;
    if (sistema) q.ParamByName(P("PSisteMac")) = *sistema;
    q.ExecSQL();
}

bool ExisteAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Count(*) as Qtde From AcessoModulo Where SistemaC = :PSistemaC And Usuario = :PUsuario");
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    const bool r = q.FieldByName(P("QTDE")).toInt() > 0;
    q.Close();
    return r;
}

// Changes nothing, and reports nothing, when the user has no record for the system;
// ExisteAcessoModulo() tells whether to update or to insert.
void AtualizaAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema, int tipo) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Update AcessoModulo Set TipoAcesso = :TipoAcesso Where Usuario = :Usuario And Sistemac = :Sistemac");
    q.ParamByName(P("TipoAcesso")) = tipo;
    q.ParamByName(P("Usuario")) = login;
    q.ParamByName(P("Sistemac")) = sistema;
    q.ExecSQL();
}

void InsereAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema, int tipo) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Insert Into AcessoModulo (Usuario, SistemaC, TipoAcesso) Values (:PUsuario, :PSistemaC, :PTipoAcesso)");
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("PSistemaC")) = sistema;
    q.ParamByName(P("PTipoAcesso")) = tipo;
    q.ExecSQL();
}

// As in ApagaAcessos(), std::nullopt removes the user's records for all systems.
void ApagaAcessoModulo(const QSqlDatabase& conexao, const QString& login, const std::optional<QString>& sistema) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Delete From AcessoModulo Where Usuario = :PUsuario");
    if (sistema) q.SQL() << P("And SistemaC = :PSistema");
    q.ParamByName(P("PUsuario")) = login;
    if (sistema) q.ParamByName(P("PSistema")) = *sistema;
    q.ExecSQL();
}

// Looks the option up by its text, in whatever system it was recorded. The result is -1 without a
// record, while a null or non-numeric level gives 0, since toInt() returns 0 on failure.
int NivelPorExtenso(const QSqlDatabase& conexao, const QString& login, const QString& extenso) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Usuario, NivelAcess, Extenso From Acessos Where Usuario = :PUsuario and extenso = :PExtenso");
    q.ParamByName(P("PUsuario")) = login;
    q.ParamByName(P("PExtenso")) = extenso;
    q.Open();
    int r = -1;
    if (!q.IsEmpty()) r = q.FieldByName(P("NIVELACESS")).toString().trimmed().toInt();
    q.Close();
    return r;
}

// Alfa is overwritten even when the source is empty or unknown, so destino then loses what it had.
// If the source holds the full-access marker, destino gets full access as well.
void ReplicaAlfa(const QSqlDatabase& conexao, const QString& destino, const QString& origem) {
    const QString alfa = LeAlfa(conexao, origem);
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Update CadUsua Set Alfa = :PAlfa Where Usuario = :PUsuario");
    q.ParamByName(P("PAlfa")) = alfa;
    q.ParamByName(P("PUsuario")) = destino;
    q.ExecSQL();
}

// The inverse of defineNivel() for levels 1 to 3. SemAcesso and a row with no flag both give an
// empty text. Should several flags be set, the lowest level wins. AcessoTotal here is the row's
// flag, not the constant that LeTipoAcesso() returns.
QString TLinhaGrade::Nivel() const {
    if (Consulta) return P("1");
    if (NaoExclui) return P("2");
    if (AcessoTotal) return P("3");
    return QString();
}

// Clears all flags first, so at most one is set afterwards. No value counts as 0, no access; a
// level outside 0 to 3, such as 7, leaves the row without any flag.
void TLinhaGrade::defineNivel(std::optional<int> nivel) {
    SemAcesso = Consulta = NaoExclui = AcessoTotal = false;
    const int n = nivel.value_or(0);
    switch (n) {
        case 0: SemAcesso = true; break;
        case 1: Consulta = true; break;
        case 2: NaoExclui = true; break;
        case 3: AcessoTotal = true; break;
        default: break;
    }
}

// "&" marks the shortcut letter in a caption: "S&air" becomes "Sair". The copy is needed because
// remove() changes the string it is called on.
QString LegendaSemAtalho(const QString& legenda) {
    QString r = legenda;
    return r.remove(QLatin1Char('&'));
}

namespace {

// Goes down the tree in menu order and adds rows for leaves only; a submenu contributes just its
// caption to the prefix. "&Cadastros" holding "&Clientes" gives one row, "Cadastros ->Clientes".
void monta(const QSqlDatabase& conexao, const TItemMenu& item, const QString& prefixo, const QString& origem,
           const QString& sistema, int tipo, std::vector<TLinhaGrade>& linhas) {
    for (const TItemMenu& filho : item.Filhos) {
        // Skips separators and the excluded items before looking at children, so a skipped submenu
        // takes its whole branch with it. The captions are compared with "&" still in them, hence
        // "S&air".
        if (filho.Legenda == QLatin1String("-") || filho.Tag == -1 || filho.Legenda == QLatin1String("S&air") ||
            filho.Dica == QLatin1String("DAV"))
            continue;
        if (!filho.Filhos.empty()) {
            monta(conexao, filho, prefixo + LegendaSemAtalho(filho.Legenda) + P(" ->"), origem, sistema, tipo, linhas);
            continue;
        }
        TLinhaGrade l;
        l.Extenso = (prefixo + LegendaSemAtalho(filho.Legenda)).left(100);
        l.OpcaoMenu = filho.Nome.toUpper().left(8);
        // With access to the whole module each row is marked as total without asking the database.
        if (tipo == AcessoTotalModulo) {
            l.AcessoTotal = true;
        } else {
            // Stays without a value when there is no origin user or no record, which defineNivel()
            // turns into no access.
            std::optional<int> nivel;
            if (!origem.isEmpty() && ExisteAcesso(conexao, origem, sistema, filho.Nome.toUpper()))
                nivel = LeNivelAcesso(conexao, origem, sistema, filho.Nome.toUpper());
            l.defineNivel(nivel);
        }
        linhas.push_back(l);
    }
}

}  // namespace

// The root gives no row and its caption does not enter the paths, since the walk starts at its
// children with an empty prefix.
std::vector<TLinhaGrade> MontaGradeAcessos(const QSqlDatabase& conexao, const TItemMenu& raiz, const QString& origem,
                                           const QString& sistema, int tipo) {
    std::vector<TLinhaGrade> linhas;
    monta(conexao, raiz, QString(), origem, sistema, tipo, linhas);
    return linhas;
}

// Takes the records of all users and systems, in whatever order the database returns them.
std::vector<TAcessoRelatorio> AcessosDoRelatorio(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Usuario, SistemaC, OpcaoMenu, NivelAcess, Extenso From Acessos");
    q.Open();
    std::vector<TAcessoRelatorio> r;
    // The values are matched to TAcessoRelatorio by position, so this order must follow the order
    // of its fields.
    for (; !q.Eof(); q.Next())
        r.push_back({q.FieldByName(P("USUARIO")).toString(), q.FieldByName(P("SISTEMAC")).toString(),
                     q.FieldByName(P("OPCAOMENU")).toString(), q.FieldByName(P("NIVELACESS")).toString(),
                     q.FieldByName(P("EXTENSO")).toString()});
    return r;
}
