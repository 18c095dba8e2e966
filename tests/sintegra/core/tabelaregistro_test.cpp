#include "sintegra/core/tabelaregistro.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

struct Linha {
    QString Data, Numero, Serie;
    int id = 0;
    static auto Ordem(const Linha& l) { return std::make_tuple(l.Data, l.Numero); }
    static auto Localiza(const Linha& l) { return std::make_tuple(l.Data, l.Numero, l.Serie); }
    static auto PorSerie(const Linha& l) { return std::make_tuple(l.Serie); }
    static auto SemOrdem(const Linha&) { return std::tuple<>(); }
};

using Tabela = TTabelaRegistro<Linha, &Linha::Ordem, &Linha::Localiza>;

template <class T>
std::vector<int> ids(T&& faixa) {
    std::vector<int> r;
    for (const Linha& l : faixa) r.push_back(l.id);
    return r;
}

}  // namespace

TEST(SintegraTabela, OrdemPelaChaveComIguaisNaOrdemDeInclusao) {
    Tabela t;
    t.Adiciona({"20240102", "000010", "1", 1});
    t.Adiciona({"20240101", "000020", "1", 2});
    t.Adiciona({"20240102", "000009", "1", 3});
    t.Adiciona({"20240101", "000020", "2", 4});  // same sort key as 2
    t.Adiciona({"20240101", "000003", "1", 5});
    EXPECT_EQ(ids(t), (std::vector<int>{5, 2, 4, 3, 1}));
    EXPECT_EQ(t.Quantidade(), 5);
    // Rows whose key starts with a day, and with a day and a number.
    EXPECT_EQ(ids(t.Faixa(std::make_tuple(QStringLiteral("20240101")))), (std::vector<int>{5, 2, 4}));
    EXPECT_EQ(ids(t.Faixa(std::make_tuple(QStringLiteral("20240101"), QStringLiteral("000020")))),
              (std::vector<int>{2, 4}));
    EXPECT_TRUE(t.Faixa(std::make_tuple(QStringLiteral("20231231"))).empty());
    // A second order, stable on the sort order.
    std::vector<int> porSerie;
    for (Linha* l : t.OrdenadaPor<&Linha::PorSerie>()) porSerie.push_back(l->id);
    EXPECT_EQ(porSerie, (std::vector<int>{5, 2, 3, 1, 4}));
    t.Limpa();
    EXPECT_TRUE(t.Vazia());
    EXPECT_EQ(t.begin(), t.end());
}

TEST(SintegraTabela, LocalizaOuAdicionaEEdicaoDeChave) {
    Tabela t;
    auto [a, novaA] = t.LocalizaOuAdiciona({"20240101", "000001", "1", 1});
    auto [b, novaB] = t.LocalizaOuAdiciona({"20240101", "000001", "1", 99});
    EXPECT_TRUE(novaA);
    EXPECT_FALSE(novaB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->id, 1);
    t.Adiciona({"20240101", "000002", "1", 2});

    // A change of key fields moves the row and its locate entry.
    t.Edita(*a, [](Linha& l) { l.Numero = QStringLiteral("000003"); });
    EXPECT_EQ(ids(t), (std::vector<int>{2, 1}));
    EXPECT_EQ(t.Localiza(std::make_tuple(QStringLiteral("20240101"), QStringLiteral("000001"), QStringLiteral("1"))),
              nullptr);
    EXPECT_EQ(t.Localiza(std::make_tuple(QStringLiteral("20240101"), QStringLiteral("000003"), QStringLiteral("1"))),
              a);
    // A change of other fields leaves everything in place.
    t.Edita(*a, [](Linha& l) { l.id = 7; });
    EXPECT_EQ(ids(t), (std::vector<int>{2, 7}));
}

// The locate index against an ordered map, over insertions, repeated keys
// and removals in the middle of runs of colliding slots (a thousand keys in
// a table that grows and loses keys), with keys made from the row (texts)
// and kept in the index (plain numbers).
namespace {
struct Numerada {
    int n = 0;
    static auto ComTexto(const Numerada& l) { return std::make_tuple(l.n % 500, QString::number(l.n / 500)); }
    static auto Compacta(const Numerada& l) { return std::make_tuple(l.n % 500, l.n / 500); }
};

template <auto FuncaoChave>
void comparaComMapa() {
    static_assert(tabela_registro::ChaveCompacta<decltype(Numerada::Compacta(Numerada{}))>::value);
    static_assert(!tabela_registro::ChaveCompacta<decltype(Numerada::ComTexto(Numerada{}))>::value);
    tabela_registro::TIndice<Numerada, FuncaoChave> indice;
    std::map<decltype(FuncaoChave(Numerada{})), Numerada*> esperado;
    std::vector<Numerada> linhas(1000), copias(1000);   // copias: other rows with the same keys
    for (int n = 0; n < 1000; ++n) linhas[n].n = copias[n].n = n;
    std::uint32_t semente = 12345;
    auto sorteia = [&semente](std::uint32_t n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 8) % n;
    };
    for (int passo = 0; passo < 20000; ++passo) {
        const std::size_t n = sorteia(1000);
        const auto chave = FuncaoChave(linhas[n]);
        if (sorteia(3) == 0) {
            // Only the row the key maps to takes it out.
            indice.Remove(chave, &copias[n]);
            ASSERT_EQ(indice.Quantidade(), esperado.size());
            indice.Remove(chave, &linhas[n]);
            esperado.erase(chave);
        } else {
            EXPECT_EQ(indice.Insere(&linhas[n]), !esperado.contains(chave));
            EXPECT_FALSE(indice.Insere(&copias[n]));
            esperado.emplace(chave, &linhas[n]);
        }
        ASSERT_EQ(indice.Quantidade(), esperado.size());
    }
    for (std::size_t n = 0; n < 1000; ++n) {
        const auto chave = FuncaoChave(linhas[n]);
        const auto it = esperado.find(chave);
        EXPECT_EQ(indice.Acha(chave), it == esperado.end() ? nullptr : it->second) << n;
    }
}
}  // namespace

TEST(SintegraTabela, IndiceDeLocalizacaoComoUmMapa) {
    comparaComMapa<&Numerada::ComTexto>();
    comparaComMapa<&Numerada::Compacta>();
}

TEST(SintegraTabela, SemChaveGuardaOrdemDeInclusao) {
    TTabelaRegistro<Linha, &Linha::SemOrdem> t;
    for (int i : {3, 1, 2}) t.Adiciona({QString::number(i), QString(), QString(), i});
    EXPECT_EQ(ids(t), (std::vector<int>{3, 1, 2}));
    std::vector<int> insercao;
    for (const Linha& l : t.OrdemInsercao()) insercao.push_back(l.id);
    EXPECT_EQ(insercao, (std::vector<int>{3, 1, 2}));
}

TEST(SintegraTabela, IndiceDeLocalizacaoSoQuandoAlguemLocaliza) {
    Tabela t;
    for (int i = 0; i < 3; ++i) t.Adiciona({"20240101", QString::number(i), "1", i});
    EXPECT_FALSE(t.TemIndiceLocaliza());
    // The first locate builds it from the rows already there; later rows join it.
    EXPECT_EQ(t.Localiza(std::make_tuple(QStringLiteral("20240101"), QStringLiteral("1"), QStringLiteral("1")))->id, 1);
    EXPECT_TRUE(t.TemIndiceLocaliza());
    t.Adiciona({"20240101", "9", "1", 9});
    EXPECT_EQ(t.Localiza(std::make_tuple(QStringLiteral("20240101"), QStringLiteral("9"), QStringLiteral("1")))->id, 9);
    t.Limpa();
    EXPECT_FALSE(t.TemIndiceLocaliza());
}

TEST(SintegraTabela, LinhasForaDeOrdemEntreLeiturasEntramNoLugar) {
    // A stage may look at a table (a day's range) while it still adds to it:
    // rows added out of order after a walk go to their places, behind the
    // rows with the same key that came before them.
    Tabela t;
    t.Adiciona({"20240102", "000001", "1", 1});
    t.Adiciona({"20240103", "000001", "1", 2});
    EXPECT_EQ(ids(t.Faixa(std::make_tuple(QStringLiteral("20240102")))), (std::vector<int>{1}));
    t.Adiciona({"20240102", "000001", "2", 3});   // same key as row 1
    t.Adiciona({"20240101", "000005", "1", 4});
    t.Adiciona({"20240104", "000001", "1", 5});
    EXPECT_EQ(ids(t.Faixa(std::make_tuple(QStringLiteral("20240102")))), (std::vector<int>{1, 3}));
    t.Adiciona({"20240102", "000001", "3", 6});
    EXPECT_EQ(ids(t), (std::vector<int>{4, 1, 3, 6, 2, 5}));
    // Many rows in reverse order: the order comes out right at once.
    Tabela grande;
    for (int i = 2000; i > 0; --i) grande.Adiciona({"20240101", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), "1", i});
    std::vector<int> esperado(2000);
    for (int i = 0; i < 2000; ++i) esperado[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(ids(grande), esperado);
}
