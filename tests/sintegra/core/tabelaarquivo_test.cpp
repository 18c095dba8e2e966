#include "sintegra/core/tabelaarquivo.h"

#include "base/erro.h"
#include "sintegra/core/codigo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <map>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace {

struct Linha {
    QDate Dia;
    TCodigo Serie;
    qint64 Numero = 0;
    double Valor = 0;
    int id = 0;
    static auto Ordem(const Linha& l) { return std::make_tuple(l.Dia, l.Serie, l.Numero); }
    static auto Localiza(const Linha& l) { return std::make_tuple(l.Serie, l.Numero); }
    bool operator==(const Linha&) const = default;
};

using Tabela = TTabelaArquivo<Linha, &Linha::Ordem, &Linha::Localiza>;

// Rows folded by a key of which the sort key is a part, as an invoice's
// lines: several rows of one sort key apart by the day.
struct Nota {
    TCodigo Serie;
    qint64 Numero = 0;
    QDate Dia;
    double Valor = 0;
    int id = 0;
    static auto Ordem(const Nota& l) { return std::make_tuple(l.Serie, l.Numero); }
    static auto Localiza(const Nota& l) { return std::make_tuple(l.Serie, l.Numero, l.Dia); }
    bool operator==(const Nota&) const = default;
};
constexpr std::size_t kMaximo = 64;
using TabelaNotas = TTabelaArquivo<Nota, &Nota::Ordem, &Nota::Localiza, kMaximo>;

std::vector<Linha> linhas(const Tabela& t) { return {t.begin(), t.end()}; }

// What a stable sort of the rows by the key gives.
std::vector<Linha> ordenadas(std::vector<Linha> v) {
    std::stable_sort(v.begin(), v.end(), [](const Linha& a, const Linha& b) { return Linha::Ordem(a) < Linha::Ordem(b); });
    return v;
}

// Rows with few distinct keys, so that many share one, in no order.
std::vector<Linha> aoAcaso(int n, int primeiroId, unsigned semente) {
    std::mt19937 g(semente);
    const TCodigo series[] = {"2", "10", "1", "A"};
    std::vector<Linha> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Linha{QDate(2024, 2, 1 + int(g() % 5)), series[g() % 4], qint64(g() % 50), (g() % 100000) / 100.0,
                          primeiroId + i});
    return v;
}

// The files the process holds open in a folder (a file of the run has no
// name there, yet it is open until it is removed).
int abertosEm(const QString& pasta) {
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(pasta + QLatin1Char('/'))) ++n;
    return n;
}

// Points the system's temporary folder to a folder of the test while it lives.
class PastaTemporaria {
public:
    PastaTemporaria() : m_antes(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_pasta.path().toUtf8()); }
    ~PastaTemporaria() {
        if (m_antes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_antes);
    }
    QString Caminho() const { return QDir(m_pasta.path()).canonicalPath(); }

private:
    QTemporaryDir m_pasta;
    QByteArray m_antes;
};

}  // namespace

TEST(SintegraTabelaArquivo, LinhasEntreguesVoltamInteirasNaOrdemDaChave) {
    PastaTemporaria pasta;
    Tabela t;
    // More than several runs, with rows of equal keys in every run, and the
    // rows still in memory after them.
    const std::vector<Linha> entregues = aoAcaso(int(3 * Tabela::kLote + 123), 0, 7);
    for (const Linha& l : entregues) t.Entrega(l);
    std::vector<Linha> emMemoria = aoAcaso(40, 1000000, 8);
    for (const Linha& l : emMemoria) t.Adiciona(l);
    EXPECT_GT(abertosEm(pasta.Caminho()), 0);

    std::vector<Linha> todas = entregues;
    todas.insert(todas.end(), emMemoria.begin(), emMemoria.end());
    EXPECT_EQ(t.Quantidade(), int(todas.size()));
    EXPECT_EQ(linhas(t), ordenadas(todas));
    EXPECT_EQ(linhas(t), ordenadas(todas));   // a second walk gives the same

    // Rows handed over after a walk keep their place among equal keys, as
    // do those written early as a run of their own at a stage's end.
    const std::vector<Linha> depois = aoAcaso(500, 2000000, 9);
    for (const Linha& l : depois) t.Entrega(l);
    t.GravaEntregues();
    const std::vector<Linha> ultimas = aoAcaso(300, 3000000, 10);
    for (const Linha& l : ultimas) t.Entrega(l);
    std::vector<Linha> esperadas = entregues;
    esperadas.insert(esperadas.end(), depois.begin(), depois.end());
    esperadas.insert(esperadas.end(), ultimas.begin(), ultimas.end());
    esperadas.insert(esperadas.end(), emMemoria.begin(), emMemoria.end());
    EXPECT_EQ(t.Quantidade(), int(esperadas.size()));
    EXPECT_EQ(linhas(t), ordenadas(esperadas));
}

TEST(SintegraTabelaArquivo, EntregaTodasLevaAsLinhasEmMemoriaSemMudarAOrdem) {
    PastaTemporaria pasta;
    Tabela t;
    const std::vector<Linha> primeiras = aoAcaso(300, 0, 11);
    for (const Linha& l : primeiras) t.LocalizaOuAdiciona(l);
    const std::vector<Linha> antes = linhas(t);
    ASSERT_NE(t.Localiza(antes.front()), nullptr);

    t.EntregaTodas();
    EXPECT_EQ(t.EmMemoria().Quantidade(), 0);
    EXPECT_EQ(t.Localiza(antes.front()), nullptr);   // no longer located
    EXPECT_EQ(linhas(t), antes);

    // A row added later, with the key of one handed over, comes after it.
    Linha nova = antes.front();
    nova.id = -1;
    t.Adiciona(nova);
    const std::vector<Linha> agora = linhas(t);
    ASSERT_EQ(agora.size(), antes.size() + 1);
    const auto iguais = std::count_if(antes.begin(), antes.end(),
                                      [&](const Linha& l) { return Linha::Ordem(l) == Linha::Ordem(nova); });
    EXPECT_EQ(agora[std::size_t(iguais)], nova);
}

// With few rows allowed in memory most rows are in the file when they are
// folded into: the walk gives what a table kept whole in memory gives.
TEST(SintegraTabelaArquivo, LinhasNoArquivoAindaSomam) {
    PastaTemporaria pasta;
    TabelaNotas t;
    std::vector<Nota> esperadas;                                        // in the order they were added
    std::map<std::tuple<TCodigo, qint64, QDate>, std::size_t> abertas;  // rows still folded into
    std::mt19937 g(21);
    const TCodigo series[] = {"2", "10", "1"};
    const auto soma = [&](int i) {
        const Nota n{series[g() % 3], qint64(g() % 200), QDate(2024, 2, 1 + int(g() % 3)), (g() % 1000) / 100.0, i};
        // By a model, with Localiza and Edita or with LocalizaOuAdiciona.
        if (i % 2) {
            if (Nota* l = t.Localiza(n)) t.Edita(*l, [&](Nota& x) { x.Valor += n.Valor; });
            else t.Adiciona(n);
        } else {
            auto [l, nova] = t.LocalizaOuAdiciona(n);
            if (!nova) l->Valor += n.Valor;
        }
        if (auto it = abertas.find(Nota::Localiza(n)); it != abertas.end()) {
            esperadas[it->second].Valor += n.Valor;
        } else {
            abertas.emplace(Nota::Localiza(n), esperadas.size());
            esperadas.push_back(n);
        }
    };
    for (int i = 0; i < 3000; ++i) soma(i);
    ASSERT_GT(t.Entregues(), 0);
    EXPECT_LE(t.EmMemoria().Quantidade(), int(kMaximo));
    EXPECT_EQ(t.Quantidade(), int(esperadas.size()));
    EXPECT_TRUE(t.Existe(esperadas.front()));
    std::vector<Nota> todas{t.begin(), t.end()};
    ASSERT_EQ(todas.size(), esperadas.size());
    const auto ordena = [](std::vector<Nota> v) {
        std::stable_sort(v.begin(), v.end(),
                         [](const Nota& a, const Nota& b) { return Nota::Ordem(a) < Nota::Ordem(b); });
        return v;
    };
    EXPECT_EQ(todas, ordena(esperadas));

    // A key never changes in the file.
    Nota* l = t.Localiza(esperadas.front());
    ASSERT_NE(l, nullptr);
    EXPECT_THROW(t.Edita(*l, [](Nota& x) { x.Numero = -1; }), std::logic_error);
    EXPECT_EQ(*l, esperadas.front());  // and the row is as it was

    // Once all are finished nothing folds into them: a row of a key there
    // comes after it.
    t.EntregaTodas();
    abertas.clear();
    EXPECT_FALSE(t.Existe(esperadas.front()));
    for (int i = 3000; i < 3300; ++i) soma(i);
    todas.assign(t.begin(), t.end());
    EXPECT_EQ(todas, ordena(esperadas));
}

// Rows let go at the end of each group (LiberaMemoria) go to the file once
// they are many, and a later group still folds into them there.
TEST(SintegraTabelaArquivo, LiberaMemoriaEntreGruposAindaSoma) {
    PastaTemporaria pasta;
    TTabelaArquivo<Nota, &Nota::Ordem, &Nota::Localiza> t;
    std::vector<Nota> esperadas;  // in the order they were added
    std::map<std::tuple<TCodigo, qint64, QDate>, std::size_t> posicao;
    int id = 0;
    const auto soma = [&](qint64 numero, double valor) {
        const Nota n{TCodigo("1"), numero, QDate(2024, 2, 1), valor, id++};
        auto [l, nova] = t.LocalizaOuAdiciona(n);
        if (!nova) l->Valor += valor;
        if (auto it = posicao.find(Nota::Localiza(n)); it != posicao.end()) {
            esperadas[it->second].Valor += valor;
        } else {
            posicao.emplace(Nota::Localiza(n), esperadas.size());
            esperadas.push_back(n);
        }
    };
    // Groups of numbers of their own, each number twice in its group; the
    // memory is let go after each group, and is full after the third.
    constexpr int kGrupo = 6000;
    for (int grupo = 0; grupo < 4; ++grupo) {
        for (int vez = 0; vez < 2; ++vez)
            for (int n = 0; n < kGrupo; ++n) soma(grupo * kGrupo + n, 1);
        t.LiberaMemoria();
    }
    ASSERT_GT(t.Entregues(), 0);
    EXPECT_LT(t.EmMemoria().Quantidade(), int(Tabela::kLote));
    // The first group comes back: its rows are in the file.
    for (int n = 0; n < 10; ++n) soma(n, 5);
    EXPECT_EQ(t.Quantidade(), 4 * kGrupo);
    std::vector<Nota> todas{t.begin(), t.end()};
    std::stable_sort(esperadas.begin(), esperadas.end(),
                     [](const Nota& a, const Nota& b) { return Nota::Ordem(a) < Nota::Ordem(b); });
    EXPECT_EQ(todas, esperadas);
    EXPECT_EQ(todas.front().Valor, 7);
}

TEST(SintegraTabelaArquivo, ArquivoSaiNoFimENaFalha) {
    PastaTemporaria pasta;
    {
        Tabela t;
        for (const Linha& l : aoAcaso(int(Tabela::kLote) + 1, 0, 3)) t.Entrega(l);
        EXPECT_GT(abertosEm(pasta.Caminho()), 0);
        t.Limpa();
        EXPECT_EQ(abertosEm(pasta.Caminho()), 0);
        EXPECT_TRUE(t.Vazia());
    }
    // A failure in the middle of a stage unwinds the table with its file.
    try {
        Tabela t;
        for (const Linha& l : aoAcaso(int(Tabela::kLote) + 1, 0, 4)) t.Entrega(l);
        EXPECT_GT(abertosEm(pasta.Caminho()), 0);
        throw Erro(QStringLiteral("falha da etapa"));
    } catch (const Erro&) {
    }
    EXPECT_EQ(abertosEm(pasta.Caminho()), 0);
    EXPECT_TRUE(QDir(pasta.Caminho()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST(SintegraTabelaArquivo, DiscoSemEspacoFalhaComMensagem) {
    PastaTemporaria pasta;
    // Files of this process may not grow past 64 KiB: the write of a run
    // fails as on a full disk.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    QString mensagem;
    {
        Tabela t;
        try {
            for (const Linha& l : aoAcaso(int(Tabela::kLote) + 1, 0, 5)) t.Entrega(l);
        } catch (const Erro& e) {
            mensagem = e.mensagem();
        }
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo temporário"))) << mensagem.toStdString();
    EXPECT_EQ(abertosEm(pasta.Caminho()), 0);
}

// Records read back in order in pieces (crossing the window read ahead),
// out of order, and after more were appended, each as written.
TEST(SintegraArquivoLinhas, LeituraEmOrdemEForaDelaDevolveOQueFoiGravado) {
    PastaTemporaria pasta;
    constexpr std::size_t kTamanho = 24;  // does not divide the window
    const auto registro = [](qint64 i) {
        std::array<char, kTamanho> r{};
        for (std::size_t b = 0; b < kTamanho; ++b) r[b] = static_cast<char>((i * 31 + qint64(b)) & 0x7F);
        return r;
    };
    TArquivoLinhas arquivo(kTamanho);
    qint64 gravados = 0;
    const auto grava = [&](qint64 ate) {
        std::vector<std::array<char, kTamanho>> lote;
        for (; gravados < ate; ++gravados) lote.push_back(registro(gravados));
        arquivo.Grava(lote.data(), lote.size());
    };
    const auto confere = [&](qint64 primeiro, std::size_t n) {
        std::vector<std::array<char, kTamanho>> lidos(n);
        arquivo.LeAdiante(primeiro, n, lidos.data());
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_EQ(lidos[k], registro(primeiro + qint64(k))) << "registro " << primeiro + qint64(k);
    };
    grava(20000);
    // In order, in pieces of 1 to 40 records, to the last one.
    qint64 i = 0;
    for (std::size_t n = 1; i < gravados; n = n % 40 + 1) {
        const std::size_t parte = std::min<std::size_t>(n, static_cast<std::size_t>(gravados - i));
        confere(i, parte);
        i += static_cast<qint64>(parte);
    }
    // Out of order, then in order again from a place read before.
    for (const qint64 p : {19999, 0, 5461, 5460, 12000}) confere(p, 1);
    confere(100, 50);
    confere(150, 7000);
    confere(7150, 3);
    // Appended after the window was read: read in order past the old end.
    grava(20500);
    confere(19990, 10);
    for (qint64 p = 20000; p < gravados; p += 100) confere(p, 100);
    // Past the end is an error, as before.
    std::array<char, kTamanho> r{};
    EXPECT_THROW(arquivo.LeAdiante(gravados, 1, &r), Erro);
}
