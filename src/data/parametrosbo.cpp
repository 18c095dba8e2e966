/*
 * Serves shared parameter models from memory and fills the gaps from the database. A getter takes
 * the instance's lock, returns the held model if it still fits, and otherwise runs a DAO read
 * through le, on the connection that conexaoLeitura allows for the calling thread. Models are
 * replaced by pointer and never edited in place, so a reader holding an older one is undisturbed.
 * gravaParaDiv stands apart: it converts a value by its type letter and writes it without the lock
 * or the held models.
 */
#include "data/parametrosbo.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/sessao.h"
#include "data/conexao.h"

#include <QCoreApplication>

namespace {

// Guards only the g_instancia pointer; what an instance holds is guarded by its own m_mutex.
QMutex g_mutexInstancia;
std::shared_ptr<TParametrosBO> g_instancia;

// Without an application object the calling thread counts as the main one, so the thread checks
// still have something to compare with.
QThread* linhaPrincipal() {
    return QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread();
}

// A fresh read: runs it, wrapping any failure in the table's message.
template <class F>
auto le(const char* prefixo, F&& leitura) -> decltype(leitura()) {
    try {
        return leitura();
    } catch (const std::exception& e) {
        // Whatever std::exception the read raised leaves here as Erro, so callers can't tell the
        // causes apart by type. The getters assign only after le returns, so a failed read stores
        // nothing.
        throw Erro(QString::fromUtf8(prefixo) + QLatin1Char('\r') + mensagemDe(e));
    }
}

QSqlDatabase conexaoPrograma() {
    if (QThread::currentThread() != linhaPrincipal())
        throw Erro(QStringLiteral("A conexão do programa pertence à linha de execução principal; "
                                  "use uma conexão desta linha de execução."));
    return TConexao::getInstancia().getConexao();
}

// Typed dates are taken as they are; anything else is read as text split at the first space.
// "05/03/2024 14:30" gives the date part and "14:30", which fails "H:m:s" and matches "H:m". A
// time that fits neither format raises instead of being dropped.
QDateTime converteDataHora(const QVariant& valor) {
    if (valor.metaType().id() == QMetaType::QDateTime && valor.toDateTime().isValid()) return valor.toDateTime();
    if (valor.metaType().id() == QMetaType::QDate && valor.toDate().isValid()) return valor.toDate().startOfDay();
    const QString texto = valor.toString().trimmed();
    const qsizetype espaco = texto.indexOf(QLatin1Char(' '));
    QDate data;
    if (ConverteData(espaco < 0 ? texto : texto.left(espaco), &data)) {
        if (espaco < 0) return data.startOfDay();
        const QString hora = texto.mid(espaco + 1).trimmed();
        for (const char* formato : {"H:m:s", "H:m"}) {
            const QTime t = QTime::fromString(hora, QLatin1String(formato));
            if (t.isValid()) return QDateTime(data, t);
        }
    }
    throw ErroConversao(QStringLiteral("'%1' não é uma data e hora válida.").arg(texto));
}

double converteNumero(const QVariant& valor) {
    switch (valor.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return valor.toDouble();
    default: break;
    }
    QString texto = valor.toString().trimmed();
    const QChar separador = SeparadorDecimal();
    bool ok = !(separador != QLatin1Char('.') && texto.contains(QLatin1Char('.')));
    double n = 0;
    if (ok) n = texto.replace(separador, QLatin1Char('.')).toDouble(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido.").arg(valor.toString()));
    return n;
}

// Goes through text even for numeric variants, so a double 2.5 is refused rather than rounded.
// Empty text and values outside the int range are refused too.
int converteInteiro(const QVariant& valor) {
    bool ok = false;
    const int n = valor.toString().trimmed().toInt(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(valor.toString()));
    return n;
}

}  // namespace

TParametrosBO::TParametrosBO(const QSqlDatabase& conexao) { defineConexao(conexao); }

// Takes the calling thread as the owner of a given connection, so it must be called on the thread
// that opened it. Models already held stay; only later reads use the new connection.
void TParametrosBO::defineConexao(const QSqlDatabase& conexao) {
    m_conexao = conexao;
    m_linhaConexao = conexao.isValid() ? QThread::currentThread() : linhaPrincipal();
}

// Called by the getters with m_mutex held. The thread is checked before any connection is touched,
// and the program's connection is asked for at each read instead of being stored.
QSqlDatabase TParametrosBO::conexaoLeitura() const {
    if (QThread::currentThread() != m_linhaConexao)
        throw Erro(QStringLiteral("A conexão do cache de parâmetros pertence a outra linha de execução; "
                                  "use um cache próprio (NovaInstancia) com uma conexão desta linha de execução."));
    return m_conexao.isValid() ? m_conexao : TConexao::getInstancia().getConexao();
}

std::shared_ptr<TParametrosBO> TParametrosBO::getInstancia(const QSqlDatabase& conexao) {
    std::shared_ptr<TParametrosBO> instancia;
    {
        QMutexLocker l(&g_mutexInstancia);
        if (!g_instancia) g_instancia = std::make_shared<TParametrosBO>(conexao);
        // The local copy keeps the instance alive if DestroyInstancia runs once the global lock is
        // released. Releasing it first also means a slow read in one cache doesn't hold up the
        // global pointer.
        instancia = g_instancia;
    }
    QMutexLocker l(&instancia->m_mutex);
    instancia->defineConexao(conexao);
    return instancia;
}

std::unique_ptr<TParametrosBO> TParametrosBO::NovaInstancia(const QSqlDatabase& conexao) {
    return std::make_unique<TParametrosBO>(conexao);
}

// Drops only the global reference. Code still holding the old instance goes on using it, so two
// caches can coexist for a while.
void TParametrosBO::DestroyInstancia() {
    QMutexLocker l(&g_mutexInstancia);
    g_instancia.reset();
}

std::shared_ptr<const TParacad> TParametrosBO::getParacad() {
    QMutexLocker l(&m_mutex);
    // A null pointer means "not read yet", so an empty table is queried again on each call. The
    // lock is held during the read, so threads asking at the same time wait and then find the
    // model.
    if (!m_paracad) m_paracad = le("Falha ao buscar paracad.", [&] { return TParacadDao(conexaoLeitura()).buscaParacad(); });
    return m_paracad;
}

std::shared_ptr<const TParafat> TParametrosBO::getParafat() {
    QMutexLocker l(&m_mutex);
    if (!m_parafat) m_parafat = le("Falha ao buscar parafat.", [&] { return TParafatDao(conexaoLeitura()).buscaParafat(); });
    return m_parafat;
}

std::shared_ptr<const TParanf> TParametrosBO::getParanf() {
    QMutexLocker l(&m_mutex);
    if (!m_paranf) m_paranf = le("Falha ao buscar paranf.", [&] { return TParanfDao(conexaoLeitura()).buscaParanf(); });
    return m_paranf;
}

std::shared_ptr<const TParamdav> TParametrosBO::getParamdav(const QString& codEmpresa) {
    QMutexLocker l(&m_mutex);
    // One company is held at a time: asking for "01", "02" and "01" again reads three times.
    if (!m_paramdav || m_paramdav->Codempresa() != codEmpresa)
        m_paramdav = le("Falha ao buscar paramdav.", [&] { return TParamdavDao(conexaoLeitura()).buscaParamdav(codEmpresa); });
    return m_paramdav;
}

std::shared_ptr<const TParamecf> TParametrosBO::getParamecf() {
    QMutexLocker l(&m_mutex);
    if (!m_paramecf)
        m_paramecf = le("Falha ao buscar ParamECF.", [&] {
            // Taken before the session is consulted, so a call from the wrong thread raises
            // without reaching TSessao.
            const QSqlDatabase conexao = conexaoLeitura();
            return TParamecfDao(conexao).getParamecf(TSessao::getInstancia().getFilialLogada()->Codempresa());
        });
    return m_paramecf;
}

std::shared_ptr<const TParaDiv> TParametrosBO::getParaDiv(const QString& descricao) {
    QMutexLocker l(&m_mutex);
    // Cleared first, so a failed read leaves no earlier row held.
    m_paraDiv.reset();
    m_paraDiv = le("Falha ao buscar ParaDiv.", [&] { return TParaDivDao(conexaoLeitura()).buscaParaDiv(descricao); });
    return m_paraDiv;
}

std::shared_ptr<const TParaDivEmp> TParametrosBO::getParaDivEmp(const QString& codEmpresa, const QString& descricao) {
    QMutexLocker l(&m_mutex);
    // Assigned only on success, so after a failure the member still holds the previous row.
    m_paraDivEmp = le("Falha ao buscar ParaDivEmp.",
                      [&] { return TParaDivEmpDao(conexaoLeitura()).buscaParaDivEmp(codEmpresa, descricao); });
    return m_paraDivEmp;
}

void TParametrosBO::gravaParaDiv(const QString& descricao, const QString& tipo, const QVariant& valor,
                                 const QSqlDatabase& conexao) {
    TParaDiv linha;
    linha.setId_descricao(descricao);
    linha.Tipo = tipo.toUpper();
    VerificaTipoParaDiv(linha);  // before any value is converted
    const QString texto = valor.toString();
    // at(0) needs a non-empty Tipo, so the type check has to stay ahead of it. Only one value
    // column is filled; the others keep the defaults of the fresh row.
    switch (linha.Tipo.at(0).unicode()) {
    case 'S': linha.CampoString = texto.toUpper(); break;
    case 'C': linha.CampoChar = texto.toUpper(); break;
    case 'B': linha.CampoBlob = texto.toUpper(); break;
    case 'D': linha.CampoDate = converteDataHora(valor); break;
    case 'F': linha.CampoFloat = converteNumero(valor); break;
    case 'I': linha.CampoInteger = converteInteiro(valor); break;
    }
    // Chosen after the conversion, so a bad value raises before any connection is used. A worker
    // thread must pass its own, since conexaoPrograma refuses it.
    const QSqlDatabase banco = conexao.isValid() ? conexao : conexaoPrograma();
    TParaDivDao(banco).insereOuAtualiza(linha);
}
