#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "platform/pastaprograma.h"
#include "signon/core/atualizarnfe.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A file that cannot be opened reads as <ausente>, so a failed comparison tells a file never
// written from one written empty.
QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

class AtualizarNFeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two flags differ in type: PARANFE holds the letter N or S, PARANFCE the number 0 or
        // 1. Both start unset. The two-argument arg fills both markers in one pass, so a percent
        // sign inside the first path is not expanded again.
        banco.executa(QStringLiteral(
            "INSERT INTO VERSAOEXEKESTRO (VERSAOEXENFE, VERSAOEXENFCE) VALUES ('1.0', '1.0');"
            "INSERT INTO PARANFE (CODEMPRESA, DIRETORIOXSD, ATUALIZOUXSD) VALUES ('01', '%1', 'N');"
            "INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXSD, ATUALIZOUXSD) VALUES ('01', '%2', 0)")
                          .arg(QDir(pastas.path()).filePath(QStringLiteral("nfe")),
                               QDir(pastas.path()).filePath(QStringLiteral("nfce"))));
        // The folders have to exist before a run, because the writer does not create a missing
        // one.
        QDir(pastas.path()).mkpath(QStringLiteral("nfe"));
        QDir(pastas.path()).mkpath(QStringLiteral("nfce"));
        // The parameter instance and the catalogue cache outlive a fixture, while the database
        // belongs to it; without the reset, answers from an earlier test could be used here.
        TParametrosBO::DestroyInstancia();
        LimpaCacheCatalogo();
    }
    void TearDown() override { TParametrosBO::DestroyInstancia(); }

    // Stand-in resources: every file the writer asks for, each with its own
    // name as content.
    void recursos(const QStringList& faltando = {}) {
        TAtualizarNFe nfe(banco.db(), QStringLiteral("01"), recursosDir.path());
        std::set<QString> todos;
        for (bool nfce : {false, true}) {
            nfe.DefineHoje(QDate(2000, 1, 1));  // every dated layout...
            for (const auto& a : nfe.ArquivosSchemas(nfce)) todos.insert(a.Tipo + QLatin1Char('/') + a.Recurso);
        }
        // Named by hand so that they are present whichever dated layouts the list gave for the day
        // set above; the set drops repeats. The signing programs are no schemas and would not be
        // listed at all.
        for (const char* r : {"TEXT/leiauteNFev400v100", "TEXT/leiauteConsSitNFev400v110", "TEXT/leiauteNFev400v110",
                              "TEXT/leiauteNFev4002020006v100", "EXEFILE/NFEEXE", "EXEFILE/NFCEEXE"})
            todos.insert(QString::fromLatin1(r));  // ...and the later ones
        for (const QString& r : todos) {
            // Names to leave out are given as type and resource, for example TEXT/procEPECv100.
            // The type is also the sub-folder under the resources folder, which is why the path
            // part is created first.
            if (faltando.contains(r)) continue;
            QDir(recursosDir.path()).mkpath(QFileInfo(r).path());
            QFile f(QDir(recursosDir.path()).filePath(r));
            // A failure here returns from this helper only; the test that called it goes on with
            // an incomplete set.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.toUtf8());
        }
    }
    TAtualizarNFe escritor() { return TAtualizarNFe(banco.db(), QStringLiteral("01"), recursosDir.path()); }
    QString flagNFe() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT ATUALIZOUXSD FROM PARANFE"));
        q.next();
        return q.value(0).toString();
    }
    int flagNFCe() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT ATUALIZOUXSD FROM PARANFCE"));
        q.next();
        return q.value(0).toInt();
    }
    QString pasta(const char* nome) const { return QDir(pastas.path()).filePath(QString::fromLatin1(nome)); }
    // Points into the real program folder, not a temporary one, and joins by plain concatenation,
    // so the folder text has to end in a separator.
    QString assinador(const char* nome) const { return platform::pastaPrograma() + QString::fromLatin1(nome); }
    // Writes a date to PARADIV, where the 2018.005 dates are looked up; dataFilial writes to
    // PARADIVEMP for branch 01, which holds the 2020.006 date. Both only insert, so changing a
    // date already stored takes an UPDATE.
    void data(const char* chave, const QDate& d) {
        banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('%1', 'D', '%2')")
                          .arg(QLatin1String(chave), d.toString(Qt::ISODate)));
    }
    void dataFilial(const char* chave, const QDate& d) {
        banco.executa(QStringLiteral("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', '%1', 'D', '%2')")
                          .arg(QLatin1String(chave), d.toString(Qt::ISODate)));
    }

    BancoTeste banco;
    ConexaoPrograma programa{banco};
    // Both temporary folders are deleted with their contents when the fixture goes, so tests have
    // nothing to clean up in them.
    QTemporaryDir pastas;
    QTemporaryDir recursosDir;
};

}  // namespace

// The resource name is the file name without its extension and with underscores, hyphens and dots
// removed; letter case is kept. So cancNFe_v2.00.xsd loses .xsd, then the underscore and the dot,
// and gives cancNFev200.
TEST(AtualizarNFeNomes, RecursoPeloNomeDoArquivo) {
    EXPECT_EQ(TAtualizarNFe::RecursoDoArquivo(QStringLiteral("cancNFe_v2.00.xsd")), QStringLiteral("cancNFev200"));
    EXPECT_EQ(TAtualizarNFe::RecursoDoArquivo(QStringLiteral("xmldsig-core-schema_v1.01.xsd")),
              QStringLiteral("xmldsigcoreschemav101"));
    EXPECT_EQ(TAtualizarNFe::RecursoDoArquivo(QStringLiteral("leiauteNFe_v4.00.xsd")), QStringLiteral("leiauteNFev400"));
}

TEST_F(AtualizarNFeTest, ListaOrdemEDatasDasCamadas) {
    const QDate hoje = QDate::currentDate();
    auto nfe = escritor();
    // All dates missing: every dated layout applies.
    auto lista = nfe.ArquivosSchemas(false);
    // The terms follow the order of the list: 33 base files, vssver.scc, 18 from
    // consReciNFe_v3.10.xsd on, 18 from consReciNFe_v4.00.xsd on, 3 for note 2018.005, 1 for
    // 2020.006 and 5 for EPEC, 79 in all. The indexes below are the edges of these layers: 33 + 1
    // + 18 = 52 is the first 4.00 file and 52 + 18 = 70 the first dated one.
    ASSERT_EQ(lista.size(), 33u + 1u + 18u + 18u + 3u + 1u + 5u);
    EXPECT_EQ(lista[0].Arquivo, QStringLiteral("cancNFe_v2.00.xsd"));
    EXPECT_EQ(lista[32].Recurso, QStringLiteral("xmldsigcoreschemav101"));
    EXPECT_EQ(lista[33].Arquivo, QStringLiteral("vssver.scc"));
    EXPECT_EQ(lista[33].Tipo, QStringLiteral("SCCFILE"));
    EXPECT_EQ(lista[34].Arquivo, QStringLiteral("consReciNFe_v3.10.xsd"));
    EXPECT_EQ(lista[52].Arquivo, QStringLiteral("consReciNFe_v4.00.xsd"));
    // The four dated entries write to file names that the 4.00 layer already used, so order
    // decides the outcome: the last entry for a name is the content that stays.
    EXPECT_EQ(lista[70].Recurso, QStringLiteral("leiauteNFev400v100"));
    EXPECT_EQ(lista[71].Recurso, QStringLiteral("leiauteConsSitNFev400v110"));
    EXPECT_EQ(lista[72].Recurso, QStringLiteral("leiauteNFev400v110"));
    EXPECT_EQ(lista[73].Recurso, QStringLiteral("leiauteNFev4002020006v100"));
    EXPECT_EQ(lista[74].Arquivo, QStringLiteral("leiauteEPEC_v1.00.xsd"));
    EXPECT_EQ(lista.back().Arquivo, QStringLiteral("EPEC_v1.00.xsd"));

    // 1.0 in the future, 1.10 in the past: both 2018.005 writes; 2020.006 not yet.
    data("DATA_NT_2018.005_1.0", hoje.addDays(30));
    data("NOTATECNICA_2018.005_1.10", hoje.addDays(-1));
    dataFilial("DATA_NT_2020.006_1.0", hoje.addDays(1));
    // The same writer gives a new answer, so the dates are read on each call and not kept from the
    // first.
    lista = nfe.ArquivosSchemas(false);
    QStringList recursosFinais;
    // Index 70 is where the list starts to depend on dates. Three 2018.005 entries and five EPEC
    // ones are left, with the 2020.006 layout between them held back by a date of tomorrow.
    for (size_t i = 70; i < lista.size(); ++i) recursosFinais << lista[i].Recurso;
    EXPECT_EQ(recursosFinais, (QStringList{"leiauteNFev400v100", "leiauteConsSitNFev400v110", "leiauteNFev400v110",
                                           "leiauteEPECv100", "envEPECv100", "retEnvEPECv100", "procEPECv100", "EPECv100"}));
    // The NFC-e reads its own 2020.006 date, missing here: it applies.
    EXPECT_EQ(nfe.ArquivosSchemas(true)[73].Recurso, QStringLiteral("leiauteNFev4002020006v100"));

    // 1.0 reached, 1.10 not yet: the 1.00 layout stays.
    banco.executa(QStringLiteral("UPDATE PARADIV SET CAMPODATE = '%1' WHERE ID_DESCRICAO = 'NOTATECNICA_2018.005_1.10';"
                                 "UPDATE PARADIV SET CAMPODATE = '%2' WHERE ID_DESCRICAO = 'DATA_NT_2018.005_1.0'")
                      .arg(hoje.addDays(10).toString(Qt::ISODate), hoje.toString(Qt::ISODate)));
    // A date equal to today counts as reached. With 1.10 still ten days away, EPEC starts at 72,
    // which leaves two 2018.005 entries where the full list has three.
    lista = nfe.ArquivosSchemas(false);
    EXPECT_EQ(lista[70].Recurso, QStringLiteral("leiauteNFev400v100"));
    EXPECT_EQ(lista[72].Recurso, QStringLiteral("leiauteEPECv100"));
    // Neither reached: no 2018.005 write.
    banco.executa(QStringLiteral("UPDATE PARADIV SET CAMPODATE = '%1'").arg(hoje.addDays(10).toString(Qt::ISODate)));
    // The UPDATE has no WHERE and so moves both PARADIV dates. The 2020.006 date in PARADIVEMP is
    // still tomorrow, so EPEC follows the 70 fixed files directly.
    EXPECT_EQ(nfe.ArquivosSchemas(false)[70].Recurso, QStringLiteral("leiauteEPECv100"));
}

TEST_F(AtualizarNFeTest, EscreveOConjuntoOAssinadorEMarcaAFilial) {
    recursos();
    auto nfe = escritor();
    nfe.AtualizaNFe(true);
    EXPECT_EQ(flagNFe(), QStringLiteral("S"));
    // 75 files for the 79 entries of the list: the four dated ones replace files already written
    // under the same names.
    EXPECT_EQ(QDir(pasta("nfe")).entryList(QDir::Files).size(), 33 + 1 + 18 + 18 + 5);
    EXPECT_EQ(ler(pasta("nfe") + QStringLiteral("/vssver.scc")), "SCCFILE/vssver");
    // All dates missing: the newest layouts.
    EXPECT_EQ(ler(pasta("nfe") + QStringLiteral("/leiauteNFe_v4.00.xsd")), "TEXT/leiauteNFev4002020006v100");
    EXPECT_EQ(ler(pasta("nfe") + QStringLiteral("/leiauteConsSitNFe_v4.00.xsd")), "TEXT/leiauteConsSitNFev400v110");
    EXPECT_EQ(ler(pasta("nfe") + QStringLiteral("/xmldsig-core-schema_v1.01.xsd")), "TEXT/xmldsigcoreschemav101");
    EXPECT_EQ(ler(assinador("Kestro_Assinatura_NF-e.exe")), "EXEFILE/NFEEXE");

    nfe.AtualizaNFCe(true);
    EXPECT_EQ(flagNFCe(), 1);
    EXPECT_EQ(ler(assinador("Kestro_Assinatura_NFC-e.exe")), "EXEFILE/NFCEEXE");

    // The flag set: nothing is written again when written branches are skipped.
    QFile::remove(pasta("nfe") + QStringLiteral("/vssver.scc"));
    nfe.AtualizaNFe(true);
    EXPECT_FALSE(QFile::exists(pasta("nfe") + QStringLiteral("/vssver.scc")));
    // With false the flag is not a reason to skip, so the set is written again and the deleted
    // file returns.
    nfe.AtualizaNFe(false);
    EXPECT_TRUE(QFile::exists(pasta("nfe") + QStringLiteral("/vssver.scc")));
    // Other tests expect no signing program in this shared folder after a refused run, so these
    // two have to go.
    QFile::remove(assinador("Kestro_Assinatura_NF-e.exe"));
    QFile::remove(assinador("Kestro_Assinatura_NFC-e.exe"));
}

TEST_F(AtualizarNFeTest, PastaVaziaOuInexistenteNaoEscreveNada) {
    recursos();
    // Empty, blank and missing paths are treated alike: the run ends without an error, writes
    // nothing and leaves the flag at N.
    for (const QString& p : {QString(), QStringLiteral("   "), pasta("nao-existe")}) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("UPDATE PARANFE SET DIRETORIOXSD = ?"));
        q.addBindValue(p);
        ASSERT_TRUE(q.exec());
        escritor().AtualizaNFe(true);
        EXPECT_EQ(flagNFe(), QStringLiteral("N"));
        EXPECT_FALSE(QFile::exists(assinador("Kestro_Assinatura_NF-e.exe")));
        EXPECT_FALSE(QFileInfo::exists(pasta("nao-existe")));
    }
}

TEST_F(AtualizarNFeTest, ProgramaSemOsRecursosNaoEscreveNemMarca) {
    // Carrying no resources at all is not an error, unlike the partial set below: the run ends
    // quietly.
    escritor().AtualizaNFe(true);  // nothing carried
    EXPECT_EQ(flagNFe(), QStringLiteral("N"));
    EXPECT_TRUE(QDir(pasta("nfe")).entryList(QDir::Files).isEmpty());
    // A set that lacks a file: an error before anything is written.
    recursos({QStringLiteral("TEXT/procEPECv100")});
    try {
        escritor().AtualizaNFe(true);
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        // The message names the resource without its type. procEPECv100 stands next to last in the
        // list, so the empty folder checked below proves that the whole set is verified before the
        // first write.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Recurso procEPECv100 não encontrado."));
    }
    EXPECT_EQ(flagNFe(), QStringLiteral("N"));
    EXPECT_TRUE(QDir(pasta("nfe")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(assinador("Kestro_Assinatura_NF-e.exe")));
}

TEST_F(AtualizarNFeTest, SemVersaoExeKestroPedeAtualizacaoDaBase) {
    recursos();
    // Without the version column the run stops with a request to update the database, before any
    // file or flag is touched.
    banco.executa(QStringLiteral("ALTER TABLE VERSAOEXEKESTRO DROP VERSAOEXENFE"));
    try {
        escritor().AtualizaNFe(true);
        FAIL() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Efetue a atualização da base de dados."));
    }
    EXPECT_EQ(flagNFe(), QStringLiteral("N"));
    EXPECT_TRUE(QDir(pasta("nfe")).entryList(QDir::Files).isEmpty());
}

TEST_F(AtualizarNFeTest, AssinadorQueNaoPodeSerSubstituidoEErroENaoMarca) {
    recursos();
    // Something that cannot be removed stands where the program goes.
    const QString caminho = assinador("Kestro_Assinatura_NF-e.exe");
    // A folder with something inside can be neither deleted as a file nor overwritten by one, so
    // the copy fails whatever rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(caminho + QStringLiteral("/em-uso")));
    try {
        escritor().AtualizaNFe(true);
        // ADD_FAILURE records the problem and goes on, where FAIL would return and leave the
        // blocking folder in the program folder for later tests.
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao copiar %1 para o diretório.").arg(caminho));
    }
    EXPECT_EQ(flagNFe(), QStringLiteral("N"));
    QDir(caminho).removeRecursively();
}

TEST_F(AtualizarNFeTest, EsquemaSomenteLeituraESubstituido) {
    recursos();
    const QString arquivo = pasta("nfe") + QStringLiteral("/nfe_v4.00.xsd");
    {
        // The inner block closes the file before its permissions change.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    // Takes away the owner's write permission, so that simply opening the file for writing would
    // fail for an ordinary user.
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    escritor().AtualizaNFe(true);
    EXPECT_EQ(ler(arquivo), "TEXT/nfev400");
    EXPECT_EQ(flagNFe(), QStringLiteral("S"));
    QFile::remove(assinador("Kestro_Assinatura_NF-e.exe"));
}

TEST_F(AtualizarNFeTest, SemAColunaDaMarcaNadaAcontece) {
    recursos();
    banco.executa(QStringLiteral("ALTER TABLE PARANFCE DROP ATUALIZOUXSD"));
    // Makes the run look at the table as it is now, without the flag column.
    LimpaCacheCatalogo();
    // With no column to record the result in, the run does nothing and raises no error.
    escritor().AtualizaNFCe(true);
    EXPECT_TRUE(QDir(pasta("nfce")).entryList(QDir::Files).isEmpty());
}
