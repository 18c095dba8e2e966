/*
 * Reaches Firebird by two routes: Qt's QIBASE driver for ordinary connections and rows, and the
 * engine's own API for what the driver lacks, such as creating a database, switching forced writes
 * or reading counters. A path is split once into host, port and file, and both routes start from
 * that split. Rows read through the driver pass by valorCampo, which cuts CHAR padding, except in
 * valorBruto. Column layouts are kept in a mutex-guarded map shared by all connections.
 * criaBancoComScripts ties the parts together: create, forced writes off, open, run scripts,
 * close, forced writes on.
 */
#include "data/firebird.h"

#include "base/erro.h"
#include "data/apifirebird.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <optional>
#include <ibase.h>

namespace firebird {

// With "srv/3051:/d/x.fdb" the colon is at 8, so the left part "srv/3051" gives host "srv" and
// port 3051, and the rest is the file. No colon (-1), a leading one (0) or a drive letter (1)
// leaves the whole text as the file and the host empty.
Local interpretaCaminho(const QString& caminho) {
    Local l;
    const QString c = caminho.trimmed();
    const qsizetype doisPontos = c.indexOf(QLatin1Char(':'));
    // "C:\x" or "C:/x": a drive letter, not a host.
    if (doisPontos <= 1) {
        l.arquivo = c;
        return l;
    }
    QString host = c.left(doisPontos);
    l.arquivo = c.mid(doisPontos + 1);
    const qsizetype barra = host.indexOf(QLatin1Char('/'));
    if (barra >= 0) {
        bool ok = false;
        const int porta = host.mid(barra + 1).toInt(&ok);
        // A port that is not a number leaves porta at -1, yet the host is still cut at the slash.
        if (ok) l.porta = porta;
        host = host.left(barra);
    }
    l.host = host;
    return l;
}

// One counter serves all prefixes, so two names differ even with the same prefix.
// fetchAndAddRelaxed returns the value before the addition, hence the + 1: the first name ends in
// "-1".
QString novoNomeConexao(const QString& prefixo) {
    static QAtomicInt contador;
    return QStringLiteral("%1-%2").arg(prefixo).arg(contador.fetchAndAddRelaxed(1) + 1);
}

QSqlDatabase configura(const QString& nomeConexao, const Parametros& p) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConexao);
    const Local l = interpretaCaminho(p.caminho);
    db.setHostName(l.host);
    // Without a port in the path the driver keeps its own default.
    if (l.porta > 0) db.setPort(l.porta);
    db.setDatabaseName(l.arquivo);
    db.setUserName(p.usuario);
    db.setPassword(p.senha);
    // The driver talks UTF-8; the WIN1252 columns are transliterated by the
    // server, so accented text arrives intact.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    return db;
}

void preparaChamadaMotor() { errno = 0; }

QVariant valorCampo(const QSqlField& campo, const QVariant& valor) {
    constexpr int kSqlText = 452;  // Firebird's CHAR
    // The low bit of a Firebird type code only says the column accepts NULL, so 452 and 453 are
    // both CHAR. Other types, and values that are not text, come back untouched.
    if ((campo.typeID() & ~1) != kSqlText || valor.metaType().id() != QMetaType::QString || campo.length() <= 0)
        return valor;
    const qsizetype largura = campo.length() / 4;  // bytes of the UTF-8 connection -> characters
    QString s = valor.toString();
    // Stops at the declared width, so blanks inside it stay. A CHAR(5) has length 20 and width 5:
    // "AB" arrives with 18 blanks and leaves as "AB" with 3.
    qsizetype fim = s.size();
    while (fim > largura && s[fim - 1] == QLatin1Char(' ')) --fim;
    if (fim == s.size()) return valor;
    s.truncate(fim);
    return s;
}

namespace {

// Columns kept per driver (one per connection) and statement text; a
// driver's entry goes with it.
QMutex g_mutexEstruturas;
// The outer key is the driver's address, which a later driver could reuse; the destroyed handler
// set in estrutura removes the entry before that can happen.
QHash<const QSqlDriver*, QHash<QString, QSqlRecord>> g_estruturas;
constexpr qsizetype kMaximoEstruturas = 2000;  // per connection; past it, start again

}  // namespace

QSqlRecord estrutura(const QSqlQuery& consulta) {
    const QSqlDriver* driver = consulta.driver();
    // Without an executed statement the text cannot stand for a known set of columns, so nothing
    // is looked up or kept.
    if (!driver || !consulta.isActive()) {
        QSqlRecord r = consulta.record();
        r.clearValues();
        return r;
    }
    const QString sql = consulta.lastQuery();
    {
        QMutexLocker lock(&g_mutexEstruturas);
        const auto d = g_estruturas.constFind(driver);
        if (d != g_estruturas.cend()) {
            const auto r = d->constFind(sql);
            if (r != d->cend()) return *r;
        }
    }
    // The lock is not held here, because record() may query the catalogue and would hold up the
    // other connections. Two threads may then both read the same columns; the second insert just
    // replaces an equal record.
    QSqlRecord r = consulta.record();
    r.clearValues();
    if (r.isEmpty()) return r;
    QMutexLocker lock(&g_mutexEstruturas);
    auto d = g_estruturas.find(driver);
    if (d == g_estruturas.end()) {
        d = g_estruturas.insert(driver, {});
        // Connected only when the entry is created. The lambda takes the mutex itself, so a driver
        // must not be destroyed by code already holding it.
        QObject::connect(driver, &QObject::destroyed, [driver] {
            QMutexLocker l(&g_mutexEstruturas);
            g_estruturas.remove(driver);
        });
    }
    // The 2001st different statement empties the connection's entry and starts it again, which
    // bounds memory when statement texts are built with literal values.
    if (d->size() >= kMaximoEstruturas) d->clear();
    d->insert(sql, r);
    return r;
}

int indice(const QSqlQuery& consulta, const QString& campo) { return estrutura(consulta).indexOf(campo); }

QVariant valorBruto(const QSqlQuery& consulta, const QString& campo) {
    const int i = indice(consulta, campo);
    // An unknown name is left to Qt's own lookup, so it behaves as a plain value(name) would.
    return i < 0 ? consulta.value(campo) : consulta.value(i);
}

void esqueceEstruturas(const QSqlDatabase& conexao) {
    const QSqlDriver* driver = conexao.driver();
    QMutexLocker lock(&g_mutexEstruturas);
    g_estruturas.remove(driver);
}

void esqueceEstruturas() {
    QMutexLocker lock(&g_mutexEstruturas);
    // Only the inner maps are emptied. A driver's entry also marks that its destroyed handler is
    // connected, and keeping it avoids connecting a second one.
    for (auto& d : g_estruturas) d.clear();
}

QVariant valor(const QSqlQuery& consulta, int indice) {
    return valorCampo(consulta.record().field(indice), consulta.value(indice));
}

QVariant valor(const QSqlQuery& consulta, const QString& campo) {
    const QSqlRecord r = consulta.record();
    const int i = r.indexOf(campo);
    return i < 0 ? consulta.value(campo) : valorCampo(r.field(i), consulta.value(i));
}

QSqlRecord registro(const QSqlQuery& consulta) {
    QSqlRecord r = consulta.record();
    for (int i = 0; i < r.count(); ++i)
        if (!r.isNull(i)) r.setValue(i, valorCampo(r.field(i), r.value(i)));
    return r;
}

// Columns are matched by position alone, so colunas has to come from the same statement. Off a row
// it returns them as they came, and a NULL keeps its null variant instead of becoming text.
QSqlRecord registroPelas(const QSqlQuery& consulta, QSqlRecord colunas) {
    if (!consulta.isValid()) return colunas;
    for (int i = 0; i < colunas.count(); ++i) {
        const QVariant v = consulta.value(i);
        colunas.setValue(i, v.isNull() ? v : valorCampo(colunas.field(i), v));
    }
    return colunas;
}

QVariant valorPelas(const QSqlQuery& consulta, const QSqlRecord& colunas, const QString& campo) {
    const int i = colunas.indexOf(campo);
    return i < 0 ? consulta.value(campo) : valorCampo(colunas.field(i), consulta.value(i));
}

qint64 paginasBuscadas(const QSqlDatabase& conexao) {
    const QVariant alca = conexao.isOpen() ? conexao.driver()->handle() : QVariant();
    // Qt's driver gives its isc_db_handle (an integer).
    if (!alca.isValid() || alca.metaType() != QMetaType::fromType<isc_db_handle>()) return -1;
    // Works on a copy of the handle: the attachment stays the driver's, and nothing here detaches
    // it.
    isc_db_handle banco = *static_cast<const isc_db_handle*>(alca.constData());
    const ISC_SCHAR itens[] = {isc_info_fetches, isc_info_end};
    ISC_SCHAR resposta[32] = {};
    ISC_STATUS_ARRAY status{};
    if (isc_database_info(status, &banco, sizeof itens, itens, sizeof resposta, resposta) || resposta[0] != isc_info_fetches)
        return -1;
    // The item, the length of its value (two bytes) and the value.
    const short n = static_cast<short>(isc_vax_integer(resposta + 1, 2));
    // isc_portable_integer reads at most 8 bytes. The value starts at byte 3, so with n = 4 it
    // takes bytes 3 to 6, well inside the 32 of the answer.
    if (n <= 0 || n > 8) return -1;
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(resposta + 3), n);
}

namespace {

Firebird::IAttachment* anexaComEscritaForcada(const QSqlDatabase& conexao, bool ligada) {
    return api::anexa(conexao, [ligada](Firebird::IXpbBuilder* dpb, api::TStatus& st) {
        dpb->insertInt(&st, isc_dpb_force_write, ligada ? 1 : 0);
    });
}

}  // namespace

// If the attachment fails the constructor throws, the destructor does not run and there is nothing
// to undo.
TSemEscritaForcada::TSemEscritaForcada(const QSqlDatabase& conexao)
    : m_banco(conexao), m_conexao(anexaComEscritaForcada(conexao, false)) {}

TSemEscritaForcada::~TSemEscritaForcada() {
    // An exception leaving a destructor would end the program. Callers that need to know of a
    // failure call Termina themselves first.
    try {
        Termina();
    } catch (const Erro&) {
    }
}

void TSemEscritaForcada::Termina() {
    if (!m_conexao) return;
    auto* conexao = static_cast<Firebird::IAttachment*>(m_conexao);
    // Cleared before the calls that may throw, so a second Termina, or the destructor after a
    // failed one, does nothing instead of detaching twice.
    m_conexao = nullptr;
    api::desanexa(conexao);
    // The setting travels in the parameters of an attachment, so turning it back on takes a new
    // one, made after the old one is gone and dropped at once.
    Firebird::IAttachment* religa = anexaComEscritaForcada(m_banco, true);
    api::desanexa(religa);
}

namespace {

QString mensagemStatus(const ISC_STATUS* status) {
    QString r;
    char buf[1024];
    const ISC_STATUS* s = status;
    // fb_interpret moves s along the status vector and returns 0 at its end, so each turn adds one
    // message, joined to the last by a blank.
    while (fb_interpret(buf, sizeof buf, &s)) {
        if (!r.isEmpty()) r += QLatin1Char(' ');
        r += QString::fromLocal8Bit(buf);
    }
    return r;
}

}  // namespace

void criaBanco(const Parametros& p) {
    const Local l = interpretaCaminho(p.caminho);
    QString alvo = l.arquivo;
    if (!l.host.isEmpty())
        alvo = l.host + (l.porta > 0 ? QStringLiteral("/%1").arg(l.porta) : QString()) + QLatin1Char(':') + l.arquivo;
    // Doubles the quotes inside, as SQL wants: a password a'b goes in as 'a''b'.
    auto aspas = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252")
                            .arg(aspas(alvo), aspas(p.usuario), aspas(p.senha));
    const QByteArray bytes = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Both handles start at 0 because no database exists to attach to yet; the statement fills db.
    // Length 0 means the text ends at its null byte, and 3 is the SQL dialect.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, bytes.constData(), 3, nullptr))
        throw Erro(QStringLiteral("Não foi possível criar o banco de dados %1.\rMotivo: %2").arg(p.caminho, mensagemStatus(status)));
    // The statement leaves this process attached. Detaching lets TSemEscritaForcada be the first
    // to open the file afterwards.
    isc_detach_database(status, &db);
}

namespace {

// Splits a script on ';' outside quotes and comments.
QStringList divideComandos(const QString& script) {
    QStringList comandos;
    QString atual;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar fecha = c;
            atual += c;
            for (++i; i < n; ++i) {
                atual += script[i];
                if (script[i] == fecha) {
                    // A doubled quote is an escaped one: both characters are copied and the text
                    // goes on, so 'a'';b' stays in one statement.
                    if (i + 1 < n && script[i + 1] == fecha) { atual += script[++i]; continue; }
                    break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n')) ++i;
            // The loop consumed the line break with the comment; putting one back keeps the words
            // on either side apart.
            atual += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype fim = script.indexOf(QStringLiteral("*/"), i + 2);
            // fim + 1 is the closing slash, which the loop's ++i then passes. A comment without an
            // end swallows the rest of the script.
            i = fim < 0 ? n : fim + 1;
            atual += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last statement may come without its ';'.
    if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
    return comandos;
}

}  // namespace

// Statements before a failing one stay committed; undoing them is left to the caller, as
// criaBancoComScripts does by deleting the file.
void executaScript(QSqlDatabase& db, const QString& script) {
    for (const QString& comando : divideComandos(script)) {
        if (!db.transaction())
            throw Erro(QStringLiteral("Não foi possível iniciar a transação.\rMotivo: %1").arg(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(comando)) {
            const QString msg = q.lastError().text();
            // The statement is released before the transaction ends, here and before the commit,
            // so it does not stay active across it.
            q.finish();
            db.rollback();
            throw Erro(QStringLiteral("Erro ao executar o comando:\r%1\rMotivo: %2").arg(comando.left(300), msg));
        }
        q.finish();
        if (!db.commit())
            throw Erro(QStringLiteral("Não foi possível confirmar a transação.\rMotivo: %1").arg(db.lastError().text()));
    }
}

void criaBancoComScripts(const Parametros& p, const QStringList& scripts) {
    // Stands outside the try: when creation itself fails, for instance because the file already
    // exists, the removal below is not reached and that file survives.
    criaBanco(p);
    const QString nome = novoNomeConexao(QStringLiteral("criacao"));
    try {
        {
            // The inner block makes db and the copy inside semEspera go away before
            // removeDatabase, which Qt requires to be called with no QSqlDatabase of that name
            // still alive.
            QSqlDatabase db = configura(nome, p);
            // Each statement of a script commits on its own: with forced
            // writes every commit would wait for the disk.
            std::optional<TSemEscritaForcada> semEspera;
            try {
                semEspera.emplace(db);
            } catch (const Erro&) {
                // The scripts only run slower.
            }
            if (!db.open())
                throw Erro(QStringLiteral("Não foi possível abrir o banco criado.\rMotivo: %1").arg(db.lastError().text()));
            try {
                for (const QString& script : scripts) executaScript(db, script);
            } catch (...) {
                db.close();   // before the forced writes change again
                throw;
            }
            db.close();
            // Called here rather than left to the destructor, so a failure to restore forced
            // writes counts as a failed creation.
            if (semEspera) semEspera->Termina();
        }
        QSqlDatabase::removeDatabase(nome);
    } catch (...) {
        QSqlDatabase::removeDatabase(nome);
        QFile::remove(interpretaCaminho(p.caminho).arquivo);
        throw;
    }
}

}  // namespace firebird
