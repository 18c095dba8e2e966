#pragma once
// The command line of the program and its tools, read by Qt's parser in one
// way everywhere:
//   - -h/--help prints the use (and the description, from which the manual
//     pages are made) on the standard output, -v/--version the program's
//     version; both end with status 0 and do nothing else, whatever else the
//     line holds;
//   - an unknown option, an option without its value or a bad argument is
//     refused on the standard error, with the reason and the use line, and
//     the tool's own status for bad arguments.
// Qt's own words of the use ("Uso:", "Opções:", "Argumentos:") come from
// Qt's Portuguese translation.
//
//   QCoreApplication app(argc, argv);
//   LinhaComando linha(QStringLiteral("Cria …"), 2);
//   const QCommandLineOption substituir(QStringLiteral("substituir"), QStringLiteral("…"));
//   linha.parser().addOption(substituir);
//   linha.parser().addPositionalArgument(…);
//   if (const std::optional<int> fim = linha.le()) return *fim;
//   if (…) return linha.recusa(QStringLiteral("Falta o arquivo do banco."));

#include <QCommandLineParser>
#include <QString>
#include <optional>

class LinhaComando {
public:
    // descricao: what the program does, its files and its exit statuses, in
    // lines of at most 79 characters, paragraphs apart by an empty line.
    // situacaoErro: the status of a refused command line.
    LinhaComando(const QString& descricao, int situacaoErro);

    QCommandLineParser& parser() { return m_parser; }

    // Reads the application's arguments. Empty: go on; otherwise the status
    // to end the program with (after --help, --version or a refusal).
    std::optional<int> le();
    // The same on a given list (its first item is the program).
    std::optional<int> le(const QStringList& argumentos);

    // Refuses the command line: the reason and the use line on the standard
    // error; returns the status to end with.
    int recusa(const QString& motivo) const;

    // The text of --help, the program named by its file name (not its path).
    QString ajuda() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_ajuda;
    QCommandLineOption m_versao;
    int m_situacaoErro;
    QString m_programa;
};

// Prints text on a standard stream as UTF-8, with a line end.
void EscreveLinha(FILE* saida, const QString& texto);
