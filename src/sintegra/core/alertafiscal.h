#pragma once
// The monthly fiscal alert's tables and the rule of its dates, without a
// window:
//
// - CONFIGURAALERTAFISCAL: the alert and mail settings of a company (one row
//   per company; maintained by the suite);
// - USUARIOALERTAFISCAL: the users to remind (maintained by the suite);
// - LOGALERTAFISCAL: the months whose SINTEGRA file was generated, one row per
//   company and month (written here).
//
// A record per table (a field per column, numbers 0 and texts empty when
// new; flags are integers compared with 1) and a data-access object per table
// on the connection it is given. The look-ups take the values they compare
// with and bind them; they give nothing, without error, when the table is
// missing or no row matches. Every record returned belongs to the caller.
//
// The controller that uses them, with its dialogs and the mail, is
// sintegra/ui/configalertafiscalcontroller.h.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// A company's alert and mail settings.
struct TConfiguraalertafiscal {
    int Id = 0;                  // 0 or less: no configuration
    QString Codempresa;          // FILIAIS.CodEmpresa
    int Ativo = 0;               // 1: active
    int Alertasintegra = 0;      // 1: the SINTEGRA reminder is on
    int Diainicioalerta = 0;     // day of the month the reminder of a month starts
    QString Mesanoinicioalerta;  // "mm/yyyy" from which reminders are shown
    int Opcaoenvio = 0;          // 0 SMTP, any other value the user's mail client
    QString Nomeremetente;       // sender's display name
    QString Emailorigem;         // sender's address
    QString Servidorsmtp;        // SMTP host
    int Autenticado = 0;         // 1: the server needs a login
    QString Usuarioemail;        // SMTP login, in the suite's three-digit code
    QString Senhaemail;          // SMTP password, same code
    int Criptografiassl = 0;     // 1: TLS
};

// A user to remind, of one configuration.
struct TUsuarioalertafiscal {
    int Id = 0;
    int Id_configuraalertafiscal = 0;
    QString Usuario;             // CADUSUA.Usuario
};
using TColUsuarioalertafiscal = std::vector<TUsuarioalertafiscal>;

// A month whose SINTEGRA file was generated.
struct TLogalertafiscal {
    int Id = 0;                  // 0 on insert: the database gives the key
    QString Codempresa;
    QString Mesano;              // "mm/yyyy" of the file's period
    QString Usuario;             // login of the user who generated it
    QDateTime Datahora;          // stored to the minute
    int Enviouemail = 0;         // 1: the file was mailed to the accountant
    int Alertasintegra = 0;      // the configuration's Alertasintegra at that moment
};

class TConfiguraalertafiscalDAO {
public:
    explicit TConfiguraalertafiscalDAO(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The company's configuration (of two rows, the one of lowest ID).
    std::optional<TConfiguraalertafiscal> Busca(const QString& codEmpresa);

private:
    QSqlDatabase m_conexao;
};

class TUsuarioalertafiscalDAO {
public:
    explicit TUsuarioalertafiscalDAO(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The users of the configuration, in ID order (empty when none).
    TColUsuarioalertafiscal Busca(int idConfiguracao);
    // Every row of the table, in ID order.
    TColUsuarioalertafiscal BuscaTodos();

private:
    TColUsuarioalertafiscal le(bool porConfiguracao, int idConfiguracao);
    QSqlDatabase m_conexao;
};

class TLogalertafiscalDAO {
public:
    explicit TLogalertafiscalDAO(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The row of the company and month "mm/yyyy".
    std::optional<TLogalertafiscal> Busca(const QString& codEmpresa, const QString& mesAno);
    // Inserts the row (Datahora without its seconds), in the connection's
    // current transaction. Raises Erro "Ocorreu um erro ao tentar inserir os
    // dados da TLogalertafiscalDAO.\rMotivo: " and the database's message.
    bool Insere(const TLogalertafiscal& log);
    // ENVIOUEMAIL := 1 on the row of the company and month, in the
    // connection's current transaction. Raises Erro "Ocorreu um erro ao
    // tentar alterar os dados da TLogalertafiscalDAO.\rMotivo: " and the
    // database's message.
    void MarcaEnviado(const QString& codEmpresa, const QString& mesAno);

private:
    QSqlDatabase m_conexao;
};

// The reminder due on a day: the month to remind of and the days on which the
// reminder of that month is shown.
struct TAlertaMensal {
    QDate Referencia;   // a day of the month to remind of
    QDate Inicio;       // first day the reminder of that month is shown
    QDate Fim;          // last day (the day before Inicio plus one month)
    // "mm/yyyy" of Referencia.
    QString MesAno() const;
    bool Mostra(const QDate& hoje) const { return Inicio <= hoje && hoje <= Fim; }
};

// The rule of the reminder's dates: from the start day of a month on, the
// previous month is due; before that day, the month before the previous one,
// whose reminder started on the start day of the previous month. A reminder
// lasts one month less a day. A start day that a month lacks (29 to 31) is
// that month's last day. None when no reminder applies: a start day below 1,
// a start month that is not "mm/yyyy", or a day before the start date (the
// start day of the start month).
//
// With start day 10: February is due from 10 March to 9 April.
std::optional<TAlertaMensal> CalculaAlertaMensal(int diaInicio, const QString& mesAnoInicio, const QDate& hoje);
