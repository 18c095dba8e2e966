#include "base/criptografia.h"
#include "base/erro.h"
#include "platform/pastaprograma.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

const char* const kVariaveis[] = {"PELVANTORI_CHAVECIFRA", "PELVANTORI_CHAVESERVICO", "PELVANTORI_MODULODESLOCAMENTO",
                                  "PELVANTORI_MULTIPLICADORESTADO", "PELVANTORI_MODULOESTADO"};

// The cipher with its default settings: no settings file, no variables.
class Criptografia : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        platform::definePastaPrograma(pasta.path());
        for (const char* v : kVariaveis) {
            salvas << qgetenv(v);
            existia << qEnvironmentVariableIsSet(v);
            qunsetenv(v);
        }
    }
    void TearDown() override {
        for (int i = 0; i < 5; ++i)
            if (existia[i]) qputenv(kVariaveis[i], salvas[i]);
            else qunsetenv(kVariaveis[i]);
        platform::definePastaPrograma(QString());
    }
    QTemporaryDir pasta;
    QList<QByteArray> salvas;
    QList<bool> existia;
};

TEST_F(Criptografia, CodigoDeTresDigitos) {
    EXPECT_EQ(CodificaSenha(q("abc"), 3), q("099098097"));
    EXPECT_EQ(DecodificaSenha(q("099098097"), 3), q("abc"));
    EXPECT_EQ(CodificaSenha(q("abc"), 5), q("032032099098097"));
    EXPECT_EQ(DecodificaSenha(q("032032099098097"), 5), q("abc  "));
    EXPECT_EQ(TCriptografia().DecodificaSenha(q("099098097"), 3), q("abc"));
    EXPECT_EQ(CodificaSenha(q("abc"), 0), q(""));
    EXPECT_EQ(DecodificaSenha(q("xyz"), 0), q(""));
    EXPECT_EQ(DecodificaSenha(CodificaSenha(q("senha"), 8), 8), q("senha   "));
    EXPECT_EQ(DecodificaSenha(CodificaSenha(q("ação€"), 5), 5), q("ação€"));
    EXPECT_EQ(CodificaSenha(q("é"), 1), q("233"));
    EXPECT_THROW(CodificaSenha(q("Ω"), 1), Erro);

    const struct {
        const char *codigo, *invalido;
    } invalidos[] = {{"099ab1097", "ab1"}, {"099098", ""}, {"09909809 ", "09 "}};
    for (const auto& c : invalidos) {
        try {
            DecodificaSenha(q(c.codigo), 3);
            ADD_FAILURE() << c.codigo;
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("'%1' não é um valor inteiro válido").arg(q(c.invalido)));
        }
    }
}

// Worked by hand from the algorithm: key "A", state multiplied by 257.
TEST_F(Criptografia, RespostaConhecida) {
    const ParametrosCifra p{"A", 21, 257, 65536};
    // 'a': state 0, offset 0, x = 0x61 -> "16"; state (65 + 0x61) * 257 = 0xA2A2.
    // 'b': offset 0xA2 mod 21 = 15, x = 0x62 xor 0xA2 = 0xC0 -> digits 15 + 0, 15 + 12.
    EXPECT_EQ(CifraCom(p, q("ab"), 0), q("16FR"));
    EXPECT_EQ(DecifraCom(p, q("16FR")), q("ab"));
}

TEST_F(Criptografia, IdaEVolta) {
    QString todos;
    for (int b = 1; b < 256; ++b) todos += QChar(b >= 0x80 && b < 0xA0 ? 0x20AC : b);
    const struct {
        QString texto;
        int tamanho;
    } casos[] = {{q(""), 0}, {q(""), 4}, {q("a"), 0}, {q("SYSDBA"), 20}, {q("masterkey"), 5},
                 {q("ação ÿ€"), 12}, {todos, 0}, {todos, 300}};
    const QRegularExpression soDigitos(QStringLiteral("^[0-9A-Z]*$"));
    for (const auto& c : casos) {
        const QString cifrado = Cifra(c.texto, c.tamanho);
        EXPECT_EQ(cifrado.size(), 2 * qMax<qsizetype>(c.texto.size(), c.tamanho)) << c.texto.toStdString();
        EXPECT_TRUE(soDigitos.match(cifrado).hasMatch()) << cifrado.toStdString();
        EXPECT_EQ(Cifra(c.texto, c.tamanho), cifrado);   // no salt
        EXPECT_EQ(Decifra(cifrado), c.texto);
        EXPECT_EQ(TCriptografia().Decifra(cifrado), c.texto);
        const QString servico = CifraCom(ParametrosCifraServico(), c.texto, c.tamanho);
        EXPECT_EQ(DecifraServico(servico), c.texto);
    }
    EXPECT_EQ(Cifra(q(""), 4).size(), 8);
    EXPECT_EQ(Decifra(Cifra(q(""), 4)), q(""));
}

TEST_F(Criptografia, TextosCifradosErrados) {
    const QString texto = q("usuario.banco");
    const QString cifrado = Cifra(texto, 0);
    // Odd length: the last character is ignored.
    EXPECT_EQ(Decifra(cifrado + QLatin1Char('Z')), texto);
    EXPECT_EQ(Decifra(cifrado.left(7)), Decifra(cifrado.left(6)));
    // Lower-case digits count as 0.
    ASSERT_NE(cifrado.toLower(), cifrado);
    EXPECT_NE(Decifra(cifrado.toLower()), texto);
    // The two keys give different texts; the wrong key gives garbage, no error.
    const QString servico = CifraCom(ParametrosCifraServico(), texto, 0);
    EXPECT_NE(servico, cifrado);
    EXPECT_NE(Decifra(servico), texto);
    EXPECT_NE(DecifraServico(cifrado), texto);
    EXPECT_NO_THROW(Decifra(q("?? é Ω")));
    // A clear text that Windows-1252 cannot hold is refused without showing it.
    try {
        Cifra(q("segredoΩ"), 0);
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_FALSE(e.mensagem().contains(q("segredo")));
    }
}

// Texts stored with the default settings must stay readable: these cipher
// texts never change.
TEST_F(Criptografia, TextosGravadosComOsValoresPadrao) {
    EXPECT_EQ(Cifra(q("SYSDBA"), 0), q("35B3HPJSKV7A"));
    EXPECT_EQ(Cifra(q("masterkey"), 12), q("D6RSVMQMBIJM34HLDOFJ71AD"));
    EXPECT_EQ(CifraCom(ParametrosCifraServico(), q("senha do serviço"), 0), q("37EESWKG8HPRFMRXPFUTVQ9OA4NU5DIG"));
    EXPECT_EQ(Decifra(q("D6RSVMQMBIJM34HLDOFJ71AD")), q("masterkey"));
    EXPECT_EQ(DecifraServico(q("37EESWKG8HPRFMRXPFUTVQ9OA4NU5DIG")), q("senha do serviço"));
}

TEST_F(Criptografia, ValoresDaConfiguracao) {
    const QString padrao = Cifra(q("SYSDBA"), 0);
    qputenv("PELVANTORI_CHAVECIFRA", "OutraK");
    const QString outra = Cifra(q("SYSDBA"), 0);
    EXPECT_NE(outra, padrao);
    EXPECT_EQ(Decifra(outra), q("SYSDBA"));
    ParametrosCifra p = ParametrosCifraPrincipal();
    EXPECT_EQ(p.chave, QByteArray("OutraK"));
    qputenv("PELVANTORI_MODULODESLOCAMENTO", "22");
    EXPECT_THROW(Cifra(q("x"), 0), Erro);
    qputenv("PELVANTORI_MODULODESLOCAMENTO", "21");
    qputenv("PELVANTORI_MODULOESTADO", "0");
    EXPECT_THROW(Decifra(q("00")), Erro);
}

// A malformed setting stops the cipher with a message that names the
// setting and never shows its value; only the ciphers that use the setting
// are stopped.
TEST_F(Criptografia, ConfiguracaoMalFormada) {
    const struct {
        const char* variavel;
        QByteArray valor;
        const char* configuracao;
        bool principal;  // stops the main key's cipher
        bool servico;    // stops the service key's cipher
    } casos[] = {
        {"PELVANTORI_CHAVECIFRA", "", "ChaveCifra", true, false},
        {"PELVANTORI_CHAVECIFRA", "chave\xe2\x86\x92", "ChaveCifra", true, false},  // an arrow
        {"PELVANTORI_CHAVESERVICO", "", "ChaveServico", false, true},
        {"PELVANTORI_CHAVESERVICO", "ab\xce\xa9" "cd", "ChaveServico", false, true},  // an omega
        {"PELVANTORI_MODULODESLOCAMENTO", "vinte", "ModuloDeslocamento", true, true},
        {"PELVANTORI_MODULODESLOCAMENTO", "", "ModuloDeslocamento", true, true},
        {"PELVANTORI_MODULODESLOCAMENTO", "0", "ModuloDeslocamento", true, true},
        {"PELVANTORI_MODULODESLOCAMENTO", "22", "ModuloDeslocamento", true, true},
        {"PELVANTORI_MODULODESLOCAMENTO", "7.5", "ModuloDeslocamento", true, true},
        {"PELVANTORI_MULTIPLICADORESTADO", "4O5O3", "MultiplicadorEstado", true, true},
        {"PELVANTORI_MULTIPLICADORESTADO", "0", "MultiplicadorEstado", true, true},
        {"PELVANTORI_MULTIPLICADORESTADO", "-40503", "MultiplicadorEstado", true, true},
        {"PELVANTORI_MULTIPLICADORESTADO", "65536", "MultiplicadorEstado", true, true},
        {"PELVANTORI_MODULOESTADO", "0x10", "ModuloEstado", true, true},
        {"PELVANTORI_MODULOESTADO", "-7", "ModuloEstado", true, true},
        {"PELVANTORI_MODULOESTADO", "65537", "ModuloEstado", true, true},
        {"PELVANTORI_MODULOESTADO", "99999999999999", "ModuloEstado", true, true},
    };
    const QString cifrado = Cifra(q("SYSDBA"), 0);
    for (const auto& c : casos) {
        const std::string caso = std::string(c.variavel) + "='" + c.valor.toStdString() + "'";
        qputenv(c.variavel, c.valor);
        const std::function<void()> usos[] = {
            [] { DecifraServico(q("00")); },
            [] { ParametrosCifraServico(); },
            [] { Cifra(q("x"), 0); },
            [] { Decifra(q("00")); },
            [] { TCriptografia().Decifra(q("00")); },
            [] { ParametrosCifraPrincipal(); },
        };
        for (size_t i = 0; i < std::size(usos); ++i) {
            const bool falha = i < 2 ? c.servico : c.principal;
            if (!falha) {
                EXPECT_NO_THROW(usos[i]()) << caso << " uso " << i;
                continue;
            }
            try {
                usos[i]();
                ADD_FAILURE() << caso << " uso " << i;
            } catch (const Erro& e) {
                EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("A configuração %1 é inválida: ")
                                                        .arg(QLatin1String(c.configuracao))))
                    << caso << ": " << e.what();
                if (!c.valor.isEmpty()) {
                    EXPECT_FALSE(e.mensagem().contains(QString::fromUtf8(c.valor))) << caso << ": " << e.what();
                }
            }
        }
        if (!c.principal) {
            EXPECT_EQ(Decifra(cifrado), q("SYSDBA")) << caso;
        }
        qunsetenv(c.variavel);
    }
    EXPECT_EQ(Cifra(q("SYSDBA"), 0), cifrado);

    // The same rule for a value from Pelvantori.ini.
    {
        QFile ini(QDir(pasta.path()).filePath(QStringLiteral("Pelvantori.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Configuracao]\r\nModuloEstado=modulo\r\n");
    }
    try {
        Decifra(cifrado);
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(),
                  QStringLiteral("A configuração ModuloEstado é inválida: deve ser um número inteiro entre 1 e 65536."));
    }
}

// Values at the ends of the ranges, with blanks around them, are accepted.
TEST_F(Criptografia, ConfiguracaoNosLimites) {
    const struct {
        const char* variavel;
        const char* valor;
    } casos[] = {
        {"PELVANTORI_MODULODESLOCAMENTO", "1"},      {"PELVANTORI_MODULODESLOCAMENTO", " 21 "},
        {"PELVANTORI_MULTIPLICADORESTADO", "1"},     {"PELVANTORI_MULTIPLICADORESTADO", "65535"},
        {"PELVANTORI_MODULOESTADO", "1"},            {"PELVANTORI_MODULOESTADO", "65536"},
        {"PELVANTORI_MODULOESTADO", "+65521"},       {"PELVANTORI_CHAVECIFRA", " "},
    };
    for (const auto& c : casos) {
        qputenv(c.variavel, c.valor);
        try {
            EXPECT_EQ(Decifra(Cifra(q("masterkey"), 12)), q("masterkey")) << c.variavel << "=" << c.valor;
        } catch (const Erro& e) {
            ADD_FAILURE() << c.variavel << "=" << c.valor << ": " << e.what();
        }
        qunsetenv(c.variavel);
    }
}

}  // namespace
