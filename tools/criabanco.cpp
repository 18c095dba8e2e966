// Creates a Firebird database file and runs SQL scripts on it.
//   criabanco [--substituir] ARQUIVO.fdb SCRIPT.sql [SCRIPT.sql ...]
// (--help prints this use; any other name beginning with "-" is refused).
// User and password come from USUARIOBANCOVELTRAX / SENHABANCOVELTRAX when
// set (the embedded engine does not check them).

#include "base/erro.h"
#include "data/firebird.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int uso(const QString& erro) {
    if (!erro.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(erro));
    std::fprintf(erro.isEmpty() ? stdout : stderr, "uso: criabanco [--substituir] ARQUIVO.fdb [SCRIPT.sql ...]\n");
    return erro.isEmpty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool substituir = false;
    QStringList args;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--help")) return uso(QString());
        if (a == QLatin1String("--substituir")) substituir = true;
        else if (a.startsWith(QLatin1Char('-'))) return uso(QStringLiteral("Argumento inválido: %1").arg(a));
        else args << a;
    }
    if (args.isEmpty()) return uso(QStringLiteral("Falta o arquivo do banco."));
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
