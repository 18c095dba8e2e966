/*
 * Builds the print file paths from one folder, which DefinePastaImpressao can replace; no folder
 * is created here. mutexPasta guards pastaDefinida, where an empty text means the default folder.
 */
#include "print/pastaimpressao.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex mutexPasta;
QString pastaDefinida;

QString comBarra(QString pasta) {
    pasta = QDir::cleanPath(pasta);
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

}  // namespace

QString PastaImpressao() {
    {
        QMutexLocker lock(&mutexPasta);
        if (!pastaDefinida.isEmpty()) return pastaDefinida;
    }
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (pasta.isEmpty()) pasta = QDir::tempPath() + QStringLiteral("/Pelvantori");
    return comBarra(pasta);
}

void DefinePastaImpressao(const QString& pasta) {
    QMutexLocker lock(&mutexPasta);
    // Made absolute at this moment, so a later change of the current folder does not move it.
    pastaDefinida = pasta.isEmpty() ? QString() : comBarra(QDir(pasta).absolutePath());
}

QString PastaSpool() { return PastaImpressao() + QStringLiteral("Tavrenis/Tmp/"); }

QString ArquivoPaginasPadrao() { return PastaImpressao() + QStringLiteral("filepage1.txt"); }
