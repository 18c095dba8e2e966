#pragma once
// The Firebird check before a typed login: the engine of the database
// server, the on-disk structure (ODS) of the database and the Firebird of the
// workstation must be a combination known to work; otherwise the user is sent
// to support, and some combinations end the program.
//
// The workstation's version is that of the Firebird client library the
// program runs on, read through IVersaoFirebirdLocal so that tests can give
// any version.

#include <QSqlDatabase>
#include <QString>
#include <vector>

class IVersaoFirebirdLocal {
public:
    virtual ~IVersaoFirebirdLocal() = default;
    // The workstation's version as "major.minor.release.build"; empty when
    // it cannot be read.
    virtual QString Versao() const = 0;
};

// The version of the Firebird client library in this process.
class TVersaoClienteFirebird : public IVersaoFirebirdLocal {
public:
    QString Versao() const override;
};

struct TVersoesFirebird {
    QString Servidor;  // the first 3 characters of the server's engine version ("3.0")
    QString Versao;    // the database's ODS, major "." minor ("12.0")
    QString Local;     // the first 3 characters of the workstation's version
};

// Asks the server for its engine version and the database's ODS (two
// statements on the connection; their errors are raised as Erro) and takes
// the local version.
TVersoesFirebird LeVersoesFirebird(const QSqlDatabase& conexao, const IVersaoFirebirdLocal& local);

struct TRecusaFirebird {
    QString Mensagem;     // a warning with an OK button
    bool Encerra = false; // the program ends
};

// The refusals of a combination, in the order they are shown; the list ends
// with the first refusal that ends the program. Empty: the combination works.
std::vector<TRecusaFirebird> AvaliaVersoesFirebird(const TVersoesFirebird& versoes);

inline constexpr const char* MensagemFirebirdServidor =
    "O Firebird instalado neste computador, é incompatível com o Firebird instalado no servidor!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
inline constexpr const char* MensagemFirebirdLocalBanco =
    "O Firebird instalado neste computador, é incompatível com a versão do banco de dados!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
inline constexpr const char* MensagemFirebirdServidorBanco =
    "O Firebird instalado no servidor, é incompatível com a versão do banco de dados!\r"
    "Solicitamos que entre em contato com o suporte para adequação do sistema.";
