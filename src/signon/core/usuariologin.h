#pragma once
// The user's row as the login reads it (CADUSUA), and the password check.
//
// The stored password (CADUSUA.Senha, the suite's three-digit code of 8
// characters) is compared here and goes nowhere else: no message, log line
// or report carries it, plain or encoded.

#include <QSqlDatabase>
#include <QString>
#include <optional>

struct TUsuarioLogin {
    QString Usuario;                       // the login as stored
    QString Senha;                         // the stored code
    QString CodEmpresa;                    // the user's own branch, trimmed (empty: any)
    QString Alfa;                          // trimmed; "86413" gives every right
    std::optional<QString> Ativo;          // none: the table has no column ATIVO
    std::optional<QString> PodeMexerData;  // none: the table has no column PODEMEXERDATA
    std::optional<int> TempoOcioso;        // minutes; none: no column TEMPOOCIOSO
};

// The row of that login (compared as the database compares it); none when
// there is no row. Database errors are raised as Erro.
std::optional<TUsuarioLogin> LeUsuarioLogin(const QSqlDatabase& conexao, const QString& login);

// True when the stored code, decoded (8 characters) and trimmed, equals the
// typed password, trimmed when aparaDigitada. A stored text that does not
// decode matches nothing.
bool SenhaConfere(const QString& guardada, const QString& digitada, bool aparaDigitada = true);

// The logins that always have every right: "ADMIN" and "MESTRE".
bool LoginMestre(const QString& login);

// The idle time of the user's row (minutes) in milliseconds for the idle
// lock: at most the largest count a quint32 holds (never wrapping round to
// a short time); 0 for none or a negative value.
quint32 TempoOciosoMs(int minutos);

// The full-access marker of CADUSUA.Alfa.
inline constexpr const char* MarcadorAcessoTotal = "86413";
