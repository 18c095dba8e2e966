/*
 * Builds a template database from the schema, keeps it on disk, and gives a test object its
 * private copy. The constructor gets the template's path, from the cache of this process or else
 * from the build folder, and copies the file. The connection is opened only when db() is first
 * called, and executa goes through db(), so no separate opening step is needed. The destructor
 * drops the connection before the temporary folder member is destroyed.
 */
#include "support/bancoteste.h"

#include "base/erro.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMutex>
#include <QSqlError>
#include <gtest/gtest.h>

namespace {

QString lerSchema() {
    QFile f(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw Erro(QStringLiteral("schema.sql não encontrado"));
    return QString::fromUtf8(f.readAll());
}

// The template is kept in the build folder under the schema's hash, so the
// many test processes of one run build it only once.
QString criaModelo() {
    // A changed schema gives another hash and so another file name, which keeps an outdated
    // template from being picked up.
    const QString schema = lerSchema();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(schema.toUtf8(), QCryptographicHash::Md5).toHex());
    QDir pasta(QStringLiteral(PELVANTORI_BINARY_DIR "/modelos-teste"));
    pasta.mkpath(QStringLiteral("."));
    const QString caminho = pasta.filePath(hash + QStringLiteral(".fdb"));
    if (QFileInfo::exists(caminho)) return caminho;

    // Built under a name holding the process id and renamed only when complete, so other processes
    // do not find a half-built file at the final path.
    const QString temporario = pasta.filePath(QStringLiteral("%1-%2.tmp").arg(hash).arg(QCoreApplication::applicationPid()));
    QFile::remove(temporario);
    firebird::criaBancoComScripts({temporario, QStringLiteral("SYSDBA"), QString()}, {schema});
    // Another process may have won the race: either copy is good.
    if (!QFile::rename(temporario, caminho)) QFile::remove(temporario);
    return caminho;
}

QString modelo() {
    static QMutex mutex;
    static QString caminho;
    QMutexLocker lock(&mutex);
    if (caminho.isEmpty()) caminho = criaModelo();
    return caminho;
}

}  // namespace

BancoTeste::BancoTeste() {
    m_caminho = m_dir.filePath(QStringLiteral("teste.fdb"));
    if (!QFile::copy(modelo(), m_caminho)) throw Erro(QStringLiteral("cópia do banco modelo falhou"));
    QFile::setPermissions(m_caminho, QFile::ReadOwner | QFile::WriteOwner);
    m_nomeConexao = firebird::novoNomeConexao(QStringLiteral("teste"));
}

BancoTeste::~BancoTeste() {
    if (QSqlDatabase::contains(m_nomeConexao)) {
        LimpaCacheCatalogo(m_nomeConexao);
        {
            // The handle has its own block because removeDatabase expects no QSqlDatabase copy of
            // the connection to be alive; false keeps the lookup from opening it.
            QSqlDatabase d = QSqlDatabase::database(m_nomeConexao, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_nomeConexao);
    }
}

QSqlDatabase BancoTeste::db() {
    if (!QSqlDatabase::contains(m_nomeConexao)) {
        QSqlDatabase d = firebird::configura(m_nomeConexao, {m_caminho, QStringLiteral("SYSDBA"), QString()});
        if (!d.open()) ADD_FAILURE() << d.lastError().text().toStdString();
        return d;
    }
    return QSqlDatabase::database(m_nomeConexao);
}

void BancoTeste::executa(const QString& sql) {
    QSqlDatabase d = db();
    try {
        firebird::executaScript(d, sql);
    } catch (const Erro& e) {
        ADD_FAILURE() << e.what();
    }
}
