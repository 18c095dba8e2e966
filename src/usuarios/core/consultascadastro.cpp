/*
 * Reads the code tables behind the registration's look-up boxes and a few yes/no parameters that
 * steer the window. One table of statements, indexed by the kind of look-up, serves the full list,
 * the search for one code and the code's length. Both kinds of reading pass through the same row
 * conversion, so a code found singly has the same description as in the list. The parameters are
 * read as the first column of the first row of their table.
 */
#include "usuarios/core/consultascadastro.h"

#include "base/configuracao.h"
#include "base/textoutf8.h"
#include "data/querybdedbexpress.h"

namespace {

struct Consulta {
    const char* lista;   // every row, in the box's order
    const char* busca;   // one row by :PCODIGO
    int tamanho;
};

// The entries stand in the order of TConsultaCodigo, since the enum value is the index. A new
// look-up needs its entry at the same position, with the aliases Codigo and Descricao that itemDe
// reads.
const Consulta& consulta(TConsultaCodigo c) {
    static const Consulta kConsultas[] = {
        {"Select CodVendedor As Codigo, Nome As Descricao From Vendend Order By Nome, CodVendedor",
         "Select CodVendedor As Codigo, Nome As Descricao From Vendend Where CodVendedor = :PCODIGO", 4},
        {"Select CodEmpresa As Codigo, NomeEmpresa As Descricao From Filiais Order By CodEmpresa",
         "Select CodEmpresa As Codigo, NomeEmpresa As Descricao From Filiais Where CodEmpresa = :PCODIGO", 2},
        {"Select CodComprador As Codigo, Nome As Descricao From Comprador Order By CodComprador",
         "Select CodComprador As Codigo, Nome As Descricao From Comprador Where CodComprador = :PCODIGO", 3},
        {"Select CodPerfil As Codigo, Descricao From PerfilCE Order By Descricao, CodPerfil",
         "Select CodPerfil As Codigo, Descricao From PerfilCE Where CodPerfil = :PCODIGO", 4}};
    return kConsultas[static_cast<int>(c)];
}

TItemConsulta itemDe(const TQueryBdeDbExpress& q, TConsultaCodigo c) {
    TItemConsulta i;
    i.Codigo = q.FieldByName(P("CODIGO")).toString().trimmed();
    i.Descricao = q.FieldByName(P("DESCRICAO")).toString().trimmed();
    // A buyer named Ana with code 012 is shown as "Ana - 012".
    if (c == TConsultaCodigo::Comprador) i.Descricao = i.Descricao + P(" - ") + i.Codigo;
    return i;
}

// A table without rows and a null column both give an empty text, which the callers read as "not
// S". The value is trimmed, but the comparison with "S" stays case-sensitive.
QString primeiroValor(const QSqlDatabase& conexao, const QString& sql) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << sql;
    q.Open();
    return q.IsEmpty() ? QString() : q.registro().value(0).toString().trimmed();
}

}  // namespace

std::vector<TItemConsulta> ListaConsulta(const QSqlDatabase& conexao, TConsultaCodigo c) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P(consulta(c).lista);
    q.Open();
    std::vector<TItemConsulta> r;
    for (; !q.Eof(); q.Next()) r.push_back(itemDe(q, c));
    return r;
}

std::optional<TItemConsulta> BuscaConsulta(const QSqlDatabase& conexao, TConsultaCodigo c, const QString& codigo) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P(consulta(c).busca);
    // The code is bound as received, without trimming or zero-filling, so a caller must already
    // have it in its stored form.
    q.ParamByName(P("PCODIGO")) = codigo;
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return itemDe(q, c);
}

int TamanhoCodigo(TConsultaCodigo c) { return consulta(c).tamanho; }

bool UtilizaControleEntrega(const QSqlDatabase& conexao) {
    return primeiroValor(conexao, P("Select UtilizaControleEntrega From ParaFat")) == QLatin1String("S");
}

bool CadastroSomenteServidor(const QSqlDatabase& conexao) {
    return primeiroValor(conexao, P("Select AcessaCadUsuarioSomenteServidor From ParaCad")) == QLatin1String("S");
}

bool RastreaSerie(const QSqlDatabase& conexao) {
    return primeiroValor(conexao, P("Select RASTREASERIE From ParaVen2")) == QLatin1String("S");
}

bool EmpresaFabricante(const QString& nomeEmpresa) {
    const QString fabricante = configuracao::valor("NomeEmpresaFabricante", QString());
    // Without this test an empty setting would equal an empty company name. Names shorter than 15
    // characters are compared whole, with regard to case.
    if (fabricante.isEmpty()) return false;
    return nomeEmpresa.left(15) == fabricante.left(15);
}
