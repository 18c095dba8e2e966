#include "app/sinaisencerramento.h"

#include "base/erro.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSinais[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_recebido = 0;
struct sigaction g_anteriores[3];

extern "C" void trataSinal(int sinal) {
    if (g_recebido) {
        // The first one is still waiting for the event loop: end now.
        ::signal(sinal, SIG_DFL);
        ::raise(sinal);
        return;
    }
    g_recebido = sinal;
    const int erroAntes = errno;
    const unsigned char byte = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = erroAntes;
}

}  // namespace

TSinaisEncerramento::TSinaisEncerramento(std::function<void(int)> aoReceber, QObject* parent)
    : QObject(parent), m_aoReceber(std::move(aoReceber)) {
    if (g_pipe[0] >= 0) throw Erro(QStringLiteral("Os sinais de encerramento já estão sendo tratados."));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        throw Erro(QStringLiteral("Não foi possível preparar o tratamento dos sinais de encerramento."));
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    g_recebido = 0;
    m_notificador = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &TSinaisEncerramento::le);
    struct sigaction acao = {};
    acao.sa_handler = trataSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSinais); ++i) ::sigaction(kSinais[i], &acao, &g_anteriores[i]);
}

TSinaisEncerramento::~TSinaisEncerramento() {
    for (size_t i = 0; i < std::size(kSinais); ++i) ::sigaction(kSinais[i], &g_anteriores[i], nullptr);
    delete m_notificador;
    for (int& fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

QString TSinaisEncerramento::NomeSinal(int sinal) {
    switch (sinal) {
        case SIGTERM: return QStringLiteral("SIGTERM");
        case SIGHUP: return QStringLiteral("SIGHUP");
        case SIGINT: return QStringLiteral("SIGINT");
        default: return QString::number(sinal);
    }
}

void TSinaisEncerramento::le() {
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1) return;
    m_notificador->setEnabled(false);  // one ending is enough
    if (m_aoReceber) m_aoReceber(byte);
}
