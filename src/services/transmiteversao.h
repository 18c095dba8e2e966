#pragma once
// The version report and the database-identity report: after a login the
// maker's version-history service (IwebVersoesClientes, tiposwebservice.h)
// is told which module and version runs on which computer of which customer
// (SincronizaVersao), and which identity the customer's database has
// (SincronizaIdBd).
//
// Each report has one worker thread per run of the program: the first
// Transmite reads the settings of PARALOGIN on the calling thread (a missing
// column raises there), stores the values and starts the thread; every later
// Transmite sends nothing. The thread fetches the service description from
// WSKESTROVERSAOCLIENTE, posts the call (soapcliente.h) through the proxy
// when UTILIZAPROXY is "S" (PROXY ":" PORTAPROXY, with USUARIOPROXY and the
// deciphered SENHAPROXY when AUTENTICACAOPROXY is "S"), ignores the answer and
// swallows every failure: nothing is shown, nothing is logged. While the
// service's address is empty no report is started.
//
// The whole call is bounded by TempoLimiteREST; at exit the program waits for
// running reports that long at most (AguardaRelatoriosVersaoNaSaida).

#include "services/soapcliente.h"

#include <QSqlDatabase>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

// The settings of PARALOGIN (first row; none: everything empty).
struct TConfiguracaoParalogin {
    QString EnderecoWsdl;  // WSKESTROVERSAOCLIENTE
    bool UtilizaProxy = false;
    QString Proxy;
    QString PortaProxy;
    bool AutenticacaoProxy = false;
    QString UsuarioProxy;
    QString SenhaProxy;  // deciphered; never logged or shown

    // Raises Erro when the table or one of its columns is missing, or when
    // the proxy password cannot be deciphered.
    static TConfiguracaoParalogin Carrega(const QSqlDatabase& conexao);
    TProxySoap proxy() const;
};

// One report's worker thread: started once per run, then never again.
class TLinhaRelatorio {
public:
    // Runs the work on a new thread unless one ran already; false when not started.
    bool Inicia(std::function<void()> trabalho);
    bool Iniciada() const;
    // Waits until the thread ended, at most the given time; true when it ended
    // (or never started).
    bool Aguarda(int milissegundos) const;
    // Waits for the thread and lets the next Inicia start again (tests).
    void Reinicia();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_terminou;
    bool m_iniciada = false;
    bool m_rodando = false;
};

class TTransmiteVersaoCliente {
public:
    static TTransmiteVersaoCliente& Instancia();
    // modulo and versao go in upper case, the computer's name in upper case
    // (or "ERRO NA CAPTURA DA MAQUINA"), the customer code as given.
    static void Transmite(const QSqlDatabase& conexao, const QString& codCliente, const QString& modulo,
                          const QString& versao);
    // The name that goes in pMaquina for a computer name.
    static QString NomeMaquina(const QString& nomeComputador);

    QString pCodCliente, pModulo, pVersao, pMaquina;
    TConfiguracaoParalogin Configuracao;
    TLinhaRelatorio Linha;

private:
    TTransmiteVersaoCliente() = default;
};

class TTransmiteIdBanco {
public:
    static TTransmiteIdBanco& Instancia();
    // data: the identity's date as "dd/mm/yyyy"; all three go as given.
    static void Transmite(const QSqlDatabase& conexao, const QString& data, const QString& idBanco,
                          const QString& codCliente);

    QString pData, pIdBanco, pCodCliente;
    TConfiguracaoParalogin Configuracao;
    TLinhaRelatorio Linha;

private:
    TTransmiteIdBanco() = default;
};

// Waits for both reports, at most the given time in all; true when none runs.
bool AguardaRelatoriosVersao(int milissegundos);
// The same with the call's time limit plus a second (program exit). Never raises.
void AguardaRelatoriosVersaoNaSaida() noexcept;
