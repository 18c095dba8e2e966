#include "platform/pastaprograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {
namespace {
QMutex g_mutex;
QString g_pasta;

QString comBarra(QString p) {
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}
}  // namespace

QString pastaPrograma() {
    {
        QMutexLocker lock(&g_mutex);
        if (!g_pasta.isEmpty()) return g_pasta;
    }
    QString p = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QDir::currentPath();
    return comBarra(p);
}

void definePastaPrograma(const QString& pasta) {
    QMutexLocker lock(&g_mutex);
    g_pasta = pasta.isEmpty() ? QString() : comBarra(QDir::cleanPath(pasta));
}

QString localizaArquivo(const QString& pasta, const QString& nome) {
    QDir dir(pasta);
    const QString direto = dir.filePath(nome);
    if (QFileInfo::exists(direto)) return direto;
    const QStringList entradas = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entradas)
        if (e.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return direto;
}

QString arquivoNaPastaPrograma(const QString& nome) { return localizaArquivo(pastaPrograma(), nome); }

bool existeArquivo(const QString& pasta, const QString& nome) {
    return QFileInfo(localizaArquivo(pasta, nome)).isFile();
}

}  // namespace platform
