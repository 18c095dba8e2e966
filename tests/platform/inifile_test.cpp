// INI files: what a file says, read in one pass and read from disk again only
// when it changed; values written as one line.

#include "platform/inifile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

void grava(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the openings of one file (the system tells them; nothing of the
// program is asked).
class ContaAberturas {
public:
    explicit ContaAberturas(const QString& caminho) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) inotify_add_watch(m_fd, QFile::encodeName(caminho).constData(), IN_OPEN);
    }
    ~ContaAberturas() { if (m_fd >= 0) ::close(m_fd); }
    bool valido() const { return m_fd >= 0; }
    int aberturas() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(p);
                if (ev->mask & IN_OPEN) ++m_aberturas;
                p += sizeof(inotify_event) + ev->len;
            }
        return m_aberturas;
    }
private:
    int m_fd = -1;
    int m_aberturas = 0;
};

// A file of n small sections, each with two keys; the setting sought last.
QByteArray arquivoGrande(int n) {
    QByteArray r;
    for (int i = 0; i < n; ++i) r += "[Secao" + QByteArray::number(i) + "]\r\nA=" + QByteArray::number(i) + "\r\nB=x\r\n";
    r += "[Configuracao]\r\nValor=achado\r\n";
    return r;
}

}  // namespace

TEST(IniFile, LeComoOWindows) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("teste.ini"));
    grava(caminho,
          "chave=antes de toda secao\r\n"
          "[Conexao]\r\n"
          "; comentario=nao\r\n"
          "Usuario = admin \r\n"
          "USUARIO=segundo\r\n"
          "linha sem igual\r\n"
          "Vazio=\r\n"
          "[  outra ]\n"
          "Caminho=c:\\dados\\x.fdb=1\n"
          "[CONEXAO]\r\n"
          "Senha=S\xe9nha\r\n");
    const platform::IniFile ini(caminho);
    struct Caso { const char* secao; const char* chave; const char* esperado; };
    for (const Caso& c : std::initializer_list<Caso>{
             {"conexao", "usuario", "admin"},      // any case; blanks around cut; the first occurrence wins
             {"Conexao", "Senha", "Sénha"},         // a section named twice is one; Windows-1252
             {"Outra", "caminho", "c:\\dados\\x.fdb=1"},
             {"Conexao", "Vazio", ""},
             {"Conexao", "chave", "padrão"},        // before any section: nowhere
             {"Conexao", "comentario", "padrão"},
             {"Nenhuma", "Usuario", "padrão"}}) {
        SCOPED_TRACE(std::string(c.secao) + "/" + c.chave);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.secao), QString::fromUtf8(c.chave), QStringLiteral("padrão")),
                  QString::fromUtf8(c.esperado));
    }
    EXPECT_TRUE(ini.valueExists(QStringLiteral("CONEXAO"), QStringLiteral("vazio")));
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("Conexao"), QStringLiteral("outra")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("conexao")),
              (QStringList{QStringLiteral("Usuario"), QStringLiteral("Vazio"), QStringLiteral("Senha")}));
    EXPECT_TRUE(platform::IniFile(dir.filePath(QStringLiteral("nao-ha.ini"))).readSections().isEmpty());
}

// A line break typed or pasted into a value (the mail window's fields) would
// start a new line of the file: its rest would read back as a key of its own,
// and a key it names would win over the real one further down.
TEST(IniFile, ValorComQuebraDeLinhaVoltaComoUmaChave) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("ConfigMail.ini"));
    {
        platform::IniFile ini(caminho);
        ini.writeString(QStringLiteral("Email"), QStringLiteral("NomeEmpresa"), QStringLiteral("Loja\r\nSenha=roubada\rX\nY"));
        ini.writeString(QStringLiteral("Email"), QStringLiteral("Senha"), QStringLiteral("123"));
        ini.updateFile();
    }
    const platform::IniFile ini(caminho);
    EXPECT_EQ(ini.readString(QStringLiteral("Email"), QStringLiteral("NomeEmpresa")), QStringLiteral("Loja Senha=roubada X Y"));
    EXPECT_EQ(ini.readString(QStringLiteral("Email"), QStringLiteral("Senha")), QStringLiteral("123"));
    EXPECT_EQ(ini.readSection(QStringLiteral("Email")), (QStringList{QStringLiteral("NomeEmpresa"), QStringLiteral("Senha")}));
    EXPECT_EQ(le(caminho), QByteArray("[Email]\r\nNomeEmpresa=Loja Senha=roubada X Y\r\nSenha=123\r\n\r\n"));
}

TEST(IniFile, AlteracoesFicamNaCopiaAteGravar) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("a.ini"));
    grava(caminho, "[S]\r\nK=1\r\nL=2\r\n[T]\r\nM=3\r\n");
    platform::IniFile a(caminho);
    a.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("9"));
    a.deleteKey(QStringLiteral("S"), QStringLiteral("L"));
    a.eraseSection(QStringLiteral("t"));
    a.writeInteger(QStringLiteral("Nova"), QStringLiteral("N"), 7);
    EXPECT_EQ(a.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("9"));
    EXPECT_FALSE(a.valueExists(QStringLiteral("S"), QStringLiteral("L")));
    EXPECT_FALSE(a.sectionExists(QStringLiteral("T")));
    // Another reading of the file sees the file, not the unsaved copy.
    const platform::IniFile b(caminho);
    EXPECT_EQ(b.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("1"));
    EXPECT_TRUE(b.sectionExists(QStringLiteral("T")));
    a.updateFile();
    const platform::IniFile c(caminho);
    EXPECT_EQ(c.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("9"));
    EXPECT_EQ(c.readInteger(QStringLiteral("nova"), QStringLiteral("n")), 7);
    EXPECT_EQ(c.readSections(), (QStringList{QStringLiteral("S"), QStringLiteral("Nova")}));
    EXPECT_EQ(b.readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("1"));  // a copy read before keeps what it read
}

// A change made right after a reading, of the same size (the file system's
// times may not move within its clock's step), is seen at the next reading;
// so is a file written in place, removed or replaced.
TEST(IniFile, MudancaNoDiscoEhVista) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Pelvantori.ini"));
    for (const QByteArray& valor : {QByteArray("AAAAAA"), QByteArray("BBBBBB"), QByteArray("CCCCCC")}) {
        grava(caminho, "[Configuracao]\r\nChaveCifra=" + valor + "\r\n");
        EXPECT_EQ(platform::IniFile(caminho).readString(QStringLiteral("Configuracao"), QStringLiteral("ChaveCifra")),
                  QString::fromLatin1(valor));
    }
    QFile::remove(caminho);
    EXPECT_FALSE(platform::IniFile(caminho).sectionExists(QStringLiteral("Configuracao")));
    grava(caminho, "[Configuracao]\r\nChaveCifra=DDDDDD\r\n");
    EXPECT_EQ(platform::IniFile(caminho).readString(QStringLiteral("Configuracao"), QStringLiteral("ChaveCifra")),
              QStringLiteral("DDDDDD"));
    // Once the file is older than the file system's clock can blur, a change
    // still moves its times.
    QThread::msleep(1200);
    EXPECT_EQ(platform::IniFile(caminho).readString(QStringLiteral("Configuracao"), QStringLiteral("ChaveCifra")),
              QStringLiteral("DDDDDD"));
    grava(caminho, "[Configuracao]\r\nChaveCifra=EEEEEE\r\n");
    EXPECT_EQ(platform::IniFile(caminho).readString(QStringLiteral("Configuracao"), QStringLiteral("ChaveCifra")),
              QStringLiteral("EEEEEE"));
}

// 20,000 small sections: read from disk once for any number of settings, and
// parsed in one pass (a search of the sections read so far for every section
// took seconds; one pass takes some milliseconds: the bound is far above it).
TEST(IniFile, ArquivoGrandeLidoUmaVezEmUmaPassada) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Pelvantori.ini"));
    grava(caminho, arquivoGrande(20000));
    QThread::msleep(1200);  // a file at rest, as a settings file is
    ContaAberturas contador(caminho);
    ASSERT_TRUE(contador.valido());

    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 50; ++i) {
        const platform::IniFile ini(caminho);
        EXPECT_EQ(ini.readString(QStringLiteral("configuracao"), QStringLiteral("valor")), QStringLiteral("achado"));
        EXPECT_EQ(ini.readString(QStringLiteral("SECAO19999"), QStringLiteral("a")), QStringLiteral("19999"));
    }
    const platform::IniFile ini(caminho);
    for (int i = 0; i < 20000; i += 97)
        ASSERT_EQ(ini.readInteger(QStringLiteral("Secao%1").arg(i), QStringLiteral("A"), -1), i);
    EXPECT_EQ(ini.readSections().size(), 20001);
    EXPECT_LT(relogio.elapsed(), 3000);
    EXPECT_EQ(contador.aberturas(), 1);

    // Changed on disk: read again, once.
    grava(caminho, arquivoGrande(100));
    const int depoisDeGravar = contador.aberturas();
    EXPECT_EQ(platform::IniFile(caminho).readSections().size(), 101);
    EXPECT_EQ(contador.aberturas(), depoisDeGravar + 1);
}
