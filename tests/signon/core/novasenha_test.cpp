#include "signon/core/novasenha.h"

#include "base/criptografia.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(NovaSenha, GravaCodificadaOuNadaSemUsuario) {
    BancoTeste banco;
    banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, SENHA) VALUES ('ANA', 'antiga')"));
    QSqlDatabase db = banco.db();
    EXPECT_EQ(GravaNovaSenha(db, QStringLiteral("ANA"), QStringLiteral("NOVA1")), 1);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'ANA'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), CodificaSenha(QStringLiteral("NOVA1"), 8));

    EXPECT_EQ(GravaNovaSenha(db, QStringLiteral("ZECA"), QStringLiteral("NOVA1")), 0);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM CADUSUA")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);

    // A character without a Windows-1252 form: refused, the old password kept,
    // and the message does not carry the password.
    try {
        GravaNovaSenha(db, QStringLiteral("ANA"), QStringLiteral("ΩMEGA"));
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("MEGA")));
    }
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'ANA'")) && q.next());
    EXPECT_EQ(q.value(0).toString(), CodificaSenha(QStringLiteral("NOVA1"), 8));
}
