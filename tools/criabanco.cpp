// Creates a Firebird database file and runs SQL scripts on it.
//   criabanco [--substituir] ARQUIVO.fdb SCRIPT.sql [SCRIPT.sql ...]
// User and password come from USUARIOBANCOVELTRAX / SENHABANCOVELTRAX when
// set (the embedded engine does not check them).

#include "base/erro.h"
#include "data/firebird.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool substituir = args.removeAll(QStringLiteral("--substituir")) > 0;
    if (args.size() < 1) {
        std::fprintf(stderr, "uso: criabanco [--substituir] ARQUIVO.fdb [SCRIPT.sql ...]\n");
        return 2;
    }
    const QString arquivo = QFileInfo(args.takeFirst()).absoluteFilePath();
    if (QFileInfo::exists(arquivo)) {
        if (!substituir) {
            std::fprintf(stderr, "O arquivo %s já existe (use --substituir).\n", qPrintable(arquivo));
            return 1;
        }
        QFile::remove(arquivo);
    }
    firebird::Parametros p{arquivo, qEnvironmentVariable("USUARIOBANCOVELTRAX", QStringLiteral("SYSDBA")),
                           qEnvironmentVariable("SENHABANCOVELTRAX")};
    try {
        QStringList scripts;
        for (const QString& script : args) {
            QFile f(script);
            if (!f.open(QIODevice::ReadOnly))
                throw Erro(QStringLiteral("Não foi possível ler o arquivo %1.").arg(script));
            scripts << QString::fromUtf8(f.readAll());
        }
        firebird::criaBancoComScripts(p, scripts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(mensagemDe(e).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
        return 1;
    }
    std::printf("Banco criado: %s\n", qPrintable(arquivo));
    return 0;
}
