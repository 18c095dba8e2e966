/*
 * Posts usage reports to a REST service from detached worker threads. RegistraRotina gathers the
 * address, token and JSON body on the calling thread, counts the report as running and hands a
 * heap object to a new thread. That thread sends the report, frees the object and then lowers the
 * count. The count sits behind one mutex and condition variable shared by the reports, and the
 * exit wait sleeps on them. Failures while building, starting or sending end in a catch.
 */
#include "services/threaddataanalyticsrest.h"

#include "base/globais.h"
#include "data/funcoesgerais.h"
#include "data/sessao.h"
#include "services/rest.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The reports running now. Never freed: a report thread may still be ending
// while the program's static objects go away.
struct Andamento {
    std::mutex mutex;
    std::condition_variable terminou;
    int ativos = 0;
};

// Created on first use; the language runs this initialisation once even when several threads
// arrive together.
Andamento& andamento() {
    static Andamento* a = new Andamento;
    return *a;
}

void terminaRelatorio() {
    Andamento& a = andamento();
    // The count changes and the waiters are woken under the lock, so a waiter testing for zero
    // cannot miss the change.
    std::lock_guard<std::mutex> l(a.mutex);
    --a.ativos;
    a.terminou.notify_all();
}

QString membro(const char* chave, const QString& valor) {
    // The two-argument arg replaces both markers in one pass, so a "%1" inside the value stays as
    // typed.
    return QStringLiteral("  \"%1\": \"%2\"").arg(QLatin1String(chave), TThreadDataAnalyticsRest::EscapaJSON(valor));
}

}  // namespace

TThreadDataAnalyticsRest::TThreadDataAnalyticsRest(TipoRelatorio tipo, QString urlBase, QString token, QString corpo)
    : m_tipo(tipo), m_urlBase(std::move(urlBase)), m_token(std::move(token)), m_corpo(std::move(corpo)) {}

QString TThreadDataAnalyticsRest::TextoUnit() { return QStringLiteral("Sem unit (C++20/Qt 6, CMake)"); }

QString TThreadDataAnalyticsRest::EscapaJSON(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 8);
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '"': r += QLatin1String("\\\""); break;
        case '\\': r += QLatin1String("\\\\"); break;
        case '\b': r += QLatin1String("\\b"); break;
        case '\f': r += QLatin1String("\\f"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    return r;
}

QString TThreadDataAnalyticsRest::MontaJSON(const QString& rotina) {
    TSessao& sessao = TSessao::getInstancia();
    const auto filial = sessao.getFilialLogada();  // raises before the sign-on
    const QStringList membros = {
        membro("nomeUsuario", sessao.getNomeComputador()),
        membro("unit", TextoUnit()),
        membro("rotina", rotina),
        membro("cnpj", TFuncoesGerais::FormataCNPJCPF(filial->Cgc().trimmed())),
        membro("nomeCnpj", filial->Nomeempresa().trimmed()),
        membro("versao", TextoVersao.get()),
    };
    return QStringLiteral("{\r\n") + membros.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\n}");
}

QString TThreadDataAnalyticsRest::getRota() const {
    return m_tipo == Rotina ? QStringLiteral("/rotina") : QString();
}

void TThreadDataAnalyticsRest::EnviaDados() const {
    TRESTBuilder builder;
    builder.setTipoRequisicao(TRESTRequestDTO::Post)
        .setUrlBase(m_urlBase)
        .setRota(getRota())
        .setCorpoJSON(m_corpo)
        .setToken(m_token);
    const auto executor = builder.Build();
    executor->Executa();
    // The answer is not read: the report is fire-and-forget.
}

void TThreadDataAnalyticsRest::Execute() noexcept {
    // An exception leaving a thread's function would terminate the program, and it would also skip
    // the lowering of the count.
    try {
        EnviaDados();
    } catch (...) {
    }
}

void TThreadDataAnalyticsRest::RegistraRotina(const QString& rotina) noexcept {
    try {
        // Copies taken here, on the thread where the login writes them.
        const QString url = UrlDataAnalytics.get().trimmed();
        if (url.isEmpty()) return;
        auto relatorio = std::make_unique<TThreadDataAnalyticsRest>(Rotina, url, TokenDataAnalytics.get(), MontaJSON(rotina));
        Andamento& a = andamento();
        {
            // Counted before the thread exists, otherwise a quick report could lower the count
            // first and a waiter could see zero too early.
            std::lock_guard<std::mutex> l(a.mutex);
            ++a.ativos;
        }
        try {
            // The thread gets a plain pointer while relatorio still owns the object, so if the
            // thread cannot be created the object is freed here.
            TThreadDataAnalyticsRest* dono = relatorio.get();
            std::thread([dono] {
                std::unique_ptr<TThreadDataAnalyticsRest> r(dono);
                r->Execute();
                // Freed before the count falls, so a wait that sees zero knows the report object
                // is gone.
                r.reset();
                terminaRelatorio();
            }).detach();
            relatorio.release();  // the thread owns it now
        } catch (...) {
            // No thread will lower the count for this report, so it is undone here.
            terminaRelatorio();
            throw;
        }
    } catch (...) {
        // Dropped: nothing sent, nothing shown, no thread left behind.
    }
}

int TThreadDataAnalyticsRest::EmAndamento() {
    Andamento& a = andamento();
    std::lock_guard<std::mutex> l(a.mutex);
    return a.ativos;
}

bool TThreadDataAnalyticsRest::AguardaTermino(int milissegundos) {
    Andamento& a = andamento();
    std::unique_lock<std::mutex> l(a.mutex);
    // The predicate covers spurious wake-ups and a count already at zero; on time-out its last
    // result is returned.
    return a.terminou.wait_for(l, std::chrono::milliseconds(milissegundos), [&a] { return a.ativos == 0; });
}

void TThreadDataAnalyticsRest::AguardaTerminoNaSaida() noexcept {
    // Used when the REST time-out cannot be read, so the wait stays bounded.
    int limite = 31000;
    try {
        limite = TRESTBO::TempoLimiteMs() + 1000;
    } catch (...) {
    }
    try {
        AguardaTermino(limite);
    } catch (...) {
    }
}
