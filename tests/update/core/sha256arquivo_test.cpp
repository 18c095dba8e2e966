// The SHA-256 of a file's contents and the incremental SHA-256, against the
// standard's known digests: empty, "abc", and a million "a" (read in blocks).

#include "update/core/arquivoexecutavel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Sha256Arquivo, ResumosConhecidos) {
    struct Caso {
        QByteArray conteudo;
        const char* resumo;
    } casos[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resumo);
        const QString arquivo = pasta.filePath(QStringLiteral("a%1").arg(n++));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.conteudo), c.conteudo.size());
        f.close();
        EXPECT_EQ(Sha256Arquivo(arquivo).toHex(), QByteArray(c.resumo));

        TSha256 h;  // in uneven pieces
        for (qsizetype i = 0; i < c.conteudo.size(); i += 7)
            h.adiciona(c.conteudo.constData() + i, std::min<qsizetype>(7, c.conteudo.size() - i));
        EXPECT_EQ(h.resultado().toHex(), QByteArray(c.resumo));
    }
    EXPECT_TRUE(Sha256Arquivo(pasta.filePath(QStringLiteral("nao-existe"))).isEmpty());
}

}  // namespace
