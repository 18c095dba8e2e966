// Creates a Firebird database file and runs SQL scripts on it.
//   criabanco [--substituir] ARQUIVO.fdb [SCRIPT.sql ...]
// (--help prints the use; an unknown option is refused with status 2).
// User and password come from USUARIOBANCOVELTRAX / SENHABANCOVELTRAX when
// set (the embedded engine does not check them).

#include "base/erro.h"
#include "base/linhacomando.h"
#include "data/firebird.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LinhaComando linha(QStringLiteral(
        "Cria um arquivo de banco Firebird (motor embutido) e roda nele os scripts SQL,\n"
        "na ordem dada (db/schema.sql e db/demo.sql dão o banco da demonstração).\n"
        "Usuário e senha vêm de USUARIOBANCOVELTRAX e SENHABANCOVELTRAX quando definidos\n"
        "(o motor embutido não os confere).\n"
        "\n"
        "Código de saída: 0 banco criado; 1 o arquivo já existe (sem --substituir) ou\n"
        "um script falhou; 2 linha de comando recusada."), 2);
    const QCommandLineOption substituir(QStringLiteral("substituir"),
                                        QStringLiteral("Substitui o arquivo quando ele já existe."));
    linha.parser().addOption(substituir);
    linha.parser().addPositionalArgument(QStringLiteral("ARQUIVO.fdb"), QStringLiteral("O arquivo do banco a criar."));
    linha.parser().addPositionalArgument(QStringLiteral("SCRIPT.sql"), QStringLiteral("Scripts SQL a rodar nele, em ordem."),
                                         QStringLiteral("[SCRIPT.sql ...]"));
    if (const std::optional<int> fim = linha.le()) return *fim;
    const bool substitui = linha.parser().isSet(substituir);
    QStringList args = linha.parser().positionalArguments();
    if (args.isEmpty()) return linha.recusa(QStringLiteral("Falta o arquivo do banco."));
    const QString arquivo = QFileInfo(args.takeFirst()).absoluteFilePath();
    if (QFileInfo::exists(arquivo)) {
        if (!substitui) {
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
