// The registration tables' texts: kept once for the run, seen in place.

#include "sintegra/core/cadastrossintegra.h"

#include "base/funcoes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using sintegra::TTextoCadastro;
using sintegra::TTextosCadastro;

// Null and empty stay apart, short texts repeated are one, and texts
// handed out before the blocks grew keep their bytes.
TEST(SintegraTextosCadastro, GuardaTextosDaExecucao) {
    TTextosCadastro textos;
    const TTextoCadastro nulo = textos.Guarda(QString());
    const TTextoCadastro vazio = textos.Guarda(QStringLiteral(""));
    EXPECT_TRUE(nulo.isNull());
    EXPECT_TRUE(nulo.Texto().isNull());
    EXPECT_FALSE(vazio.isNull());
    EXPECT_TRUE(vazio.isEmpty());
    EXPECT_FALSE(vazio.Texto().isNull());
    EXPECT_FALSE(nulo == vazio);

    const TTextoCadastro un1 = textos.Guarda(QStringLiteral("UN    "));
    const TTextoCadastro un2 = textos.Guarda(QByteArrayView("UN    "), false);
    EXPECT_EQ(un1.Bytes().data(), un2.Bytes().data());  // kept once
    EXPECT_EQ(un1, "UN    ");
    // Trimmed as Apara trims: the characters of code 32 or less at
    // both ends; a null text stays null, blanks alone leave an empty one.
    for (const char* t : {" \t7891000100103\r ", "7891000100103", "  ", "Ç ã "})
        EXPECT_EQ(textos.Aparado(textos.Guarda(QString::fromUtf8(t))).Texto(), Apara(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(textos.Aparado(nulo).isNull());
    EXPECT_FALSE(textos.Aparado(textos.Guarda(QStringLiteral("  "))).isNull());

    // Some megabytes of descriptions, over many blocks; accents as UTF-8.
    std::vector<std::pair<QString, TTextoCadastro>> guardados;
    for (int i = 0; i < 40000; ++i) {
        const QString t = QStringLiteral("PRODUTO ÇÃO %1 ").arg(i).repeated(1 + i % 7);
        guardados.emplace_back(t, textos.Guarda(t));
    }
    for (const auto& [texto, guardado] : guardados) ASSERT_EQ(guardado.Texto(), texto);
    EXPECT_EQ(un1.Texto(), QStringLiteral("UN    "));
    // A text longer than a block, and the one after it.
    const QByteArray longo(70000, 'x');
    const TTextoCadastro grande = textos.Guarda(longo, false);
    const TTextoCadastro depois = textos.Guarda(QStringLiteral("DEPOIS DO TEXTO LONGO"));
    EXPECT_EQ(grande.Bytes(), longo);
    EXPECT_EQ(depois, "DEPOIS DO TEXTO LONGO");

    // Tables at once keep their texts apart: the blocks one gives back
    // serve another, and a third's texts stay as they were.
    TTextosCadastro outra;
    const TTextoCadastro daOutra = outra.Guarda(QStringLiteral("DA OUTRA TABELA, QUE CONTINUA"));
    textos.Limpa();
    TTextosCadastro terceira;
    std::vector<TTextoCadastro> daTerceira;
    for (int i = 0; i < 300; ++i) daTerceira.push_back(terceira.Guarda(QByteArray(1000, char('a' + i % 26)), false));
    EXPECT_EQ(daOutra, "DA OUTRA TABELA, QUE CONTINUA");
    for (int i = 0; i < 300; ++i) ASSERT_EQ(daTerceira[i].Bytes(), QByteArray(1000, char('a' + i % 26)));
    EXPECT_TRUE(textos.Guarda(QStringLiteral("UN    ")) == "UN    ");

    // Blocks filled but for the length of an empty text: the empty text
    // goes to the next block (twice, so that blocks of either number meet it).
    TTextosCadastro cheia;
    for (const char c : {'y', 'z'}) {
        const QByteArray quase(65528, c);
        const TTextoCadastro antes = cheia.Guarda(quase, false);
        const TTextoCadastro vazioNoFim = cheia.Guarda(QByteArrayView(""), false);
        cheia.EsqueceCurtos();
        EXPECT_FALSE(vazioNoFim.isNull());
        EXPECT_TRUE(vazioNoFim.isEmpty());
        EXPECT_EQ(antes.Bytes(), quase);
        // Not over the text before it, nor over its length.
        const char* onde = vazioNoFim.Bytes().data();
        EXPECT_FALSE(onde >= antes.Bytes().data() - sizeof(std::uint32_t) &&
                     onde <= antes.Bytes().data() + antes.Bytes().size() - 1);
    }
}
