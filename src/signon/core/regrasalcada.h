#pragma once
// The checks of the supervisor authorisation ("Senha Alçada"), without the
// window: does the person named by a login (and proven by his password or by
// his fingerprint) allow what the caller asks for? Either the limits check
// (discount, payment term, exchange, manager rules, price changes) or the
// check of one permission column of CADUSUA.
//
// Every user must be active and every rule that asks for a manager is
// applied: no caller setting and nothing outside the database waives it.
// Database errors are raised as Erro.

#include <QSqlDatabase>
#include <QString>
#include <optional>

// What the caller asks for (all empty, zero or false by default).
struct TEntradasAlcada {
    QString PermissaoEspecifica;  // a CADUSUA column: the permission check instead of the limits
    QString TipoLiberacao;        // "V" discount and payment term, "T" exchange, anything else
    QString Troca;                // "S": the discount is given on an exchange
    QString FormaPagamento;       // "CARTAO DE CREDITO" / "CARTÃO DE CRÉDITO": the card limit
    double ValorTotal = 0;
    double ValorDesconto = 0;
    double PercDesconto = 0;
    double PrazoMedio = 0;
    bool ExigeGerente = false;
    bool ValidaDescontoTroca = false;
    bool ValidaDevolucaoDiferenca = false;
    bool ValidaAlteraPreco = false;
    bool SomenteGerentes = false;  // fingerprint candidates: managers only
};

// What PARACAD says to the authorisation.
struct TParaCadAlcada {
    std::optional<QString> ModeloLeitorDigital;  // none: the column cannot be read
    std::optional<double> PrazoMedioOrc;         // none: no such column
};
// Reads the single PARACAD row (none: empty values). Raises Erro.
TParaCadAlcada LeParaCadAlcada(const QSqlDatabase& conexao);

enum class TFocoAlcada { Usuario, Senha };

// The outcome of a check: authorised, or the refusal the window shows.
struct TRespostaAlcada {
    bool Autorizado = false;
    QString Mensagem;
    bool Alerta = false;          // a warning; otherwise information
    bool LimpaUsuario = false;    // empty the login edit
    bool LimpaSenha = false;      // empty the password edit
    TFocoAlcada Foco = TFocoAlcada::Usuario;
};

// How the person proved who he is: his typed password, or his fingerprint
// (then no password is compared).
struct TCredencialAlcada {
    QString Usuario;
    QString Senha;
    bool PorDigital = false;
};

// The limits check. codEmpresa: the logged branch (list of users allowed to
// change prices).
TRespostaAlcada ValidaLimitesAlcada(const QSqlDatabase& conexao, const TEntradasAlcada& entradas,
                                    const TParaCadAlcada& paracad, const TCredencialAlcada& credencial,
                                    const QString& codEmpresa);
// The permission check of the column named by PermissaoEspecifica.
TRespostaAlcada ValidaPermissaoAlcada(const QSqlDatabase& conexao, const TEntradasAlcada& entradas,
                                      const TCredencialAlcada& credencial);
