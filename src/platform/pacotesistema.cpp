/*
 * Runs dpkg-query to search for the owner of a path and takes the package name from its standard
 * output. A missing program, a timeout, a failed exit or no matching line all end in an empty
 * text. The caller is blocked until the process ends or the time runs out.
 */
#include "platform/pacotesistema.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

QString pacoteDoArquivo(const QString& arquivo) {
    const QString dpkgQuery = QStandardPaths::findExecutable(QStringLiteral("dpkg-query"));
    if (dpkgQuery.isEmpty()) return {};
    QFileInfo fi(arquivo);
    // canonicalFilePath resolves symbolic links but is empty for a file that does not exist, so
    // the absolute path stands in.
    const QString caminho = fi.canonicalFilePath().isEmpty() ? fi.absoluteFilePath() : fi.canonicalFilePath();
    QProcess dpkg;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    dpkg.setProcessEnvironment(ambiente);
    dpkg.setStandardErrorFile(QProcess::nullDevice());
    dpkg.start(dpkgQuery, {QStringLiteral("--search"), QStringLiteral("--"), caminho});
    if (!dpkg.waitForFinished(10000)) {
        dpkg.kill();
        dpkg.waitForFinished(1000);
        return {};
    }
    if (dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0) return {};
    // "package[:arch][, package…]: /path" a line; the argument is taken as a
    // pattern, so only the line of this very path counts ("diversion by …"
    // lines name no owner).
    const QString fimLinha = QStringLiteral(": ") + caminho;
    for (const QString& linha : QString::fromLocal8Bit(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!linha.endsWith(fimLinha) || linha.startsWith(QLatin1String("diversion by "))) continue;
        const QString pacotes = linha.left(linha.size() - fimLinha.size());
        // "foo:amd64, bar" gives "foo": the first package listed, without its architecture.
        QString pacote = pacotes.section(QLatin1Char(','), 0, 0).trimmed();
        return pacote.section(QLatin1Char(':'), 0, 0);
    }
    return {};
}

}  // namespace platform
