#pragma once
// The file log: technical events (connection failures, the steps of the XML
// mailing, the login's progress) in one text file per day under
// <program folder>/log/ (under ~/.local/share/Pelvantori/log/ when the
// program folder cannot be written: platform::pastaGravacao).
//
//   getLogArquivo()->Erro(this, "Falha ao conectar");        // a QObject
//   getLogArquivo()->Info("TConexao", "Conexão aberta");     // a class name
//   getLogArquivo()->Alerta(nullptr, "sem origem");          // shows [*]
//
// Origin: the class name of the object that logs. A QObject gives its
// metaObject()->className() (a subclass needs Q_OBJECT to show its own name);
// classes that are not QObjects pass their name as text. nullptr or an empty
// text means "no origin" and shows a single "*" between the brackets.
//
// A line is
//   yyyy-MM-dd HH:mm:ss TTTTTTTT NIVEL : [Origem padded to 32] mensagem\r\n
// where the time and the thread id (8 upper-case hex digits) are those of the
// worker that writes it. Lines are written in Windows-1252; a character with
// no Windows-1252 form is written as "<U+XXXX>" (its code point in upper-case
// hex, at least four digits) so the rest of the line is kept.
//
// Writing never blocks or raises to the caller: each line is a task on the
// log's own thread pool, and every task holds one process-wide lock from
// opening the file to closing it, so lines never interleave. A line that
// cannot be written (16 attempts to open, 1-16 ms apart) is dropped silently.

#include <QDateTime>
#include <QMutex>
#include <QRunnable>
#include <QString>
#include <functional>

class QObject;

class TLogArquivo {
public:
    // Gives "now"; tests inject their own to cross midnight at will.
    using Relogio = std::function<QDateTime()>;

    // nome: base name of the files (empty = the executable's name without its
    // extension). diario: one dated file per day, and a start line.
    explicit TLogArquivo(const QString& nome = QString(), bool diario = true, Relogio relogio = {});
    // Writes the end line after every pending line, then returns.
    ~TLogArquivo();

    TLogArquivo(const TLogArquivo&) = delete;
    TLogArquivo& operator=(const TLogArquivo&) = delete;

    void Info(const QObject* origem, const QString& mensagem);
    void Info(const QString& origem, const QString& mensagem);
    void Erro(const QObject* origem, const QString& mensagem);
    void Erro(const QString& origem, const QString& mensagem);
    void Alerta(const QObject* origem, const QString& mensagem);
    void Alerta(const QString& origem, const QString& mensagem);
    void Debug(const QObject* origem, const QString& mensagem);
    void Debug(const QString& origem, const QString& mensagem);

    // Hands the line to a worker and returns at once.
    void Registra(const QString& origem, const QString& nivel, const QString& mensagem);
    void Registra(const QObject* origem, const QString& nivel, const QString& mensagem);

    // The current file; from the first call of a new day, the dated file of
    // that day (also when the log was opened as not daily).
    QString getArquivo();

    // Starts an archiving pass over the log folder on a worker; returns at once.
    void ValidaLogs();

    // The log folder, ending in '/': pastaLog(). When the program folder is
    // moved (definePastaPrograma), the log follows it on its next line and
    // creates the folder there.
    QString getPasta() const;

    // Waits until every line and archiving pass issued so far is done (tests,
    // program shutdown).
    static void aguardaGravacao();

    // <program folder>/log/, or the user's data folder's log/ when the
    // program folder cannot be written (platform::pastaGravacao).
    static QString pastaLog();
    // Class name of a QObject, empty for nullptr.
    static QString nomeClasse(const QObject* objeto);

private:
    QString nomeArquivo(const QDateTime& dia, bool diario) const;

    mutable QMutex FTrava;  // guards FArquivo/FData between issuing threads
    QString FPasta;
    QString FArquivo;
    QDateTime FData;
    QString FNome;
    Relogio FRelogio;
};

// The process's log: daily files named after the executable. Created on first
// use, destroyed (writing the end line) at program end.
TLogArquivo* getLogArquivo();

// Writes one line (a task of the log's pool).
class TLogThread : public QRunnable {
public:
    TLogThread(const QString& arquivo, const QString& origem, const QString& nivel,
               const QString& mensagem, TLogArquivo::Relogio relogio);
    void run() override;

    // The whole body, in the calling thread: open (16 attempts), format, write,
    // close. Returns false when the line was dropped.
    static bool grava(const QString& arquivo, const QString& origem, const QString& nivel,
                      const QString& mensagem, const TLogArquivo::Relogio& relogio);
    // The formatted line without its CR LF.
    static QString formataLinha(const QDateTime& momento, quint32 thread, const QString& origem,
                                const QString& nivel, const QString& mensagem);
    // Windows-1252 bytes; characters outside it become "<U+XXXX>".
    static QByteArray codifica(const QString& texto);
    // Id of the calling thread as the OS knows it.
    static quint32 idThread();

private:
    QString FArquivo;
    QString FOrigem;
    QString FNivel;
    QString FMensagem;
    TLogArquivo::Relogio FRelogio;
};

// Moves log files larger than 10 MiB into zip archives (a task of the log's pool).
//
// Every file of the folder matching "*.txt*" larger than 10,485,760 bytes goes
// into <folder><name without extension>-yyyy-MM-dd.zip as an entry without
// path. An archive that already exists keeps its entries; when it already
// holds an entry of that name, the new one is added as "<name>-2<ext>",
// "<name>-3<ext>"… so no earlier content is replaced. The file is removed only
// after the archive was written and closed successfully; on any failure it
// stays where it was and nothing is reported. Each file is archived under the
// log's write lock, so no line written meanwhile is lost with it.
class TValidaLogThread : public QRunnable {
public:
    TValidaLogThread(const QString& pasta, TLogArquivo::Relogio relogio);
    void run() override;

    // One archiving pass now, in the calling thread. Returns how many files
    // were moved into archives.
    static int arquiva(const QString& pasta, const QDateTime& agora);

    static constexpr qint64 TamanhoMaximo = 10485760;

private:
    QString FPasta;
    TLogArquivo::Relogio FRelogio;
};
