// Benchmark of the SINTEGRA generation on a large month (not a test: run it
// with scripts/benchmark.sh).
//
//   benchsintegra [--tamanho N] [--semente N] [--pasta DIR] [--sem-quarto]
//                 [--repeticoes N] [--grava-digest]
//
// For the month of gerademo at size N (and at N/4, to see how the cost
// grows), in an embedded database kept in DIR between runs:
//   - the yardstick: this process reads once every row of the period and
//     branch that the file is built from (each source table, fetched and
//     discarded) and times it;
//   - the generation: build/gerasintegra writes the whole file, timed from
//     start to exit, with its peak memory (max RSS) from the system;
//   - the file's SHA-256 against bench/digests.txt, so that a change made
//     for speed cannot change a byte of the file (--grava-digest records it).

#include "data/firebird.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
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

// Runs a program to its end; returns its exit status, wall time and peak
// memory (KiB).
struct Processo {
    int status = -1;
    qint64 ms = 0;
    long maxRssKiB = 0;
};

Processo roda(const QString& programa, const QStringList& argumentos, const QString& saidaPadrao) {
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

struct Leitura {
    qint64 ms = 0;
    qint64 linhas = 0;
};

// Reads every source row once, in this process, on a connection of its own.
Leitura regua(const QString& banco) {
    Leitura r;
    const QString nome = firebird::novoNomeConexao(QStringLiteral("regua"));
    {
        QSqlDatabase db = firebird::configura(nome, {banco, QStringLiteral("SYSDBA"), QString()});
        if (!db.open()) {
            std::fprintf(stderr, "Não foi possível abrir o banco: %s\n", qPrintable(db.lastError().text()));
            std::exit(2);
        }
        QElapsedTimer relogio;
        relogio.start();
        for (const auto& [tabela, sql] : fontes()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QString texto = QString::fromLatin1(sql);
            q.prepare(texto);
            if (texto.contains(QLatin1String(":E"))) q.bindValue(QStringLiteral(":E"), kFilial);
            if (texto.contains(QLatin1String(":I"))) q.bindValue(QStringLiteral(":I"), kInicio);
            if (texto.contains(QLatin1String(":F"))) q.bindValue(QStringLiteral(":F"), kFim);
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
        r.ms = relogio.elapsed();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

struct Medida {
    int tamanho = 0;
    Leitura leitura;
    Processo geracao;
    qint64 linhasArquivo = 0;
    QByteArray digest;
};

const QStringList kOpcoes = {"--opcao", "ckECF", "--opcao", "ckNfSaidC", "--opcao", "ckNfEntrC", "--opcao", "Gera60D",
                             "--opcao", "Gera60I", "--opcao", "ConverterUnidadeNF", "--opcao", "MostraMensagens",
                             "--opcao", "GNRE", "--opcao", "ConsideraNotasInutilizadas=S", "--opcao", "GeraInventario",
                             "--opcao", "reg88EAN", "--opcao", "reg88DV", "--opcao", "reg88STETSTITNF"};

Medida mede(const QString& pasta, int tamanho, quint64 semente, int repeticoes) {
    Medida m;
    m.tamanho = tamanho;
    // A month per size, seed and version of the scripts it is built from.
    const QByteArray scripts = le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql")) +
                               le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")) +
                               le(QStringLiteral(PELVANTORI_SOURCE_DIR "/tools/gerademo.cpp"));
    const QString versao = QString::fromLatin1(QCryptographicHash::hash(scripts, QCryptographicHash::Sha1).toHex().left(8));
    const QString banco =
        QDir(pasta).filePath(QStringLiteral("mes-%1-%2-%3.fdb").arg(tamanho).arg(semente).arg(versao));
    if (!QFileInfo::exists(banco)) {
        std::printf("Criando o mês de tamanho %d em %s ...\n", tamanho, qPrintable(banco));
        std::fflush(stdout);
        const QString parcial = banco + QStringLiteral(".parcial");
        QFile::remove(parcial);
        firebird::criaBancoComScripts({parcial, QStringLiteral("SYSDBA"), QString()},
                                      {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                                       QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")))});
        const Processo p = roda(QStringLiteral(PELVANTORI_BINARY_DIR "/gerademo"),
                                {QStringLiteral("--semente"), QString::number(semente), QStringLiteral("--tamanho"),
                                 QString::number(tamanho), parcial},
                                QStringLiteral("/dev/null"));
        if (p.status != 0) {
            std::fprintf(stderr, "gerademo falhou (%d).\n", p.status);
            std::exit(2);
        }
        QFile::rename(parcial, banco);
        std::printf("  %lld s\n", p.ms / 1000);
    }
    const QString saida = QDir(pasta).filePath(QStringLiteral("sintegra-%1.txt").arg(tamanho));
    const QString divergencias = QDir(pasta).filePath(QStringLiteral("divergencias-%1.txt").arg(tamanho));
    regua(banco);   // the first read brings the file into the system's cache
    for (int i = 0; i < repeticoes; ++i) {
        const Leitura l = regua(banco);
        if (i == 0 || l.ms < m.leitura.ms) m.leitura = l;
        const Processo g = roda(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"),
                                QStringList{"--banco", banco, "--filial", kFilial, "--inicio", "01/02/2024", "--fim",
                                            "29/02/2024", "--saida", saida} +
                                    kOpcoes,
                                divergencias);
        if (g.status != 0) {
            std::fprintf(stderr, "gerasintegra falhou (%d).\n", g.status);
            std::exit(2);
        }
        if (i == 0 || g.ms < m.geracao.ms) m.geracao.ms = g.ms;
        m.geracao.maxRssKiB = std::max(m.geracao.maxRssKiB, g.maxRssKiB);
    }
    const QByteArray arquivo = le(saida);
    m.linhasArquivo = arquivo.count('\n') + (arquivo.isEmpty() ? 0 : 1);
    m.digest = QCryptographicHash::hash(arquivo, QCryptographicHash::Sha256).toHex();
    return m;
}

void mostra(const Medida& m) {
    const double razao = m.leitura.ms > 0 ? double(m.geracao.ms) / double(m.leitura.ms) : 0.0;
    std::printf("Tamanho %d:\n", m.tamanho);
    std::printf("  régua (leitura das linhas de origem): %lld ms, %lld linhas lidas\n",
                static_cast<long long>(m.leitura.ms), static_cast<long long>(m.leitura.linhas));
    std::printf("  geração: %lld ms, pico de memória %.1f MiB, %lld linhas gravadas, %.0f linhas/s\n",
                static_cast<long long>(m.geracao.ms), m.geracao.maxRssKiB / 1024.0,
                static_cast<long long>(m.linhasArquivo),
                m.geracao.ms > 0 ? 1000.0 * double(m.linhasArquivo) / double(m.geracao.ms) : 0.0);
    std::printf("  geração/régua: %.2f (meta: até 1,5)\n", razao);
    std::printf("  SHA-256 do arquivo: %s\n", m.digest.constData());
}

// bench/digests.txt: "tamanho semente sha256" a line.
QString chaveDigest(int tamanho, quint64 semente) { return QStringLiteral("%1 %2").arg(tamanho).arg(semente); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int tamanho = 20000;
    quint64 semente = 17;
    int repeticoes = 1;
    QString pasta = QStringLiteral(PELVANTORI_BINARY_DIR "/bench-meses");
    bool quarto = true, gravaDigest = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool temValor = i + 1 < args.size();
        if (a == QLatin1String("--tamanho") && temValor) tamanho = args[++i].toInt();
        else if (a == QLatin1String("--semente") && temValor) semente = args[++i].toULongLong();
        else if (a == QLatin1String("--pasta") && temValor) pasta = args[++i];
        else if (a == QLatin1String("--repeticoes") && temValor) repeticoes = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--sem-quarto")) quarto = false;
        else if (a == QLatin1String("--grava-digest")) gravaDigest = true;
        else {
            const bool ajuda = a == QLatin1String("--help");
            std::fprintf(ajuda ? stdout : stderr, "uso: benchsintegra [--tamanho N] [--semente N] [--pasta DIR] "
                                                  "[--sem-quarto] [--repeticoes N] [--grava-digest]\n");
            return ajuda ? 0 : 3;
        }
    }
    if (tamanho < 4) return 3;
    QDir().mkpath(pasta);

    std::vector<Medida> medidas;
    medidas.push_back(mede(pasta, tamanho, semente, repeticoes));
    if (quarto) medidas.push_back(mede(pasta, tamanho / 4, semente, repeticoes));
    for (const Medida& m : medidas) mostra(m);
    if (medidas.size() == 2) {
        const Medida& g = medidas[0];
        const Medida& p = medidas[1];
        std::printf("Crescimento de %d para %d: tempo %.2fx, memória %.2fx (meta: até 4,5x)\n", p.tamanho, g.tamanho,
                    p.geracao.ms > 0 ? double(g.geracao.ms) / double(p.geracao.ms) : 0.0,
                    p.geracao.maxRssKiB > 0 ? double(g.geracao.maxRssKiB) / double(p.geracao.maxRssKiB) : 0.0);
    }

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
