// Benchmark of the SINTEGRA generation on large months (not a test: run it
// with scripts/benchmark.sh).
//
//   benchsintegra [--tamanho N [--sem-quarto]] [--semente N] [--pasta DIR]
//                 [--repeticoes N] [--grava-digest]
//
// For the months of gerademo at sizes 5,000, 20,000 and 80,000 (or at N and
// N/4, or N alone), each made once in an embedded database kept in DIR
// between runs (the time its making took kept beside it), three programs
// are run, one after the other, as many times as asked:
//   - the floor: a child process reads once every row of the period and
//     branch that the file is built from, one plain statement per source
//     table, through Firebird's own API (firebird::TLeitor), fetching each
//     row and discarding it. It is the shape of the statements the file
//     needs, not the physical limit: a program that reads less, or reads
//     it otherwise, can go below it;
//   - the Qt yardstick: the same reads through Qt SQL (QSqlQuery, every
//     value read), as the rest of the program reads;
//   - the generation: build/gerasintegra writes the whole file.
// Each is measured from outside: wall time, CPU time (user + system, from
// the child's resource usage) and peak memory (max RSS), the times kept the
// least of the repetitions; and from the engine: the pages it fetched from
// its cache for the run (every connection of the run to the database),
// which do not drift with the machine's load as times do. The file's
// SHA-256 is compared with bench/digests.txt, so that a change made for
// speed cannot change a byte of the file (--grava-digest records it).
//
//   benchsintegra --le-piso BANCO / --le-qt BANCO
// are the two readers, run by the benchmark itself as child processes: they
// print the rows read and the pages fetched.

#include "base/linhacomando.h"
#include "data/firebird.h"
#include "data/leitorfirebird.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const QString kFilial = QStringLiteral("01");
const QDate kInicio(2024, 2, 1);
const QDate kFim(2024, 2, 29);

QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end; returns its exit status, wall time, CPU time
// (user + system) and peak memory (KiB).
struct Processo {
    int status = -1;
    qint64 ms = 0;
    qint64 cpuMs = 0;
    long maxRssKiB = 0;
};

qint64 msDe(const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; }

// Standard output to saidaPadrao; standard error to saidaErros when given.
Processo roda(const QString& programa, const QStringList& argumentos, const QString& saidaPadrao,
              const QString& saidaErros = QString()) {
    std::vector<QByteArray> textos;
    textos.push_back(programa.toLocal8Bit());
    for (const QString& a : argumentos) textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    const QByteArray destino = saidaPadrao.toLocal8Bit();
    posix_spawn_file_actions_addopen(&acoes, 1, destino.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray erros = saidaErros.toLocal8Bit();
    if (!erros.isEmpty())
        posix_spawn_file_actions_addopen(&acoes, 2, erros.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Processo r;
    QElapsedTimer relogio;
    relogio.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&acoes);
        return r;
    }
    int status = 0;
    rusage uso{};
    wait4(pid, &status, 0, &uso);
    r.ms = relogio.elapsed();
    posix_spawn_file_actions_destroy(&acoes);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuMs = msDe(uso.ru_utime) + msDe(uso.ru_stime);
    r.maxRssKiB = uso.ru_maxrss;
    return r;
}

// The rows the file is built from: each source table of the period and
// branch. :E the branch, :I and :F the period.
const std::vector<std::pair<const char*, const char*>>& fontes() {
    static const std::vector<std::pair<const char*, const char*>> f = {
        {"NFSAIDC", "SELECT C.* FROM NFSAIDC C WHERE C.CODEMPRESA = :E AND C.DT_EMISSAO BETWEEN :I AND :F"},
        {"NFSAIDI", "SELECT I.* FROM NFSAIDC C JOIN NFSAIDI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMNF = C.NUMNF "
                    "AND I.SERIE = C.SERIE WHERE C.CODEMPRESA = :E AND C.DT_EMISSAO BETWEEN :I AND :F"},
        {"COMPLNFE", "SELECT E.* FROM NFSAIDC C JOIN COMPLNFE E ON E.CODEMPRESA = C.CODEMPRESA AND E.NUMNF = C.NUMNF "
                     "AND E.SERIE = C.SERIE WHERE C.CODEMPRESA = :E AND C.DT_EMISSAO BETWEEN :I AND :F"},
        {"COMPLNFCE", "SELECT E.* FROM COMPLNFCE E WHERE E.CODEMPRESA = :E"},
        {"PEDIDOC", "SELECT P.* FROM PEDIDOC P WHERE P.CODEMPRESA = :E"},
        {"NFENTRC", "SELECT C.* FROM NFENTRC C WHERE C.CODEMPRESA = :E AND C.DT_ENTRADA BETWEEN :I AND :F"},
        {"NFENTRI", "SELECT I.* FROM NFENTRC C JOIN NFENTRI I ON I.CODEMPRESA = C.CODEMPRESA "
                    "AND I.NUMERONF = C.NUMERONF AND I.CODFORNEC = C.CODFORNEC "
                    "WHERE C.CODEMPRESA = :E AND C.DT_ENTRADA BETWEEN :I AND :F"},
        {"NFENTRCMAT", "SELECT C.* FROM NFENTRCMAT C WHERE C.CODEMPRESA = :E AND C.DT_ENTRADA BETWEEN :I AND :F"},
        {"ENCERRA", "SELECT N.* FROM ENCERRA N WHERE N.CODEMPRESA = :E AND N.DT_MOVIMENTO BETWEEN :I AND :F"},
        {"VENDPDV", "SELECT V.* FROM ENCERRA N JOIN VENDPDV V ON V.CODEMPRESA = N.CODEMPRESA AND V.PDV = N.PDV "
                    "AND V.CUPOM = N.CUPOM WHERE N.CODEMPRESA = :E AND N.DT_MOVIMENTO BETWEEN :I AND :F"},
        {"PDVFISC", "SELECT P.* FROM PDVFISC P WHERE P.CODEMPRESA = :E"},
        {"REDUCAOZ_C", "SELECT R.* FROM REDUCAOZ_C R WHERE R.DATAREDUCAO BETWEEN :I AND :F AND R.NUMSERIE IN "
                       "(SELECT P.NUMSERIEDESCRIPTOGRAFADO FROM PDVFISC P WHERE P.CODEMPRESA = :E)"},
        {"REDUCAOZ_I", "SELECT R.* FROM REDUCAOZ_I R WHERE R.DATAREDUCAO BETWEEN :I AND :F AND R.NUMSERIE IN "
                       "(SELECT P.NUMSERIEDESCRIPTOGRAFADO FROM PDVFISC P WHERE P.CODEMPRESA = :E)"},
        {"ECFGERAL", "SELECT G.* FROM ECFGERAL G WHERE G.CODEMPRESA = :E AND G.DTULTRED BETWEEN :I AND :F"},
        {"SINTEGRA60M", "SELECT S.* FROM SINTEGRA60M S WHERE S.CODEMPRESA = :E AND S.DATAEMISSAO BETWEEN :I AND :F"},
        {"SINTEGRA60A", "SELECT S.* FROM SINTEGRA60A S WHERE S.CODEMPRESA = :E AND S.DATAEMISSAO BETWEEN :I AND :F"},
        {"SINTEGRA60D", "SELECT S.* FROM SINTEGRA60D S WHERE S.CODEMPRESA = :E AND S.DATAEMISSAO BETWEEN :I AND :F"},
        {"SINTEGRA60I", "SELECT S.* FROM SINTEGRA60I S WHERE S.CODEMPRESA = :E AND S.DATAEMISSAO BETWEEN :I AND :F"},
        {"CTE", "SELECT T.* FROM CTE T WHERE T.CODEMPRESA = :E AND CAST(T.DATAEMISSAO AS DATE) BETWEEN :I AND :F"},
        {"CTENFE", "SELECT N.* FROM CTE T JOIN CTENFE N ON N.IDCTE = T.ID WHERE T.CODEMPRESA = :E "
                   "AND CAST(T.DATAEMISSAO AS DATE) BETWEEN :I AND :F"},
        {"INUTILIZACAONFE", "SELECT U.* FROM INUTILIZACAONFE U WHERE U.CODEMPRESA = :E AND U.DATA BETWEEN :I AND :F"},
        {"INUTILIZACAOCTE", "SELECT U.* FROM INUTILIZACAOCTE U WHERE U.CODEMPRESA = :E AND U.DATA BETWEEN :I AND :F"},
        {"CADGNRE", "SELECT G.* FROM CADGNRE G WHERE G.DT_PAGAMENTO BETWEEN :I AND :F"},
        {"PRODUTO", "SELECT P.* FROM PRODUTO P"},
        {"COMPPROD", "SELECT C.* FROM COMPPROD C WHERE C.CODEMPRESA = :E"},
        {"MVGERAL", "SELECT M.* FROM MVGERAL M WHERE M.CODEMPRESA = :E AND M.DT_MOVIMENTO <= :F"},
        {"MVGERALMAT", "SELECT M.* FROM MVGERALMAT M WHERE M.CODEMPRESA = :E AND M.DT_MOVIMENTO <= :F"},
        {"CLIENTE", "SELECT C.* FROM CLIENTE C"},
        {"FORNECE", "SELECT F.* FROM FORNECE F"},
        {"TRANSPT", "SELECT T.* FROM TRANSPT T"},
        {"TANQUES", "SELECT T.* FROM TANQUES T"},
        {"CDOPERC", "SELECT O.* FROM CDOPERC O"},
        {"FILIAIS", "SELECT F.* FROM FILIAIS F WHERE F.CODEMPRESA = :E"},
    };
    return f;
}

// The statement of a source with the branch and period bound, for both
// readers: ":E", ":I" and ":F" in the text.
struct Fonte {
    QString sql;                 // with '?' in place of the names
    std::vector<char> nomes;     // 'E', 'I' or 'F' per placeholder, in order
};

Fonte fonte(const char* texto) {
    Fonte f;
    const QString t = QString::fromLatin1(texto);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char(':') && i + 1 < t.size() &&
            (t[i + 1] == QLatin1Char('E') || t[i + 1] == QLatin1Char('I') || t[i + 1] == QLatin1Char('F'))) {
            f.nomes.push_back(t[i + 1].toLatin1());
            f.sql += QLatin1Char('?');
            ++i;
        } else {
            f.sql += t[i];
        }
    }
    return f;
}

// What a reader read: rows, and the pages the engine fetched for them.
struct Leitura {
    qint64 linhas = 0;
    qint64 paginas = -1;
};

// The floor: every source row through Firebird's own API, fetched and
// discarded. The Qt connection, open the whole run as in the other two,
// names the database for the reader and asks the engine for its pages.
Leitura lePiso(const QString& banco) {
    const QString nome = firebird::novoNomeConexao(QStringLiteral("piso"));
    Leitura r;
    {
        QSqlDatabase db = firebird::configura(nome, {banco, QStringLiteral("SYSDBA"), QString()});
        if (!db.open()) {
            std::fprintf(stderr, "Não foi possível abrir o banco: %s\n", qPrintable(db.lastError().text()));
            std::exit(2);
        }
        firebird::TLeitor leitor(db);
        for (const auto& [tabela, sql] : fontes()) {
            const Fonte f = fonte(sql);
            firebird::TConsultaLeitor q = leitor.Prepara(f.sql);
            for (size_t i = 0; i < f.nomes.size(); ++i) {
                const int p = static_cast<int>(i);
                if (f.nomes[i] == 'E') q.Liga(p, kFilial);
                else q.Liga(p, f.nomes[i] == 'I' ? kInicio : kFim);
            }
            q.Executa();
            while (q.Proxima()) ++r.linhas;
        }
        r.paginas = firebird::paginasBuscadas(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

// The Qt yardstick: the same rows through Qt SQL, every value read.
Leitura leQt(const QString& banco) {
    const QString nome = firebird::novoNomeConexao(QStringLiteral("regua"));
    Leitura r;
    {
        QSqlDatabase db = firebird::configura(nome, {banco, QStringLiteral("SYSDBA"), QString()});
        if (!db.open()) {
            std::fprintf(stderr, "Não foi possível abrir o banco: %s\n", qPrintable(db.lastError().text()));
            std::exit(2);
        }
        for (const auto& [tabela, sql] : fontes()) {
            const Fonte f = fonte(sql);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(f.sql);
            for (char n : f.nomes)
                q.addBindValue(n == 'E' ? QVariant(kFilial) : QVariant(n == 'I' ? kInicio : kFim));
            if (!q.exec()) {
                std::fprintf(stderr, "%s: %s\n", tabela, qPrintable(q.lastError().text()));
                std::exit(2);
            }
            const int colunas = q.record().count();
            while (q.next()) {
                for (int c = 0; c < colunas; ++c) (void)q.value(c);
                ++r.linhas;
            }
        }
        r.paginas = firebird::paginasBuscadas(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

// The least wall and CPU times of the runs, the highest peak memory, the
// least pages fetched (the same run after run, but for the engine's own
// housekeeping).
struct Tempos {
    qint64 ms = -1;
    qint64 cpuMs = -1;
    long maxRssKiB = 0;
    qint64 paginas = -1;
    void soma(const Processo& p, qint64 paginasDaVez = -1) {
        if (ms < 0 || p.ms < ms) ms = p.ms;
        if (cpuMs < 0 || p.cpuMs < cpuMs) cpuMs = p.cpuMs;
        maxRssKiB = std::max(maxRssKiB, p.maxRssKiB);
        if (paginasDaVez >= 0 && (paginas < 0 || paginasDaVez < paginas)) paginas = paginasDaVez;
    }
};

// The making of a month, as measured when it was made (kept beside it).
struct Criacao {
    Tempos tempos;
    QString quando;   // "dd/mm/aaaa hh:mm, carga X"
};

struct Medida {
    int tamanho = 0;
    Tempos piso, regua, geracao;
    Criacao criacao;
    qint64 linhasLidas = 0;
    qint64 linhasArquivo = 0;
    QByteArray digest;
};

// The machine's load: the average of runnable processes over the last
// minute, as /proc/loadavg gives it.
QString carga() {
    const QList<QByteArray> partes = le(QStringLiteral("/proc/loadavg")).split(' ');
    return partes.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(partes.front());
}

const QStringList kOpcoes = {"--opcao", "ckECF", "--opcao", "ckNfSaidC", "--opcao", "ckNfEntrC", "--opcao", "Gera60D",
                             "--opcao", "Gera60I", "--opcao", "ConverterUnidadeNF", "--opcao", "MostraMensagens",
                             "--opcao", "GNRE", "--opcao", "ConsideraNotasInutilizadas=S", "--opcao", "GeraInventario",
                             "--opcao", "reg88EAN", "--opcao", "reg88DV", "--opcao", "reg88STETSTITNF"};

QString g_programa;   // this executable, for the readers' child processes

// Runs one of the readers in a child process; its output is the rows read
// and the pages fetched.
Processo leitor(const char* modo, const QString& banco, const QString& pasta, Leitura* leitura) {
    const QString saida = QDir(pasta).filePath(QStringLiteral("leitura.txt"));
    const Processo p = roda(g_programa, {QLatin1String(modo), banco}, saida);
    if (p.status != 0) {
        std::fprintf(stderr, "A leitura %s falhou (%d).\n", modo, p.status);
        std::exit(2);
    }
    if (leitura) {
        const QList<QByteArray> partes = le(saida).simplified().split(' ');
        leitura->linhas = partes.value(0).toLongLong();
        leitura->paginas = partes.size() > 1 ? partes[1].toLongLong() : -1;
    }
    return p;
}

// The month's file: per size, seed and version of what makes its rows.
QString arquivoDoMes(const QString& pasta, int tamanho, quint64 semente) {
    QByteArray fontes;
    for (const char* f : {"/db/schema.sql", "/db/demo.sql", "/tools/gerademo.cpp", "/src/data/gravadorfirebird.h",
                          "/src/data/gravadorfirebird.cpp"})
        fontes += le(QStringLiteral(PELVANTORI_SOURCE_DIR) + QLatin1String(f));
    const QString versao = QString::fromLatin1(QCryptographicHash::hash(fontes, QCryptographicHash::Sha1).toHex().left(8));
    return QDir(pasta).filePath(QStringLiteral("mes-%1-%2-%3.fdb").arg(tamanho).arg(semente).arg(versao));
}

// Makes the month (once), keeping beside it what its making took: wall, CPU
// and peak memory of gerademo, when, and the machine's load then.
Criacao criaMes(const QString& banco, int tamanho, quint64 semente) {
    const QString nomeCriacao = banco + QStringLiteral(".criacao");
    if (!QFileInfo::exists(banco)) {
        std::printf("Criando o mês de tamanho %d em %s ...\n", tamanho, qPrintable(banco));
        std::fflush(stdout);
        const QString parcial = banco + QStringLiteral(".parcial");
        QFile::remove(parcial);
        firebird::criaBancoComScripts({parcial, QStringLiteral("SYSDBA"), QString()},
                                      {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                                       QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")))});
        const QString cargaAntes = carga();
        const Processo p = roda(QStringLiteral(PELVANTORI_BINARY_DIR "/gerademo"),
                                {QStringLiteral("--semente"), QString::number(semente), QStringLiteral("--tamanho"),
                                 QString::number(tamanho), parcial},
                                QStringLiteral("/dev/null"));
        if (p.status != 0) {
            std::fprintf(stderr, "gerademo falhou (%d).\n", p.status);
            std::exit(2);
        }
        QFile f(nomeCriacao);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QStringLiteral("%1 %2 %3 %4, carga %5\n")
                        .arg(p.ms)
                        .arg(p.cpuMs)
                        .arg(p.maxRssKiB)
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")), cargaAntes)
                        .toUtf8());
        f.close();
        QFile::rename(parcial, banco);
        std::printf("  %.1f s\n", p.ms / 1000.0);
        // The same size and seed made by an earlier version serves no more
        // (the month of 80,000 takes some 800 MB).
        const QFileInfo este(banco);
        const QString prefixo = QStringLiteral("mes-%1-%2-").arg(tamanho).arg(semente);
        for (const QFileInfo& velho : este.dir().entryInfoList({prefixo + QStringLiteral("*")}, QDir::Files))
            if (!velho.fileName().startsWith(este.fileName())) QFile::remove(velho.filePath());
    }
    Criacao c;
    const QString texto = QString::fromUtf8(le(nomeCriacao)).trimmed();
    const QStringList partes = texto.split(QLatin1Char(' '));
    if (partes.size() >= 4) {
        Processo p;
        p.ms = partes[0].toLongLong();
        p.cpuMs = partes[1].toLongLong();
        p.maxRssKiB = partes[2].toLong();
        c.tempos.soma(p);
        c.quando = texto.section(QLatin1Char(' '), 3);
    }
    return c;
}

Medida mede(const QString& pasta, int tamanho, quint64 semente, int repeticoes) {
    Medida m;
    m.tamanho = tamanho;
    const QString banco = arquivoDoMes(pasta, tamanho, semente);
    m.criacao = criaMes(banco, tamanho, semente);
    const QString saida = QDir(pasta).filePath(QStringLiteral("sintegra-%1.txt").arg(tamanho));
    const QString divergencias = QDir(pasta).filePath(QStringLiteral("divergencias-%1.txt").arg(tamanho));
    const QString erros = QDir(pasta).filePath(QStringLiteral("geracao-%1.txt").arg(tamanho));
    static const QRegularExpression paginas(QStringLiteral("(\\d+) páginas buscadas"));
    leitor("--le-piso", banco, pasta, nullptr);   // the first read brings the file into the system's cache
    for (int i = 0; i < repeticoes; ++i) {
        // Interleaved, so that a slower spell of the machine weighs on all three.
        Leitura piso, regua;
        const Processo p = leitor("--le-piso", banco, pasta, &piso);
        m.piso.soma(p, piso.paginas);
        m.linhasLidas = piso.linhas;
        const Processo q = leitor("--le-qt", banco, pasta, &regua);
        m.regua.soma(q, regua.paginas);
        const Processo g = roda(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"),
                                QStringList{"--banco", banco, "--filial", kFilial, "--inicio", "01/02/2024", "--fim",
                                            "29/02/2024", "--saida", saida} +
                                    kOpcoes,
                                divergencias, erros);
        const QString relato = QString::fromUtf8(le(erros));
        if (g.status != 0) {
            std::fprintf(stderr, "gerasintegra falhou (%d): %s\n", g.status, qPrintable(relato));
            std::exit(2);
        }
        const QRegularExpressionMatch achado = paginas.match(relato);
        m.geracao.soma(g, achado.hasMatch() ? achado.captured(1).toLongLong() : -1);
    }
    // Read in pieces: a child started later takes this process's peak
    // memory as its own start (posix_spawn shares it until the exec), so
    // the whole file held here would show as the next size's peak.
    QFile arquivo(saida);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (arquivo.open(QIODevice::ReadOnly)) {
        qint64 quebras = 0;
        while (!arquivo.atEnd()) {
            const QByteArray pedaco = arquivo.read(1 << 20);
            if (pedaco.isEmpty()) break;
            hash.addData(pedaco);
            quebras += pedaco.count('\n');
        }
        m.linhasArquivo = quebras + (arquivo.size() > 0 ? 1 : 0);   // the last line ends the file
    }
    m.digest = hash.result().toHex();
    return m;
}

// a / b, with the decimals asked; "?" when either is not known.
QString razao(qint64 a, qint64 b, int casas = 2) {
    return a >= 0 && b > 0 ? QString::number(double(a) / double(b), 'f', casas) : QStringLiteral("?");
}

// 12345678 as "12,345,678".
QString milhares(qint64 n) {
    if (n < 0) return QStringLiteral("?");
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
    return s;
}

void mostra(const Medida& m) {
    auto linha = [](const char* nome, const Tempos& t, const QString& fim) {
        // Padded by characters, not bytes: the names carry accents.
        std::printf("  %s CPU %8.2f s   parede %8.2f s   pico %7.1f MiB   %s\n",
                    qPrintable(QString::fromUtf8(nome).leftJustified(30)), t.cpuMs / 1000.0, t.ms / 1000.0,
                    t.maxRssKiB / 1024.0, qPrintable(fim));
    };
    const auto paginas = [](const Tempos& t) { return QStringLiteral("páginas %1").arg(milhares(t.paginas), 12); };
    std::printf("Tamanho %d (%lld linhas de origem, %lld linhas no arquivo):\n", m.tamanho,
                static_cast<long long>(m.linhasLidas), static_cast<long long>(m.linhasArquivo));
    linha("piso (API do Firebird)", m.piso, paginas(m.piso));
    linha("régua Qt SQL", m.regua, paginas(m.regua));
    linha("geração (gerasintegra)", m.geracao, paginas(m.geracao));
    if (m.criacao.tempos.ms >= 0)
        linha("criação do mês (gerademo)", m.criacao.tempos, QStringLiteral("(%1)").arg(m.criacao.quando));
    else
        std::printf("  criação do mês (gerademo): não medida (o mês foi criado sem o registro dela)\n");
    std::printf("  SHA-256 do arquivo: %s\n", m.digest.constData());
}

// bench/digests.txt: "tamanho semente sha256" a line.
QString chaveDigest(int tamanho, quint64 semente) { return QStringLiteral("%1 %2").arg(tamanho).arg(semente); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_programa = QCoreApplication::applicationFilePath();
    LinhaComando comando(QStringLiteral(
        "Mede a geração do arquivo SINTEGRA nos meses de gerademo de 5000, 20000 e\n"
        "80000 notas (ou num tamanho dado e no de um quarto dele): o piso (ler as\n"
        "linhas pela API do Firebird), a régua do Qt SQL e a geração (gerasintegra),\n"
        "em tempo, CPU, memória e páginas lidas, e confere o SHA-256 do arquivo com\n"
        "bench/digests.txt. Roda com scripts/benchmark.sh.\n"
        "\n"
        "Código de saída: 0 medido e igual ao guardado; 1 arquivo diferente do\n"
        "guardado; 3 linha de comando recusada."), 3);
    QCommandLineParser& p = comando.parser();
    const auto opcao = [](const char* nome, const char* descricao, const char* valor = "") {
        return QCommandLineOption(QString::fromLatin1(nome), QString::fromUtf8(descricao), QString::fromLatin1(valor));
    };
    const QCommandLineOption tamanhoOpcao = opcao("tamanho", "Mede só o mês deste tamanho e o de um quarto dele (sem --tamanho: os meses de 5000, 20000 e 80000).", "N");
    const QCommandLineOption sementeOpcao = opcao("semente", "Semente do mês (padrão 17).", "N");
    const QCommandLineOption pastaOpcao = opcao("pasta", "Pasta dos bancos guardados entre medidas.", "DIR");
    const QCommandLineOption repeticoesOpcao = opcao("repeticoes", "Medidas de cada programa; fica a menor (padrão 1).", "N");
    const QCommandLineOption semQuarto = opcao("sem-quarto", "Com --tamanho, não mede o mês de um quarto.");
    const QCommandLineOption gravaDigestOpcao = opcao("grava-digest", "Grava o SHA-256 do arquivo em bench/digests.txt.");
    // The two readers, run by the benchmark itself as child processes.
    QCommandLineOption lePisoOpcao = opcao("le-piso", "Leitor do piso.", "BANCO");
    QCommandLineOption leQtOpcao = opcao("le-qt", "Leitor da régua Qt.", "BANCO");
    lePisoOpcao.setFlags(QCommandLineOption::HiddenFromHelp);
    leQtOpcao.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOptions({tamanhoOpcao, sementeOpcao, pastaOpcao, repeticoesOpcao, semQuarto, gravaDigestOpcao, lePisoOpcao,
                  leQtOpcao});
    if (const std::optional<int> fim = comando.le()) return *fim;
    if (!p.positionalArguments().isEmpty())
        return comando.recusa(QStringLiteral("Argumento inválido: %1").arg(p.positionalArguments().constFirst()));
    if (p.isSet(lePisoOpcao) || p.isSet(leQtOpcao)) {
        try {
            const Leitura l = p.isSet(lePisoOpcao) ? lePiso(p.value(lePisoOpcao)) : leQt(p.value(leQtOpcao));
            std::printf("%lld %lld\n", static_cast<long long>(l.linhas), static_cast<long long>(l.paginas));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    const auto valor = [&p](const QCommandLineOption& o, const char* padrao) {
        return p.isSet(o) ? p.value(o) : QString::fromLatin1(padrao);
    };
    const int tamanho = p.isSet(tamanhoOpcao) ? p.value(tamanhoOpcao).toInt() : 0;
    const quint64 semente = valor(sementeOpcao, "17").toULongLong();
    const int repeticoes = std::max(1, valor(repeticoesOpcao, "1").toInt());
    const QString pasta = valor(pastaOpcao, PELVANTORI_BINARY_DIR "/bench-meses");
    const bool quarto = !p.isSet(semQuarto), gravaDigest = p.isSet(gravaDigestOpcao);
    std::vector<int> tamanhos = {5000, 20000, 80000};
    if (p.isSet(tamanhoOpcao)) {
        if (tamanho < 4) return comando.recusa(QStringLiteral("Argumento inválido: --tamanho %1").arg(p.value(tamanhoOpcao)));
        tamanhos = quarto ? std::vector<int>{tamanho / 4, tamanho} : std::vector<int>{tamanho};
    }
    QDir().mkpath(pasta);

    const QString cargaInicial = carga();
    std::vector<Medida> medidas;
    for (int t : tamanhos) medidas.push_back(mede(pasta, t, semente, repeticoes));
    std::printf("\n");
    for (const Medida& m : medidas) mostra(m);
    std::printf("\n");
    for (const Medida& m : medidas)
        std::printf("Tamanho %6d: geração/piso em CPU %s (parede %s), em páginas %s; régua Qt/piso em CPU %s; "
                    "pico da geração %.1f MiB; criação do mês/geração em parede %s\n",
                    m.tamanho, qPrintable(razao(m.geracao.cpuMs, m.piso.cpuMs)),
                    qPrintable(razao(m.geracao.ms, m.piso.ms)), qPrintable(razao(m.geracao.paginas, m.piso.paginas, 3)),
                    qPrintable(razao(m.regua.cpuMs, m.piso.cpuMs)), m.geracao.maxRssKiB / 1024.0,
                    qPrintable(razao(m.criacao.tempos.ms, m.geracao.ms)));
    for (size_t i = 1; i < medidas.size(); ++i) {
        const Medida& antes = medidas[i - 1];
        const Medida& g = medidas[i];
        std::printf("Crescimento de %d para %d: CPU %sx, parede %sx, memória %sx, páginas %sx\n", antes.tamanho, g.tamanho,
                    qPrintable(razao(g.geracao.cpuMs, antes.geracao.cpuMs)), qPrintable(razao(g.geracao.ms, antes.geracao.ms)),
                    qPrintable(razao(g.geracao.maxRssKiB, antes.geracao.maxRssKiB)),
                    qPrintable(razao(g.geracao.paginas, antes.geracao.paginas)));
    }
    std::printf("Carga da máquina (média de um minuto): %s no início, %s no fim; %s.\n", qPrintable(cargaInicial),
                qPrintable(carga()),
                qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))));

    // The file must stay the same, byte for byte.
    const QString nomeDigests = QStringLiteral(PELVANTORI_SOURCE_DIR "/bench/digests.txt");
    QMap<QString, QByteArray> digests;
    for (const QByteArray& linha : le(nomeDigests).split('\n')) {
        const QList<QByteArray> partes = linha.simplified().split(' ');
        if (partes.size() == 3) digests[QString::fromLatin1(partes[0] + ' ' + partes[1])] = partes[2];
    }
    int situacao = 0;
    for (const Medida& m : medidas) {
        const QString chave = chaveDigest(m.tamanho, semente);
        if (gravaDigest) {
            digests[chave] = m.digest;
        } else if (!digests.contains(chave)) {
            std::printf("Sem digest guardado para o tamanho %d (semente %llu): use --grava-digest.\n", m.tamanho,
                        static_cast<unsigned long long>(semente));
        } else if (digests[chave] != m.digest) {
            std::printf("ARQUIVO DIFERENTE do guardado para o tamanho %d!\n", m.tamanho);
            situacao = 1;
        } else {
            std::printf("Arquivo do tamanho %d igual ao guardado.\n", m.tamanho);
        }
    }
    if (gravaDigest) {
        QFile f(nomeDigests);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream s(&f);
            s << "# SHA-256 of the file benchsintegra generates: size seed digest\n";
            for (auto it = digests.cbegin(); it != digests.cend(); ++it) s << it.key() << ' ' << it.value() << '\n';
        }
    }
    return situacao;
}
