/*
 * Checks two steps of reading an updater's messages: cutting a stream of text into single
 * messages, and splitting one message into tag, number and validity. The reader tests feed text
 * piece by piece to adiciona, which returns the messages completed by that call and keeps the
 * unfinished tail for the next one. The order of the calls inside a test therefore matters.
 */
#include "update/core/protocoloatualizador.h"

#include <gtest/gtest.h>

namespace {

struct CasoInterpretacao {
    const char* mensagem;
    const char* tag;
    int numero;
    bool valida;
};

}  // namespace

TEST(ProtocoloAtualizador, InterpretaTagENumero) {
    const CasoInterpretacao casos[] = {
        {"[STATUS]:0|", "[STATUS]", 0, true},
        {"[PROGRESSO]:40|arquivo.exe", "[PROGRESSO]", 40, true},
        {"[ATUALIZANDO]:5", "[ATUALIZANDO]", 5, true},      // no "|": up to the end
        {"[ERRO]:", "[ERRO]", 0, true},                     // nothing after ":"
        {"[OK]", "[OK]", 0, true},                          // no ":"
        {"[STATUS]: 3 |", "[STATUS]", 3, true},
        {"[STATUS]:x|", "[STATUS]", 0, false},              // not a number: ignored
        {"[PROGRESSO]:|40", "[PROGRESSO]", 0, false},
        {"lixo[ERRO]:2|", "[ERRO]", 2, true},               // the tag from the first "["
        {"sem tag", "", 0, false},
    };
    for (const auto& c : casos) {
        const auto m = InterpretaMensagemAtualizador(QString::fromUtf8(c.mensagem));
        EXPECT_EQ(m.valida, c.valida) << c.mensagem;
        // In the rows marked false the tag and number are not compared; they only fill the table.
        if (!c.valida) continue;
        EXPECT_EQ(m.tag, QString::fromUtf8(c.tag)) << c.mensagem;
        EXPECT_EQ(m.numero, c.numero) << c.mensagem;
    }
}

TEST(ProtocoloAtualizador, JuntasNumaLeituraSaoSeparadas) {
    TLeitorMensagensAtualizador leitor;
    const QStringList r = leitor.adiciona(QStringLiteral("[ATUALIZANDO]:1|[PROGRESSO]:40|[PROGRESSO]:100|"));
    EXPECT_EQ(r, (QStringList{"[ATUALIZANDO]:1|", "[PROGRESSO]:40|", "[PROGRESSO]:100|"}));
    EXPECT_FALSE(leitor.temPendente());
}

TEST(ProtocoloAtualizador, PartidasEmVariasLeiturasSaoReunidas) {
    TLeitorMensagensAtualizador leitor;
    EXPECT_TRUE(leitor.adiciona(QStringLiteral("[PROGRE")).isEmpty());
    EXPECT_TRUE(leitor.adiciona(QStringLiteral("SSO]:4")).isEmpty());
    // Three reads make one number: "4" and "5|" give 45. Until "|" comes, more digits may follow,
    // so the second read returned nothing.
    EXPECT_EQ(leitor.adiciona(QStringLiteral("5|fim do texto")), QStringList{"[PROGRESSO]:45|"});
    // The rest of the text after "|" is dropped up to the next tag.
    EXPECT_TRUE(leitor.adiciona(QStringLiteral(" e mais texto ")).isEmpty());
    EXPECT_EQ(leitor.adiciona(QStringLiteral("[STATUS]:0|")), QStringList{"[STATUS]:0|"});
}

TEST(ProtocoloAtualizador, TagPartidaLogoAposUmaMensagemCompleta) {
    TLeitorMensagensAtualizador leitor;
    // The read ends inside the next tag, so "[STA" has to be kept while "[OK]:1|" is handed out.
    EXPECT_EQ(leitor.adiciona(QStringLiteral("[OK]:1|[STA")), QStringList{"[OK]:1|"});
    EXPECT_TRUE(leitor.adiciona(QStringLiteral("TUS]:")).isEmpty());
    EXPECT_EQ(leitor.adiciona(QStringLiteral("0|")), QStringList{"[STATUS]:0|"});
}

TEST(ProtocoloAtualizador, SemBarraTerminaNaProximaTagOuAoEsvaziar) {
    TLeitorMensagensAtualizador leitor;
    EXPECT_TRUE(leitor.adiciona(QStringLiteral("[STATUS]:1")).isEmpty());
    EXPECT_TRUE(leitor.temPendente());
    // The "[" of a new tag ends a message without "|": "1" and "2" join as 12. The new message has
    // no end yet, so only esvazia gives it out.
    EXPECT_EQ(leitor.adiciona(QStringLiteral("2[ATUALIZANDO]:7")), QStringList{"[STATUS]:12"});
    EXPECT_EQ(leitor.esvazia(), QStringList{"[ATUALIZANDO]:7"});
    EXPECT_FALSE(leitor.temPendente());
    EXPECT_TRUE(leitor.esvazia().isEmpty());
}

TEST(ProtocoloAtualizador, TextoAntesDaPrimeiraTagEDescartado) {
    TLeitorMensagensAtualizador leitor;
    EXPECT_TRUE(leitor.adiciona(QStringLiteral("ruído sem colchete")).isEmpty());
    // Without a "[" no message has begun, so nothing is kept.
    EXPECT_FALSE(leitor.temPendente());
    EXPECT_EQ(leitor.adiciona(QStringLiteral("xx[ERRO]:3|")), QStringList{"[ERRO]:3|"});
}
