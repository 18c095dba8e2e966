/*
 * Decides which folder the program keeps its files in, and finds files there without regard to
 * case. pastaPrograma gives the folder set by definePastaPrograma, or else the executable's;
 * pastaGravacao uses it when pastaGravavel finds that it takes new files, and otherwise turns to a
 * folder of the user. The chosen folder and the results of the write trials are shared by the
 * process under one mutex.
 */
#include "platform/pastaprograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {
namespace {
// Not recursive: a function that holds it must not call pastaPrograma or pastaGravavel, which lock
// it themselves.
QMutex g_mutex;
QString g_pasta;
QHash<QString, bool> g_gravaveis;  // folders tried, by path (under g_mutex)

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
    // applicationDirPath needs an application object; before one exists, the current folder is
    // used.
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
    // Reached only when the exact spelling is absent, which spares the listing in the usual case.
    const QStringList entradas = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entradas)
        if (e.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return direto;
}

QString arquivoNaPastaPrograma(const QString& nome) { return localizaArquivo(pastaPrograma(), nome); }

bool existeArquivo(const QString& pasta, const QString& nome) {
    // localizaArquivo may return a path that does not exist or a folder of that exact name; isFile
    // refuses both.
    return QFileInfo(localizaArquivo(pasta, nome)).isFile();
}

bool pastaGravavel(const QString& pasta) {
    QFileInfo fi(pasta);
    fi.setCaching(false);
    if (!fi.isDir() || !fi.isWritable()) return false;  // what the system grants, asked each time
    const QString chave = fi.absoluteFilePath();
    {
        QMutexLocker lock(&g_mutex);
        const auto it = g_gravaveis.constFind(chave);
        if (it != g_gravaveis.constEnd()) return *it;
    }
    // The trial runs outside the mutex, so two threads may both try a folder. The file is deleted
    // when teste goes out of scope.
    QTemporaryFile teste(QDir(chave).filePath(QStringLiteral(".gravavel-XXXXXX")));
    const bool gravavel = teste.open();
    QMutexLocker lock(&g_mutex);
    g_gravaveis.insert(chave, gravavel);
    return gravavel;
}

QString pastaGravacao(Gravacao tipo) {
    const QString programa = pastaPrograma();
    if (pastaGravavel(programa)) return programa;
    QString pasta = QStandardPaths::writableLocation(tipo == Gravacao::Configuracao
                                                         ? QStandardPaths::GenericConfigLocation
                                                         : QStandardPaths::GenericDataLocation);
    if (pasta.isEmpty()) pasta = QDir::tempPath();  // no home folder at all
    pasta = comBarra(QDir::cleanPath(pasta + QStringLiteral("/Pelvantori")));
    QDir().mkpath(pasta);
    return pasta;
}

QString arquivoGravacao(const QString& nome, Gravacao tipo) { return localizaArquivo(pastaGravacao(tipo), nome); }

}  // namespace platform
