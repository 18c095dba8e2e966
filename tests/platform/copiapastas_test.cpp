#include "platform/erroplataforma.h"
#include "platform/copiapastas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

void grava(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void criaZip(const QString& caminho, const std::vector<std::pair<const char*, const char*>>& entradas) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_TRUE(z);
    for (const auto& [nome, dados] : entradas) {
        zip_source_t* s = zip_source_buffer(z, dados, strlen(dados), 0);
        ASSERT_GE(zip_file_add(z, nome, s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

TEST(CopiaPastas, CopiaItensComFiltroESubstitui) {
    QTemporaryDir dir;
    const QString origem = dir.filePath(QStringLiteral("origem"));
    const QString destino = dir.filePath(QStringLiteral("destino"));
    grava(origem + QStringLiteral("/a.xml"), "a");
    grava(origem + QStringLiteral("/B.XML"), "b");
    grava(origem + QStringLiteral("/c.txt"), "c");
    grava(origem + QStringLiteral("/.oculto.xml"), "o");
    grava(origem + QStringLiteral("/sub.xml/d.txt"), "d");
    grava(destino + QStringLiteral("/a.xml"), "velho");

    platform::copiaItensPasta(origem, destino, QStringLiteral("*.xml"));
    EXPECT_EQ(le(destino + QStringLiteral("/a.xml")), QByteArray("a"));
    EXPECT_EQ(le(destino + QStringLiteral("/B.XML")), QByteArray("b"));
    EXPECT_EQ(le(destino + QStringLiteral("/.oculto.xml")), QByteArray("o"));
    EXPECT_EQ(le(destino + QStringLiteral("/sub.xml/d.txt")), QByteArray("d"));
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/c.txt")));

    platform::copiaItensPasta(origem, destino, QString());
    EXPECT_EQ(le(destino + QStringLiteral("/c.txt")), QByteArray("c"));
    EXPECT_THROW(platform::copiaItensPasta(dir.filePath(QStringLiteral("nao-ha")), destino, QString()), platform::ErroPlataforma);
    EXPECT_THROW(platform::copiaItensPasta(origem, dir.filePath(QStringLiteral("nao-ha")), QString()), platform::ErroPlataforma);
}

TEST(CopiaPastas, ZipComoPasta) {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("notas.zip"));
    criaZip(zip, {{"nota1.xml", "<n1/>"}, {"pasta/nota2.xml", "<n2/>"}, {"leia.txt", "t"}});
    const QString destino = dir.filePath(QStringLiteral("destino"));
    QDir().mkpath(destino);
    platform::copiaItensPasta(zip, destino, QStringLiteral("*.xml"));
    EXPECT_EQ(le(destino + QStringLiteral("/nota1.xml")), QByteArray("<n1/>"));
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/leia.txt")));
    EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/pasta/nota2.xml")));  // the folder "pasta" does not match
    platform::copiaItensPasta(zip, destino, QString());
    EXPECT_EQ(le(destino + QStringLiteral("/pasta/nota2.xml")), QByteArray("<n2/>"));
}

TEST(CopiaPastas, ZipComCaminhoParaForaEhRecusado) {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("mau.zip"));
    criaZip(zip, {{"../fora.txt", "x"}});
    const QString destino = dir.filePath(QStringLiteral("destino"));
    QDir().mkpath(destino);
    EXPECT_THROW(platform::copiaItensPasta(zip, destino, QString()), platform::ErroPlataforma);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fora.txt"))));
}
