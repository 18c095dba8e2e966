#pragma once
// The client of the suite's update server. At the main window's closing it
// asks the server (host VERSOESCAB.NOMESERVIDOR, TCP port from the setting
// "PortaAtualizador", default 5555) whether new versions are waiting; a user
// named in VERSOESCAB.USUARIOSATUALIZAVERSAO may start the update at once or
// refuse it and schedule it. The server carries the update out and reports
// its progress; the program waits with its database connections closed, then
// starts again, or ends when the server reported an error.
//
// Messages travel as Windows-1252 text (protocoloatualizador.h). Every wait
// runs the event loop with a limit, never a busy loop:
//   connection       5 s
//   "[STATUS]" reply setting "TempoRespostaAtualizador", seconds (default 30)
//   end of an update setting "TempoMaximoAtualizacao", seconds (default 10800);
//                    a connection lost meanwhile is made again within it.
//
// The server is not authenticated: the protocol has nothing to check it
// with. What a peer can make this program do is limited to showing the
// error texts of a fixed table, closing and reopening the database
// connections, and ending or restarting the program; the code that a restart
// runs is the executable in the program folder, which a new build reaches
// only through the checks of the start-up swap (versaoinicial.h).
//
// This is the work of the updater window (TAtlCliente, app/atlcliente.h) without the
// window: the status line, the download gauge and the activity indicator
// leave as signals; questions and messages go through IAvisosAtualizacao.

#include "update/core/avisosatualizacao.h"
#include "update/core/protocoloatualizador.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTcpSocket;
class QTimer;

class TAtualizadorCliente : public QObject {
    Q_OBJECT
public:
    // What the program does on the client's behalf.
    struct Acoes {
        // The update was refused: the scheduling dialog, modal.
        std::function<void()> abreAgendamento;
        // An update starts: every timer of the main window stops for good.
        std::function<void()> paraTimersPrincipais;
        // The update is over: start the program again (true) or just end it.
        std::function<void(bool reiniciar)> encerraPrograma;
    };

    // Reads the settings (an invalid one raises Erro naming it).
    explicit TAtualizadorCliente(IAvisosAtualizacao& avisos, QObject* parent = nullptr);

    // The client's settings: PortaAtualizador, TempoRespostaAtualizador and
    // TempoMaximoAtualizacao (seconds). Raises Erro naming an invalid one.
    struct Configuracoes {
        int porta;
        int msStatus;
        qint64 msAtualizacao;
    };
    static Configuracoes LeConfiguracoes();
    ~TAtualizadorCliente() override;

    void defineAcoes(Acoes acoes) { m_acoes = std::move(acoes); }
    const Acoes& acoes() const { return m_acoes; }

    // State kept by the client.
    bool Aguardando = false;       // an update was requested; waiting for its end
    bool ErroAtualizacao = false;  // the server reported an error
    bool ErroSocket = false;       // the socket reported an error
    bool Conectado = false;        // the socket connected
    int StatusServidor = -1;       // answer to "[STATUS]"; -1 until one arrives

    // Sends texto + ":" + the computer's name; true when it was sent.
    bool FEnviaComando(const QString& texto);
    // Connects to the update server. False when the server is not in use
    // (VERSOESCAB.USAATUALIZADORONLINE missing or not "S"); raises Erro when
    // it cannot be reached within 5 s.
    bool FConectaServidor();
    // The search and the offer to the user. Raises Erro on failure.
    void PBuscaAtualizacoes();
    // Runs an accepted update to its end, then restarts or ends the program.
    void PSolicitaAtualizacao();
    // Asks the server's status and waits for the answer (Erro when none
    // comes within the limit). -1 when the socket is not connected.
    int FStatusServidor();

    // Database tests of the search (main window's connection).
    bool FExistemNovasVersoes();
    bool FAgendamentoPendente();
    bool FUsuarioAtualizaVersao(const QString& login);

    // Closes (false) or reopens (true) the program's database connections.
    void PConexoesBanco(bool reabrir);
    // Records the first refusal of an update (program connection).
    void PGravaRecusa();
    // Remembers the server in "Veltrax.ini", [ATUALIZADOR] Servidor.
    void PGravaServidorIni(const QString& host);

    QTcpSocket* Client() const { return m_client; }
    int porta() const { return m_porta; }

    // An update scheduled for now or later: the date after today, or today
    // with an hour ("hh:mm") not earlier than the current minute.
    static bool AgendamentoPendenteEm(const QDate& data, const QString& hora, const QDateTime& agora);

signals:
    void mensagemStatus(const QString& texto);  // the status line
    void progresso(int percentual);             // 0..99 show the gauge; 100 hide it
    void indicador(bool ativo);                 // start, or stop and grey, the activity indicator
    void estadoMudou();

private slots:
    void ClientConnect();
    void ClientDisconnect();
    void ClientRead();
    void ClientError();

private:
    // Runs the event loop until pronto() or ms milliseconds (0: no limit).
    bool aguarda(const std::function<bool()>& pronto, int ms);
    void aplica(const QString& mensagem);
    void processaLeitor(const QStringList& mensagens);
    void reconecta();

    IAvisosAtualizacao& m_avisos;
    Acoes m_acoes;
    QTcpSocket* m_client = nullptr;
    QTimer* m_quieto = nullptr;
    QString m_host;
    int m_porta = 5555;
    int m_msStatus = 30000;
    qint64 m_msAtualizacao = 10800000;
    TLeitorMensagensAtualizador m_leitor;
    QStringList m_fila;  // messages read, waiting their turn
    bool m_lendo = false;
};
