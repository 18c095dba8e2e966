/*
 * Sends two one-way SOAP reports, one with the client's version and one with the database
 * identity, each on its own detached thread. A Transmite call reads the settings from PARALOGIN on
 * the caller's thread, copies all the call needs into a closure and hands it to its
 * TLinhaRelatorio, which accepts one start until Reinicia. The result of the call is dropped, so
 * the caller learns nothing of success or failure. Before the program ends, the waiting functions
 * at the bottom give both threads a bounded time to finish.
 */
#include "services/transmiteversao.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "data/querybdedbexpress.h"
#include "platform/rede.h"
#include "services/rest.h"
#include "services/tiposwebservice.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <thread>

// ---- Settings ----------------------------------------------------------------------------------

TConfiguracaoParalogin TConfiguracaoParalogin::Carrega(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT WSKESTROVERSAOCLIENTE, UTILIZAPROXY, PROXY, PORTAPROXY,")
            << QStringLiteral("       AUTENTICACAOPROXY, USUARIOPROXY, SENHAPROXY")
            << QStringLiteral("  FROM PARALOGIN");
    q.Open();
    TConfiguracaoParalogin c;
    // Only the first row counts; with no row the default-constructed settings are returned.
    if (!q.IsEmpty()) {
        auto texto = [&q](const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).toString(); };
        c.EnderecoWsdl = texto("WSKESTROVERSAOCLIENTE").trimmed();
        c.UtilizaProxy = texto("UTILIZAPROXY").trimmed() == QLatin1String("S");
        c.Proxy = texto("PROXY").trimmed();
        c.PortaProxy = texto("PORTAPROXY").trimmed();
        c.AutenticacaoProxy = texto("AUTENTICACAOPROXY").trimmed() == QLatin1String("S");
        c.UsuarioProxy = texto("USUARIOPROXY");
        // Deciphered only when proxy authentication is on; otherwise the stored password is never
        // touched.
        if (c.AutenticacaoProxy) c.SenhaProxy = DecifraServico(texto("SENHAPROXY"));
    }
    q.Close();
    return c;
}

TProxySoap TConfiguracaoParalogin::proxy() const {
    TProxySoap p;
    if (!UtilizaProxy) return p;
    // Host and port are joined as text: "proxyhost" and "8080" give "proxyhost:8080".
    p.Endereco = Proxy + QLatin1Char(':') + PortaProxy;
    if (AutenticacaoProxy) {
        p.Usuario = UsuarioProxy;
        p.Senha = SenhaProxy;
    }
    return p;
}

// ---- The worker thread -------------------------------------------------------------------------

bool TLinhaRelatorio::Inicia(std::function<void()> trabalho) {
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Test and set happen under one lock, so of two simultaneous callers only one starts the
        // thread.
        if (m_iniciada) return false;
        m_iniciada = true;
        // Set before the thread exists, so that an Aguarda right after Inicia already waits for
        // it.
        m_rodando = true;
    }
    try {
        std::thread([this, trabalho = std::move(trabalho)] {
            try {
                // An exception leaving a thread's function would end the whole process, hence the
                // catch around the work.
                trabalho();
            } catch (...) {
            }
            std::lock_guard<std::mutex> l(m_mutex);
            m_rodando = false;
            m_terminou.notify_all();
        }).detach();
    } catch (...) {
        // The thread could not be created: waiters are released, but m_iniciada stays true, so
        // another attempt needs Reinicia first.
        std::lock_guard<std::mutex> l(m_mutex);
        m_rodando = false;
        m_terminou.notify_all();
        return false;
    }
    return true;
}

bool TLinhaRelatorio::Iniciada() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_iniciada;
}

bool TLinhaRelatorio::Aguarda(int milissegundos) const {
    std::unique_lock<std::mutex> l(m_mutex);
    // Returns true once no work is running, false if the time runs out first. A negative time
    // counts as zero and just tests the current state.
    return m_terminou.wait_for(l, std::chrono::milliseconds(std::max(0, milissegundos)), [this] { return !m_rodando; });
}

void TLinhaRelatorio::Reinicia() {
    std::unique_lock<std::mutex> l(m_mutex);
    // Waits without limit, so a new start can't overlap work still running.
    m_terminou.wait(l, [this] { return !m_rodando; });
    m_iniciada = false;
}

// ---- The reports ---------------------------------------------------------------------------------

namespace {

// Looks the interface up and, if it is absent, declares the types and tries once more.
std::shared_ptr<const TInterfaceSoap> interfaceVersoes() {
    auto i = TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes"));
    if (!i) {
        RegistraTiposWebService();
        i = TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes"));
    }
    if (!i) throw Erro(QStringLiteral("Interface IwebVersoesClientes não registrada."));
    return i;
}

// The thread's work: one call, its answer and its failures ignored.
std::function<void()> chamada(const TConfiguracaoParalogin& configuracao, const QString& operacao,
                              std::vector<TValorSoap> parametros) {
    // Resolved on the caller's thread, so a missing interface raises Erro to the caller of
    // Transmite instead of vanishing in the thread.
    auto interface = interfaceVersoes();
    // Everything is captured by value, so the thread doesn't depend on the caller's variables or
    // the database connection.
    return [configuracao, operacao, parametros = std::move(parametros), interface] {
        try {
            TClienteSoap cliente(configuracao.EnderecoWsdl, interface->Servico, interface->Porta, interface);
            cliente.DefineProxy(configuracao.proxy());
            cliente.Chama(operacao, parametros);
        } catch (...) {
            // silent: the report is fire-and-forget
        }
    };
}

}  // namespace

TTransmiteVersaoCliente& TTransmiteVersaoCliente::Instancia() {
    static TTransmiteVersaoCliente* instancia = new TTransmiteVersaoCliente();  // its thread may outlive main()
    return *instancia;
}

// " caixa01 " becomes "CAIXA01"; a blank name becomes the fixed error text, so the field is never
// sent empty.
QString TTransmiteVersaoCliente::NomeMaquina(const QString& nomeComputador) {
    const QString nome = nomeComputador.trimmed();
    return nome.isEmpty() ? QStringLiteral("ERRO NA CAPTURA DA MAQUINA") : nome.toUpper();
}

void TTransmiteVersaoCliente::Transmite(const QSqlDatabase& conexao, const QString& codCliente, const QString& modulo,
                                        const QString& versao) {
    TTransmiteVersaoCliente& t = Instancia();
    if (t.Linha.Iniciada()) return;  // once per run
    t.Configuracao = TConfiguracaoParalogin::Carrega(conexao);
    t.pCodCliente = codCliente;
    t.pModulo = modulo.toUpper();
    t.pVersao = versao.toUpper();
    t.pMaquina = NomeMaquina(platform::nomeComputador());
    // Without an address the thread isn't started, so Iniciada stays false and a later call reads
    // the settings again.
    if (t.Configuracao.EnderecoWsdl.isEmpty()) return;
    t.Linha.Inicia(chamada(t.Configuracao, QStringLiteral("SincronizaVersao"),
                           {t.pCodCliente, t.pModulo, t.pVersao, t.pMaquina}));
}

TTransmiteIdBanco& TTransmiteIdBanco::Instancia() {
    static TTransmiteIdBanco* instancia = new TTransmiteIdBanco();  // its thread may outlive main()
    return *instancia;
}

void TTransmiteIdBanco::Transmite(const QSqlDatabase& conexao, const QString& data, const QString& idBanco,
                                  const QString& codCliente) {
    TTransmiteIdBanco& t = Instancia();
    if (t.Linha.Iniciada()) return;  // once per run
    t.Configuracao = TConfiguracaoParalogin::Carrega(conexao);
    t.pData = data;
    t.pIdBanco = idBanco;
    t.pCodCliente = codCliente;
    if (t.Configuracao.EnderecoWsdl.isEmpty()) return;
    // The values carry no names, so their order matters; unlike the version report, they go out
    // exactly as given.
    t.Linha.Inicia(chamada(t.Configuracao, QStringLiteral("SincronizaIdBd"), {t.pData, t.pIdBanco, t.pCodCliente}));
}

bool AguardaRelatoriosVersao(int milissegundos) {
    QElapsedTimer relogio;
    relogio.start();
    const bool versao = TTransmiteVersaoCliente::Instancia().Linha.Aguarda(milissegundos);
    // Both waits share one budget: of 31000 ms, if the first takes 5000, the second gets 26000.
    const int restante = milissegundos - static_cast<int>(relogio.elapsed());
    const bool identidade = TTransmiteIdBanco::Instancia().Linha.Aguarda(restante);
    return versao && identidade;
}

void AguardaRelatoriosVersaoNaSaida() noexcept {
    // Fallback if the REST limit can't be read; otherwise the wait is that limit plus one second,
    // so 30000 gives 31000.
    int limite = 31000;
    try {
        limite = TRESTBO::TempoLimiteMs() + 1000;
    } catch (...) {
    }
    // Nothing may escape a noexcept function, or the program would be terminated during its exit.
    try {
        AguardaRelatoriosVersao(limite);
    } catch (...) {
    }
}
