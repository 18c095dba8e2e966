// The program's settings from "Pelvantori.ini": a large settings file (20,000
// sections of other programs' settings) is read from disk once for all the
// settings the start reads, not once per setting.

#include "base/configuracao.h"
#include "base/criptografia.h"
#include "platform/pastaprograma.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

TEST(Configuracao, ArquivoGrandeLidoUmaVezParaTodasAsConfiguracoes) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("Pelvantori.ini"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20000; ++i) f.write("[Outro" + QByteArray::number(i) + "]\r\nChave=" + QByteArray::number(i) + "\r\n");
        f.write("[Configuracao]\r\nModuloEstado=65536\r\nNomeFabricanteExibido=Fabricante\r\n");
    }
    QThread::msleep(1200);  // at rest, as a settings file is at the start
    platform::definePastaPrograma(pasta.path());
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(caminho).constData(), IN_OPEN), 0);

    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(configuracao::valorInteiro(configuracao::ModuloEstado, 1, 1, 65536), 65536);
        EXPECT_EQ(configuracao::valor("NomeFabricanteExibido", QString()), QStringLiteral("Fabricante"));
        EXPECT_EQ(configuracao::senhaPadraoBanco(), QStringLiteral("plumtrove"));  // not in the file: its default
        ParametrosCifraPrincipal();
    }

    int aberturas = 0;
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++aberturas;
    ::close(fd);
    platform::definePastaPrograma(QString());
    EXPECT_EQ(aberturas, 1);
}
