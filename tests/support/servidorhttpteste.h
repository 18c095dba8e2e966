#pragma once
// A small HTTP/1.1 server on the loopback interface for the tests of the REST
// client and of what uses it. It records every request (method, target,
// headers, body) and answers from a script, one answer per request in order
// (200 with "{}" when the script is used up); an answer may hang, keeping the
// connection open without a word until the client gives up or the server is
// destroyed. One thread per connection; nothing leaves the machine.
//
//   ServidorHttpTeste servidor;
//   servidor.responde({404, "application/json", R"({"mensagem":"x"})"});
//   ... request to servidor.url("/base") ...
//   ASSERT_TRUE(servidor.aguardaRequisicoes(1));
//   EXPECT_EQ(servidor.requisicoes()[0].alvo, "/base/rotina");

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

class ServidorHttpTeste {
public:
    struct Resposta {
        Resposta(int codigo = 200, QByteArray tipo = "application/json", QByteArray conteudo = "{}",
                 bool travar = false, QByteArray extras = QByteArray())
            : status(codigo), tipoConteudo(std::move(tipo)), corpo(std::move(conteudo)), trava(travar),
              cabecalhosExtras(std::move(extras)) {}
        int status;
        QByteArray tipoConteudo;
        QByteArray corpo;
        bool trava;                   // never answer
        QByteArray cabecalhosExtras;  // e.g. "Location: http://...\r\n"
    };
    struct Requisicao {
        QByteArray metodo, alvo;
        std::map<QByteArray, QByteArray> cabecalhos;  // names in lower case
        QByteArray corpo;
        QByteArray cabecalho(const char* nome) const {
            auto i = cabecalhos.find(QByteArray(nome).toLower());
            return i == cabecalhos.end() ? QByteArray() : i->second;
        }
        bool temCabecalho(const char* nome) const { return cabecalhos.count(QByteArray(nome).toLower()) > 0; }
    };

    ServidorHttpTeste() {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        end.sin_port = 0;
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || ::listen(m_escuta, 16) != 0)
            throw std::runtime_error("servidor de teste: bind/listen");
        socklen_t tam = sizeof end;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam);
        m_porta = ntohs(end.sin_port);
        if (::pipe(m_aviso) != 0) throw std::runtime_error("servidor de teste: pipe");
        m_aceita = std::thread([this] { aceita(); });
    }

    ~ServidorHttpTeste() {
        m_parando = true;
        char c = 'x';
        [[maybe_unused]] auto n = ::write(m_aviso[1], &c, 1);
        m_aceita.join();
        std::vector<std::thread> conexoes;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            conexoes.swap(m_conexoes);
        }
        for (auto& t : conexoes) t.join();
        ::close(m_escuta);
        ::close(m_aviso[0]);
        ::close(m_aviso[1]);
    }

    int porta() const { return m_porta; }
    QString url(const QString& caminho = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_porta) + caminho;
    }

    void responde(const Resposta& r) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_roteiro.push_back(r);
    }

    std::vector<Requisicao> requisicoes() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_requisicoes;
    }

    // Waits until n requests have been recorded (false after the limit).
    bool aguardaRequisicoes(size_t n, int milissegundos = 20000) const {
        std::unique_lock<std::mutex> l(m_mutex);
        return m_chegou.wait_for(l, std::chrono::milliseconds(milissegundos), [&] { return m_requisicoes.size() >= n; });
    }

private:
    void aceita() {
        for (;;) {
            pollfd fds[2] = {{m_escuta, POLLIN, 0}, {m_aviso[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            if (m_parando || (fds[1].revents & POLLIN)) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int cliente = ::accept(m_escuta, nullptr, nullptr);
            if (cliente < 0) continue;
            std::lock_guard<std::mutex> l(m_mutex);
            m_conexoes.emplace_back([this, cliente] { atende(cliente); });
        }
    }

    // Reads what is there; false on end of stream, error or stop.
    bool le(int fd, QByteArray& dados) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_aviso[0], POLLIN, 0}};
        if (::poll(fds, 2, 20000) <= 0 || m_parando || (fds[1].revents & POLLIN)) return false;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        dados.append(buf, n);
        return true;
    }

    void atende(int fd) {
        QByteArray dados;
        qsizetype fimCabecalho = -1;
        while ((fimCabecalho = dados.indexOf("\r\n\r\n")) < 0)
            if (!le(fd, dados)) return fecha(fd);
        Requisicao r;
        const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
        const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
        r.metodo = primeira.value(0);
        r.alvo = primeira.value(1);
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const qsizetype p = linhas[i].indexOf(':');
            if (p > 0) r.cabecalhos[linhas[i].left(p).trimmed().toLower()] = linhas[i].mid(p + 1).trimmed();
        }
        const qsizetype tamanho = r.cabecalho("content-length").toLongLong();
        r.corpo = dados.mid(fimCabecalho + 4);
        while (r.corpo.size() < tamanho)
            if (!le(fd, r.corpo)) return fecha(fd);
        Resposta resposta;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_requisicoes.push_back(r);
            if (!m_roteiro.empty()) {
                resposta = m_roteiro.front();
                m_roteiro.pop_front();
            }
            m_chegou.notify_all();
        }
        if (resposta.trava) {
            QByteArray resto;
            while (le(fd, resto)) {
            }
            return fecha(fd);
        }
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + " Resposta\r\n";
        if (!resposta.tipoConteudo.isEmpty()) saida += "Content-Type: " + resposta.tipoConteudo + "\r\n";
        saida += resposta.cabecalhosExtras;
        saida += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\nConnection: close\r\n\r\n";
        saida += resposta.corpo;
        ::send(fd, saida.constData(), static_cast<size_t>(saida.size()), MSG_NOSIGNAL);
        fecha(fd);
    }

    static void fecha(int fd) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    int m_escuta = -1;
    int m_aviso[2] = {-1, -1};
    int m_porta = 0;
    std::atomic<bool> m_parando{false};
    std::thread m_aceita;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_chegou;
    std::vector<std::thread> m_conexoes;
    std::deque<Resposta> m_roteiro;
    std::vector<Requisicao> m_requisicoes;
};
