// The settings checked once at start: each invalid one is named, its value
// never shown.

#include "app/configuracaoprograma.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

// Sets one bad value at a time, so the message can only be about that setting. The fields are the
// variable, its bad value and the name the message must use.
TEST(ConfiguracaoPrograma, CadaConfiguracaoInvalidaENomeada) {
    // Needs an environment with none of these variables set to bad values; otherwise the cases
    // start from an error.
    EXPECT_EQ(VerificaConfiguracoes(), QString());
    struct Caso {
        const char* variavel;
        const char* valor;
        const char* nome;
    } casos[] = {
        {"PELVANTORI_CHAVECIFRA", "", "ChaveCifra"},
        {"PELVANTORI_CHAVECIFRA", "chave€Ω", "ChaveCifra"},
        {"PELVANTORI_CHAVESERVICO", "", "ChaveServico"},
        {"PELVANTORI_MODULODESLOCAMENTO", "22", "ModuloDeslocamento"},
        {"PELVANTORI_MULTIPLICADORESTADO", "x7", "MultiplicadorEstado"},
        {"PELVANTORI_MODULOESTADO", "0", "ModuloEstado"},
        {"PELVANTORI_TEMPOCONEXAOREST", "-1", "TempoConexaoREST"},
        {"PELVANTORI_TEMPOLIMITEREST", "99999", "TempoLimiteREST"},
        {"PELVANTORI_PORTAATUALIZADOR", "70000", "PortaAtualizador"},
        {"PELVANTORI_TEMPORESPOSTAATUALIZADOR", "abc", "TempoRespostaAtualizador"},
        {"PELVANTORI_TEMPOMAXIMOATUALIZACAO", " ", "TempoMaximoAtualizacao"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.variavel) + "=" + c.valor);
        qputenv(c.variavel, QByteArray(c.valor));
        // Unsets the variable at the end of each round, even if the round is left early.
        const auto volta = qScopeGuard([&] { qunsetenv(c.variavel); });
        const QString erro = VerificaConfiguracoes();
        EXPECT_TRUE(erro.startsWith(QStringLiteral("A configuração %1 é inválida: ").arg(QLatin1String(c.nome))))
            << erro.toStdString();
        // Blank values are skipped: an empty string is contained in any text, and a single space
        // occurs in the message itself.
        if (*c.valor && QByteArray(c.valor).trimmed().size() > 0) {
            EXPECT_FALSE(erro.contains(QString::fromUtf8(c.valor))) << erro.toStdString();
        }
    }
    // With every variable removed the check passes again.
    EXPECT_EQ(VerificaConfiguracoes(), QString());
}
