#pragma once
// Usage reports: each time a window of the module is shown, the maker's usage
// service is told which routine was opened, on which computer, for which
// branch and with which version. Fire-and-forget: the report is posted on a
// worker thread of its own, its reply is not read, and no failure of it ever
// reaches the user.
//
//   TThreadDataAnalyticsRest::RegistraRotina(windowTitle());   // in a show handler
//
// The service's address and token are the program-wide UrlDataAnalytics and
// TokenDataAnalytics that the login fills (data/dataanalytics.h); a report
// takes its copies when it starts, on the calling (main) thread, where the
// login also writes them. Nothing is sent before the sign-on (no logged
// branch) or while the address is empty.
//
// A report thread ends when its exchange ends, at the latest after the REST
// client's time-out; at exit the program waits for running reports that
// long at most (AguardaTerminoNaSaida), never longer.

#include <QString>
#include <cstdint>

class TThreadDataAnalyticsRest {
public:
    enum TipoRelatorio : std::uint8_t { Rotina = 0 };

    // Starts a report of the routine (the window's caption). Returns at once
    // and never raises: a report that cannot be built or started is dropped.
    static void RegistraRotina(const QString& rotina) noexcept;

    // The body of the report, from the session (computer name, logged
    // branch) and the version text; raises without a logged branch. One JSON
    // object with six string members, one per line, lines ended by CR LF.
    static QString MontaJSON(const QString& rotina);

    // The text of the member "unit": the report names no unit.
    static QString TextoUnit();

    // Escapes a text as the contents of a JSON string (quotes not included).
    static QString EscapaJSON(const QString& texto);

    // Waits until no report is running, at most the given time; true when none is.
    static bool AguardaTermino(int milissegundos);
    // The same with the REST client's time-out plus a second (program exit).
    static void AguardaTerminoNaSaida() noexcept;
    // Reports running at this moment.
    static int EmAndamento();

    TThreadDataAnalyticsRest(TipoRelatorio tipo, QString urlBase, QString token, QString corpo);

    // The route of the report kind: "/rotina" for kind 0, nothing for any other.
    QString getRota() const;
    // Posts the body to the service; raises what the REST client raises.
    void EnviaDados() const;
    // The thread's body: sends, swallowing any failure.
    void Execute() noexcept;

private:
    TipoRelatorio m_tipo;
    QString m_urlBase;
    QString m_token;
    QString m_corpo;
};
