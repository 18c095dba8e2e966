/*
 * Checks, without opening a connection, that BancoEmEstacao answers true when a host is set or the
 * database name starts with a server, and that a drive letter is not taken for one.
 */
#include "usuarios/ui/cadusuarios.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

TEST(CadUsuarios, BancoEmEstacaoQuandoOBancoNomeiaUmServidor) {
    struct Caso {
        const char* banco;
        const char* host;
        bool estacao;
    } casos[] = {
        {"C:\\dados\\veltrax.fdb", "", false}, {"/dados/veltrax.fdb", "", false},
        {"servidor:/dados/veltrax.fdb", "", true}, {"/dados/veltrax.fdb", "servidor", true},
        {"servidor/3050:c:\\dados\\x.fdb", "", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("estacao_teste"));
        db.setDatabaseName(QString::fromUtf8(c.banco));
        db.setHostName(QString::fromUtf8(c.host));
        EXPECT_EQ(TCadUsuarios::BancoEmEstacao(db), c.estacao);
        // removeDatabase expects no copy of the connection to remain, so the handle is emptied
        // first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("estacao_teste"));
    }
}
