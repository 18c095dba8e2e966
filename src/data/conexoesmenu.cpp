/*
 * Remembers the main window's two database connections as registry names rather than handles, so
 * each getter looks its connection up again and a name since removed gives an invalid
 * QSqlDatabase.
 */
#include "data/conexoesmenu.h"

namespace {
QString g_cnVeltrax;
QString g_cnVeltraxLocal;

QSqlDatabase conexaoDe(const QString& nome) {
    // The false argument stops Qt from opening a closed connection here.
    if (nome.isEmpty() || !QSqlDatabase::contains(nome)) return QSqlDatabase();
    return QSqlDatabase::database(nome, false);
}
}  // namespace

QSqlDatabase TMenuPrinConexoes::CnVeltrax() { return conexaoDe(g_cnVeltrax); }

QSqlDatabase TMenuPrinConexoes::CnVeltraxLocal() {
    // The fallback applies only while no second name is set; a set name whose connection was
    // removed gives an invalid one.
    return g_cnVeltraxLocal.isEmpty() ? CnVeltrax() : conexaoDe(g_cnVeltraxLocal);
}

void TMenuPrinConexoes::setCnVeltrax(const QSqlDatabase& conexao) {
    g_cnVeltrax = conexao.isValid() ? conexao.connectionName() : QString();
}

void TMenuPrinConexoes::setCnVeltraxLocal(const QSqlDatabase& conexao) {
    g_cnVeltraxLocal = conexao.isValid() ? conexao.connectionName() : QString();
}

void TMenuPrinConexoes::limpa() {
    g_cnVeltrax.clear();
    g_cnVeltraxLocal.clear();
}
