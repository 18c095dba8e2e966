#pragma once
// The parameter cache: hands out the models of the suite's parameter tables,
// reading each table once (PARACAD, PARAFAT, PARANF, PARAMECF of the branch
// logged in at the first request), PARAMDAV once per company code, and the
// key/value rows of PARADIV and PARADIVEMP afresh on every call. It is also
// the one place through which the program writes a PARADIV value.
//
// The objects handed out are shared: a caller may keep one as long as it
// likes, even after the cache replaced it or was destroyed.
//
// Threads: every call takes the cache's lock, so any thread may ask for an
// object the cache already holds. A read from the database runs only on the
// thread that owns the cache's connection (the main thread for the program's
// connection); asked from another thread it raises Erro, and nothing changes.
// A worker thread that needs fresh reads makes a cache of its own with
// NovaInstancia and a connection of its own.

#include "data/paradiv.h"
#include "data/paramdav.h"
#include "data/parametros.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QVariant>
#include <memory>

class TParametrosBO {
public:
    // The singleton, created on first call. Every call sets its connection to
    // conexao, or to the program's connection (TConexao) when none is given.
    static std::shared_ptr<TParametrosBO> getInstancia(const QSqlDatabase& conexao = QSqlDatabase());
    static std::shared_ptr<TParametrosBO> get(const QSqlDatabase& conexao = QSqlDatabase()) { return getInstancia(conexao); }
    // A separate cache (not the singleton) on conexao, or on the program's
    // connection; the caller owns it.
    static std::unique_ptr<TParametrosBO> NovaInstancia(const QSqlDatabase& conexao = QSqlDatabase());
    // Forgets the singleton; the next getInstancia starts with an empty cache.
    static void DestroyInstancia();

    // Null when the table has no row (a null result is not kept).
    std::shared_ptr<const TParacad> getParacad();
    std::shared_ptr<const TParafat> getParafat();
    std::shared_ptr<const TParanf> getParanf();
    // Read again when the held object is of another company code (exact).
    std::shared_ptr<const TParamdav> getParamdav(const QString& codEmpresa);
    // The parameters of the branch logged in at the first request.
    std::shared_ptr<const TParamecf> getParamecf();
    // Read on every call; a blank row when the key has none. Never null.
    std::shared_ptr<const TParaDiv> getParaDiv(const QString& descricao);
    // Read on every call; null when there is no such row.
    std::shared_ptr<const TParaDivEmp> getParaDivEmp(const QString& codEmpresa, const QString& descricao);

    // Writes the PARADIV row of the key (upper-cased) with the value in the
    // column of its type: "S", "C" and "B" upper-cased text, "D" a date and
    // time "dd/mm/yyyy[ hh:mm[:ss]]", "F" a number with the program's decimal
    // separator, "I" an integer (type letter in any case). The values of the
    // other types are cleared. On conexao, or the program's connection (not
    // the cache's), in its current transaction. An unknown type letter is
    // refused (Erro) and the stored row is left as it was; a value that does
    // not convert raises ErroConversao.
    void gravaParaDiv(const QString& descricao, const QString& tipo, const QVariant& valor,
                      const QSqlDatabase& conexao = QSqlDatabase());

    explicit TParametrosBO(const QSqlDatabase& conexao);

private:
    void defineConexao(const QSqlDatabase& conexao);
    // The connection for a fresh read; raises when the calling thread does not
    // own it.
    QSqlDatabase conexaoLeitura() const;

    QMutex m_mutex;
    QSqlDatabase m_conexao;  // invalid: the program's connection
    QThread* m_linhaConexao = nullptr;
    std::shared_ptr<const TParaDiv> m_paraDiv;
    std::shared_ptr<const TParacad> m_paracad;
    std::shared_ptr<const TParaDivEmp> m_paraDivEmp;
    std::shared_ptr<const TParafat> m_parafat;
    std::shared_ptr<const TParanf> m_paranf;
    std::shared_ptr<const TParamdav> m_paramdav;
    std::shared_ptr<const TParamecf> m_paramecf;
};
