/*
 * Checks the copying of a folder's items, or of a zip archive treated as a folder, into an
 * existing destination, with an optional name filter. Each test builds its source and destination
 * in a temporary folder, runs the copy and reads the results back from disk. The last two tests
 * cover paths that would leave the destination, by ".." or through a symbolic link: the copy has
 * to throw and leave what is outside untouched.
 */
#include "platform/erroplataforma.h"
#include "platform/copiapastas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Creates the parent folders too, so writing "sub.xml/d.txt" also makes the folder sub.xml. It
// returns void because ASSERT needs that.
void grava(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Entry names are stored as given, "../" included, which the refusal tests depend on. ZIP_TRUNCATE
// discards an archive already at that path, so a loop can reuse one name.
void criaZip(const QString& caminho, const std::vector<std::pair<const char*, const char*>>& entradas) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_TRUE(z);
    for (const auto& [nome, dados] : entradas) {
        // The final 0 leaves the buffer with the caller, and libzip reads it only in zip_close, so
        // the data has to live until then. String literals do.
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
    // The pattern *.xml has to match B.XML as well, and the hidden file. The folder sub.xml
    // matches by its own name and then brings d.txt along, although that name does not match.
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

    // An empty filter takes everything, so c.txt, left out before, now arrives.
    platform::copiaItensPasta(origem, destino, QString());
    EXPECT_EQ(le(destino + QStringLiteral("/c.txt")), QByteArray("c"));
    // Source and destination must both exist already; the copy creates neither and throws.
    EXPECT_THROW(platform::copiaItensPasta(dir.filePath(QStringLiteral("nao-ha")), destino, QString()), platform::ErroPlataforma);
    EXPECT_THROW(platform::copiaItensPasta(origem, dir.filePath(QStringLiteral("nao-ha")), QString()), platform::ErroPlataforma);
}

TEST(CopiaPastas, ZipComoPasta) {
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("notas.zip"));
    criaZip(zip, {{"nota1.xml", "<n1/>"}, {"pasta/nota2.xml", "<n2/>"}, {"leia.txt", "t"}});
    const QString destino = dir.filePath(QStringLiteral("destino"));
    QDir().mkpath(destino);
    // The filter is applied to the top level of the archive, as it would be to a folder.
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
    // From "destino" this name leads to fora.txt beside it, still inside the temporary folder,
    // where the test can look for it.
    criaZip(zip, {{"../fora.txt", "x"}});
    const QString destino = dir.filePath(QStringLiteral("destino"));
    QDir().mkpath(destino);
    EXPECT_THROW(platform::copiaItensPasta(zip, destino, QString()), platform::ErroPlataforma);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("fora.txt"))));
}

// A symbolic link already in the destination (to a folder or a file outside
// it) would carry what is copied through it out of the destination: such an
// item is refused, from an archive (which then writes nothing) or a folder.
TEST(CopiaPastas, LigacaoNoDestinoParaForaEhRecusada) {
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("destino"));
    const QString fora = dir.filePath(QStringLiteral("fora"));
    QDir().mkpath(destino);
    QDir().mkpath(fora);
    grava(fora + QStringLiteral("/alvo.txt"), "intacto");
    // QFile::link takes the target first and the link second. These links lead to an outside
    // folder, an outside file and a path that does not exist.
    ASSERT_TRUE(QFile::link(fora, destino + QStringLiteral("/pasta")));
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/alvo.txt"), destino + QStringLiteral("/arquivo.txt")));
    // An existence check follows links and reports a broken one as absent, yet writing through it
    // would create its target outside.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nao-ha")), destino + QStringLiteral("/quebrada")));
    // A link that stays inside is a path like any other.
    QDir().mkpath(destino + QStringLiteral("/dentro"));
    ASSERT_TRUE(QFile::link(destino + QStringLiteral("/dentro"), destino + QStringLiteral("/atalho")));

    // The cases are a file below the linked folder, the folder entry itself, the linked file, the
    // broken link, a detour through the harmless link and a plain "..".
    for (const char* entrada : {"pasta/novo.txt", "pasta/", "arquivo.txt", "quebrada", "atalho/../pasta/x.txt", "../fora/y.txt"}) {
        SCOPED_TRACE(entrada);
        const QString zip = dir.filePath(QStringLiteral("mau.zip"));
        // The good entry comes first, so a copy that checked each entry just before writing it
        // would leave primeiro.txt behind. The whole archive has to be checked before the first
        // write.
        criaZip(zip, {{"primeiro.txt", "1"}, {entrada, "x"}});
        EXPECT_THROW(platform::copiaItensPasta(zip, destino, QString()), platform::ErroPlataforma);
        EXPECT_FALSE(QFile::exists(destino + QStringLiteral("/primeiro.txt")));  // nothing was written
    }
    EXPECT_EQ(QDir(fora).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("alvo.txt")});
    EXPECT_EQ(le(fora + QStringLiteral("/alvo.txt")), QByteArray("intacto"));

    const QString zip = dir.filePath(QStringLiteral("bom.zip"));
    // "atalho" leads to "dentro", inside the destination, so this entry is accepted and lands
    // there.
    criaZip(zip, {{"atalho/nota.xml", "<n/>"}});
    platform::copiaItensPasta(zip, destino, QString());
    EXPECT_EQ(le(destino + QStringLiteral("/dentro/nota.xml")), QByteArray("<n/>"));

    // From a folder: its sub-folder "pasta" would go through the link.
    const QString origem = dir.filePath(QStringLiteral("origem"));
    grava(origem + QStringLiteral("/pasta/novo.txt"), "x");
    EXPECT_THROW(platform::copiaItensPasta(origem, destino, QString()), platform::ErroPlataforma);
    EXPECT_FALSE(QFile::exists(fora + QStringLiteral("/novo.txt")));
}
