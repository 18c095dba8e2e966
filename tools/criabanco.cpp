// Creates a Firebird database file and runs SQL scripts on it.
//   criabanco [--substituir] ARQUIVO.fdb SCRIPT.sql [SCRIPT.sql ...]
// User and password come from USUARIOBANCOVELTRAX / SENHABANCOVELTRAX when
// set (the embedded engine does not check them).

#include "common/erro.h"
#include "data/firebird.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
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
        firebird::criaBanco(p);
        {
            QSqlDatabase db = firebird::configura(QStringLiteral("criabanco"), p);
            if (!db.open()) throw Erro(QStringLiteral("Não foi possível abrir o banco criado."));
            for (const QString& script : args) {
                QFile f(script);
                if (!f.open(QIODevice::ReadOnly))
                    throw Erro(QStringLiteral("Não foi possível ler o arquivo %1.").arg(script));
                firebird::executaScript(db, QString::fromUtf8(f.readAll()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("criabanco"));
    } catch (const std::exception& e) {
        QFile::remove(arquivo);  // never leave a half-built database behind
        std::fprintf(stderr, "%s\n", qPrintable(mensagemDe(e)));
        return 1;
    }
    std::printf("Banco criado: %s\n", qPrintable(arquivo));
    return 0;
}
