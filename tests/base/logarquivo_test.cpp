/*
 * Checks the log writer against real files in a temporary program folder, with a clock the tests
 * set by hand. Messages are handed to worker threads, so a test logs, calls aguardaGravacao and
 * only then reads the file back as raw bytes. The cases cover line format and encoding, file
 * naming, the change of day, concurrent writers, and the archiving of oversized files into zips,
 * including its failures. The program folder is process-wide state, so the fixture sets it before
 * each test and resets it afterwards.
 */
#include "base/logarquivo.h"
#include "platform/pastaprograma.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Q_OBJECT gives the class its own meta-object name; without it className() would report QObject
// and the origin column would not show MinhaTela.
class MinhaTela : public QObject {
    Q_OBJECT
};

// A file that cannot be opened gives the same empty result as an empty one, so tests that care
// check existence separately.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the empty piece after the final newline is dropped. The '\r' stays on every line, which is
// why the expected texts end in it; a missing file gives an empty list.
QList<QByteArray> linhas(const QString& arquivo) {
    QList<QByteArray> r = le(arquivo).split('\n');
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;
}

// A failed ASSERT leaves only this helper, not the calling test.
void escreve(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(conteudo), conteudo.size());
}

// Entry name -> content of a zip archive.
QMap<QString, QByteArray> conteudoZip(const QString& nome) {
    QMap<QString, QByteArray> r;
    zip_t* z = zip_open(QFile::encodeName(nome).constData(), ZIP_RDONLY, nullptr);
    // An unreadable archive yields an empty map, so a comparison with the expected entries fails
    // instead of crashing.
    if (!z) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        QByteArray dados(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        r.insert(QString::fromUtf8(st.name), dados);
    }
    zip_discard(z);
    return r;
}

// Two seconds before midnight and five seconds after it: assigning one after the other to agora
// simulates a change of day without waiting.
const QDateTime kDia15(QDate(2026, 12, 15), QTime(23, 59, 58));
const QDateTime kDia16(QDate(2026, 12, 16), QTime(0, 0, 5));

class LogArquivoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        platform::definePastaPrograma(tmp.path());
        pasta = tmp.path() + QStringLiteral("/log/");
    }
    void TearDown() override {
        // Workers may still be writing, so wait before the folder is reset and before tmp,
        // destroyed after TearDown, deletes its files.
        TLogArquivo::aguardaGravacao();
        platform::definePastaPrograma(QString());
    }
    // A log named X whose clock is the fixture's `agora`.
    std::unique_ptr<TLogArquivo> abre(bool diario = true) {
        // The clock reads agora through this, so a later assignment is seen by a log already open,
        // and the log must not outlive the fixture.
        return std::make_unique<TLogArquivo>(QStringLiteral("X"), diario, [this] { return agora; });
    }

    QTemporaryDir tmp;
    QString pasta;
    QDateTime agora = kDia15;
};

TEST_F(LogArquivoTest, FormatoDasLinhasEOrigens) {
    MinhaTela tela;
    const QString nome32 = QStringLiteral("TClasseComNomeDeTrintaEDoisCarac");
    const QString nome40 = nome32 + QStringLiteral("TeresMai");
    ASSERT_EQ(nome32.size(), 32);
    {
        // The inner scope ends the log before the file is read, because the destructor writes the
        // last of the eight lines: start, six messages, end.
        auto log = abre();
        EXPECT_EQ(log->getArquivo(), pasta + QStringLiteral("LogX20261215.txt"));
        // Lines land in the order their workers get the file, so wait after each.
        const std::vector<std::function<void()>> chamadas = {
            [&] { log->Info(nullptr, QStringLiteral("sem objeto")); },
            [&] { log->Erro(QString(), QStringLiteral("sem nome")); },
            [&] { log->Alerta(&tela, QStringLiteral("objeto")); },
            [&] { log->Debug(nome32, QStringLiteral("trinta e dois")); },
            [&] { log->Info(nome40, QStringLiteral("longo")); },
            [&] { log->Info("TCurta", QStringLiteral("ação € 😀 Ω %1")); },
        };
        // The start line also goes through a worker; without this wait the first message could
        // land ahead of it.
        TLogArquivo::aguardaGravacao();
        for (const auto& chamada : chamadas) {
            chamada();
            TLogArquivo::aguardaGravacao();
        }
    }
    const QList<QByteArray> l = linhas(pasta + QStringLiteral("LogX20261215.txt"));
    ASSERT_EQ(l.size(), 8);
    const QRegularExpression formato(
        QStringLiteral("^2026-12-15 23:59:58 ([0-9A-F]{8}) (INFO|ERRO|ALERTA|DEBUG) : \\[.*\\] .*\r$"));
    const QByteArray idChamador =
        QByteArray::number(TLogThread::idThread(), 16).toUpper().rightJustified(8, '0');
    for (int i = 0; i < l.size(); ++i) {
        const auto m = formato.match(QString::fromLatin1(l[i]));
        ASSERT_TRUE(m.hasMatch()) << l[i].constData();
        // Lines are written by the workers; only the end line by the destructor.
        if (i < l.size() - 1) {
            EXPECT_NE(m.captured(1).toLatin1(), idChamador);
        }
    }
    // The date and time with their spaces take 20 characters, the thread id and its space 9, so
    // the rest starts at 29.
    auto resto = [&](int i) { return l[i].mid(29); };  // after "date time thread "
    const QByteArray pad(32 - 11, ' ');
    EXPECT_EQ(resto(0), "INFO : [TLogArquivo" + pad + "] **** Log iniciado ****\r");
    // A null object and an empty name both become a bare "*", without the padding to 32 that short
    // names get.
    EXPECT_EQ(resto(1), "INFO : [*] sem objeto\r");
    EXPECT_EQ(resto(2), "ERRO : [*] sem nome\r");
    EXPECT_EQ(resto(3), "ALERTA : [MinhaTela" + QByteArray(32 - 9, ' ') + "] objeto\r");
    EXPECT_EQ(resto(4), "DEBUG : [" + nome32.toLatin1() + "] trinta e dois\r");
    // 32 is a minimum width: the 40-character name is written whole.
    EXPECT_EQ(resto(5), "INFO : [" + nome40.toLatin1() + "] longo\r");
    // Text is written in Windows-1252, where € is the byte 80. Characters outside it become their
    // code point, with the emoji as one value and not two surrogates, and "%1" passes through
    // untouched.
    EXPECT_EQ(resto(6), "INFO : [TCurta" + QByteArray(32 - 6, ' ') +
                            "] a\xE7\xE3o \x80 <U+1F600> <U+03A9> %1\r");
    EXPECT_EQ(resto(7), "INFO : [TLogArquivo" + pad + "] **** Log finalizado ****\r");
}

TEST_F(LogArquivoTest, NomeVazioUsaOExecutavel) {
    TLogArquivo log(QString(), true, [this] { return agora; });
    EXPECT_EQ(log.getArquivo(), pasta + QStringLiteral("Logtestes_nucleo20261215.txt"));
}

TEST_F(LogArquivoTest, SegueAPastaDoProgramaQuandoElaMuda) {
    auto log = abre(false);
    QTemporaryDir outra;
    platform::definePastaPrograma(outra.path());
    // The folder is looked up again after construction, so the line follows the change, and the
    // log folder has to be created there too.
    log->Info("A", QStringLiteral("na outra"));
    TLogArquivo::aguardaGravacao();
    EXPECT_EQ(linhas(outra.path() + QStringLiteral("/log/LogX.txt")).size(), 1);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("LogX.txt")));
}

TEST_F(LogArquivoTest, NovoDiaVaiParaONovoArquivoSemLinhaDeInicio) {
    struct Caso { bool diario; const char* primeiro; int linhasPrimeiro; };
    // The daily file holds the start line plus "ontem", hence 2; the undated one gets no start
    // line, hence 1.
    for (const Caso c : {Caso{true, "LogX20261215.txt", 2}, Caso{false, "LogX.txt", 1}}) {
        // Both rounds end up in LogX20261216.txt, so leftovers from the first would spoil the line
        // count of the second.
        QDir(pasta).removeRecursively();
        agora = kDia15;
        auto log = abre(c.diario);
        log->Info("A", QStringLiteral("ontem"));
        TLogArquivo::aguardaGravacao();
        agora = kDia16;
        log->Info("A", QStringLiteral("hoje"));
        TLogArquivo::aguardaGravacao();
        // Even a log opened with an undated name moves to a dated file once the day changes.
        EXPECT_EQ(log->getArquivo(), pasta + QStringLiteral("LogX20261216.txt"));
        const auto antes = linhas(pasta + QLatin1String(c.primeiro));
        ASSERT_EQ(antes.size(), c.linhasPrimeiro) << c.primeiro;
        EXPECT_TRUE(std::any_of(antes.begin(), antes.end(),
                                [](const QByteArray& x) { return x.endsWith("] ontem\r"); }));
        const auto novo = linhas(pasta + QStringLiteral("LogX20261216.txt"));
        ASSERT_EQ(novo.size(), 1);
        EXPECT_TRUE(novo[0].startsWith("2026-12-16 00:00:05 "));
        EXPECT_TRUE(novo[0].endsWith("] hoje\r"));
    }
}

TEST_F(LogArquivoTest, EscritoresConcorrentesNaoPerdemNemMisturamLinhas) {
    constexpr int kThreads = 8, kLinhas = 250;
    auto log = abre(false);
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; ++t)
        ts.emplace_back([&, t] {
            for (int i = 0; i < kLinhas; ++i)
                log->Info("TCarga", QStringLiteral("t%1 l%2").arg(t).arg(i));
        });
    // Join first: waiting for the writes is only conclusive once no thread can add more messages.
    for (auto& t : ts) t.join();
    TLogArquivo::aguardaGravacao();

    // "TCarga" has 6 characters, so 26 spaces fill the 32-character column. The anchors make a
    // line mixed with another fail.
    const QRegularExpression formato(QStringLiteral(
        "^2026-12-15 23:59:58 [0-9A-F]{8} INFO : \\[TCarga {26}\\] (t\\d+ l\\d+)\r$"));
    QSet<QString> vistas;
    const auto l = linhas(pasta + QStringLiteral("LogX.txt"));
    ASSERT_EQ(l.size(), kThreads * kLinhas);
    for (const QByteArray& linha : l) {
        const auto m = formato.match(QString::fromLatin1(linha));
        ASSERT_TRUE(m.hasMatch()) << linha.constData();
        EXPECT_FALSE(vistas.contains(m.captured(1))) << "repetida: " << linha.constData();
        vistas.insert(m.captured(1));
    }
    // 8 threads times 250 lines gives 2000 distinct texts; with the equal line count, none was
    // lost or doubled. Order is not checked.
    EXPECT_EQ(vistas.size(), kThreads * kLinhas);
}

TEST_F(LogArquivoTest, ArquivaSoOsMaioresQueDezMiB) {
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("pasta.txt")));  // directories are skipped
    // One byte over the limit, with a different last byte so that a cut copy would show. LogY.txt,
    // exactly at the limit, must stay.
    const QByteArray grande = QByteArray(TValidaLogThread::TamanhoMaximo, 'a') + "Z";
    escreve(pasta + QStringLiteral("LogX20261215.txt"), grande);
    escreve(pasta + QStringLiteral("LogY.txt"), QByteArray(TValidaLogThread::TamanhoMaximo, 'b'));
    escreve(pasta + QStringLiteral("Outro.dat"), grande);

    EXPECT_EQ(TValidaLogThread::arquiva(pasta, kDia16), 1);
    const QString zip = pasta + QStringLiteral("LogX20261215-2026-12-16.zip");
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("LogX20261215.txt")));
    EXPECT_EQ(conteudoZip(zip), (QMap<QString, QByteArray>{{"LogX20261215.txt", grande}}));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("LogY.txt")));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("Outro.dat")));
    EXPECT_EQ(QDir(pasta).entryList({"*.zip"}), QStringList{"LogX20261215-2026-12-16.zip"});

    // Later passes on the same day keep what the archive already holds.
    const QByteArray segundo = grande + "2", terceiro = grande + "3";
    // The same name comes back on the same day, so the new entries get "-2" and "-3" inside the
    // one archive instead of replacing the first.
    escreve(pasta + QStringLiteral("LogX20261215.txt"), segundo);
    EXPECT_EQ(TValidaLogThread::arquiva(pasta, kDia16), 1);
    escreve(pasta + QStringLiteral("LogX20261215.txt"), terceiro);
    EXPECT_EQ(TValidaLogThread::arquiva(pasta, kDia16), 1);
    EXPECT_EQ(conteudoZip(zip), (QMap<QString, QByteArray>{{"LogX20261215.txt", grande},
                                                           {"LogX20261215-2.txt", segundo},
                                                           {"LogX20261215-3.txt", terceiro}}));
}

TEST_F(LogArquivoTest, ArquivoFicaQuandoOZipFalha) {
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QByteArray grande(TValidaLogThread::TamanhoMaximo + 1, 'a');
    escreve(pasta + QStringLiteral("LogX.txt"), grande);
    const QString zip = pasta + QStringLiteral("LogX-2026-12-16.zip");
    // Something that is not a zip occupies the archive's name, so archiving fails: the count is 0,
    // the log keeps its content and the occupying file is not overwritten.
    escreve(zip, "isto nao e um zip");
    EXPECT_EQ(TValidaLogThread::arquiva(pasta, kDia16), 0);
    EXPECT_EQ(le(pasta + QStringLiteral("LogX.txt")), grande);
    EXPECT_EQ(le(zip), "isto nao e um zip");
}

TEST_F(LogArquivoTest, ValidaLogsArquivaEmSegundoPlanoEOLogContinua) {
    agora = kDia16;
    auto log = abre(false);
    const QByteArray grande(TValidaLogThread::TamanhoMaximo + 1, 'a');
    escreve(pasta + QStringLiteral("LogX20261215.txt"), grande);
    log->ValidaLogs();
    log->Info("A", QStringLiteral("depois"));
    // This one wait has to cover the background archiving as well as the message, since both
    // results are checked right after it.
    TLogArquivo::aguardaGravacao();
    EXPECT_EQ(conteudoZip(pasta + QStringLiteral("LogX20261215-2026-12-16.zip")).value("LogX20261215.txt"),
              grande);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("LogX20261215.txt")));
    EXPECT_EQ(linhas(pasta + QStringLiteral("LogX.txt")).size(), 1);
}

TEST_F(LogArquivoTest, PastaDeLogImpossivelNaoIncomodaQuemChama) {
    // The program folder is a file, so "log/" can neither be created nor written.
    const QString arquivo = tmp.path() + QStringLiteral("/programa");
    escreve(arquivo, "x");
    platform::definePastaPrograma(arquivo);
    // The destructor runs inside the checked block too, so opening, logging, archiving and closing
    // must all swallow the failure.
    EXPECT_NO_THROW({
        TLogArquivo log(QStringLiteral("X"), true, [this] { return agora; });
        log.Erro("A", QStringLiteral("perdida"));
        log.ValidaLogs();
        TLogArquivo::aguardaGravacao();
    });
    EXPECT_EQ(le(arquivo), "x");
}

}  // namespace

#include "logarquivo_test.moc"
