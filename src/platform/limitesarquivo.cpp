/*
 * Asks the operating system for the name and path limits that hold in a folder, with fixed values
 * where it gives none, and measures texts in the encoded bytes those limits count.
 */
#include "platform/limitesarquivo.h"

#include <QFile>
#include <climits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

#ifdef Q_OS_UNIX
int limite(const QString& pasta, int nome, long padrao) {
    const long v = ::pathconf(QFile::encodeName(pasta.isEmpty() ? QStringLiteral(".") : pasta).constData(), nome);
    // pathconf gives -1 both on an error, such as a missing folder, and when there is no limit;
    // either way padrao is used.
    return static_cast<int>(v > 0 && v < INT_MAX ? v : padrao);
}
#endif

}  // namespace

int maximoBytesNome(const QString& pasta) {
#ifdef Q_OS_UNIX
    return limite(pasta, _PC_NAME_MAX, NAME_MAX);
#else
    Q_UNUSED(pasta);
    return 255;
#endif
}

int maximoBytesCaminho(const QString& pasta) {
#ifdef Q_OS_UNIX
    return limite(pasta, _PC_PATH_MAX, PATH_MAX);
#else
    Q_UNUSED(pasta);
    return 260;
#endif
}

qsizetype bytesNoSistema(const QString& texto) { return QFile::encodeName(texto).size(); }

}  // namespace platform
