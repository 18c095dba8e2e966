#pragma once
// What the bulk reader (leitorfirebird.h) and the bulk writer
// (gravadorfirebird.h) share of Firebird's own API (the OO API of
// fbclient): the master interface, a status that raises Erro when a call
// fails, and an attachment of their own to the database of a Qt connection.
// For the data layer's own use: the rest of the program goes through those
// two classes or through Qt SQL.

#include <QByteArray>
#include <QSqlDatabase>
#include <firebird/Interface.h>
#include <functional>
#include <initializer_list>

namespace firebird::api {

constexpr unsigned kDialeto = 3;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// Days from Firebird's day 0 (17/11/1858) to the Julian day Qt counts from.
constexpr qint64 kDiaJulianoZero = 2400001;

Firebird::IMaster* mestre();

// The text of a failed call, translated as the program translates database
// errors.
[[noreturn]] void lanca(Firebird::IStatus* status);

// A status that raises Erro when a call fails (verifica).
class TStatus {
public:
    TStatus();
    ~TStatus();
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool falhou() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void verifica();

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

template <class T>
void libera(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// Attaches to the database of the Qt connection (the same path, user and
// password; UTF-8 as the connection's character set, like the program's
// connections). dpb, when given, adds items of its own to the attachment's
// parameters. Raises Erro when the database cannot be opened.
Firebird::IAttachment* anexa(const QSqlDatabase& conexao,
                             const std::function<void(Firebird::IXpbBuilder*, TStatus&)>& dpb = {});
// Detaches (releasing the interface when the detach fails); null after.
void desanexa(Firebird::IAttachment*& conexao);

// Starts a transaction with the tags given (isc_tpb_...).
Firebird::ITransaction* iniciaTransacao(Firebird::IAttachment* conexao, std::initializer_list<unsigned char> tags);

// The database's answer to one item of information (isc_info_...) that is
// a number; -1 when the answer does not hold it.
qint64 informacao(Firebird::IAttachment* conexao, unsigned char item);

}  // namespace firebird::api
