#include "signon/core/verificacaofirebird.h"

#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

class VersaoFixa : public IVersaoFirebirdLocal {
public:
    explicit VersaoFixa(QString v) : m_v(std::move(v)) {}
    QString Versao() const override { return m_v; }

private:
    QString m_v;
};

const QString kServidor = QString::fromUtf8(MensagemFirebirdServidor);
const QString kLocalBanco = QString::fromUtf8(MensagemFirebirdLocalBanco);
const QString kServidorBanco = QString::fromUtf8(MensagemFirebirdServidorBanco);

}  // namespace

TEST(VerificacaoFirebird, TabelaDeServidorLocalEOds) {
    struct Caso {
        const char* servidor;
        const char* local;
        const char* ods;
        std::vector<TRecusaFirebird> esperado;
    };
    const Caso casos[] = {
        {"3.0", "3.0", "12.0", {}},
        {"2.5", "2.5", "11.2", {}},
        // Only the client installed (no local version): refused, the program ends.
        {"3.0", "", "12.0", {{kServidor, true}}},
        {"2.5", "3.0", "11.2", {{kServidor, true}}},
        {"2.1", "2.1", "11.2", {{kLocalBanco, true}}},
        // ODS 11.1 with 2.5 on both sides: a warning, and the login goes on.
        {"2.5", "2.5", "11.1", {{kLocalBanco, false}}},
        {"2.1", "2.1", "11.1", {}},
        // The engine of this stack: no refusal of its own.
        {"3.0", "3.0", "11.2", {}},
    };
    for (const Caso& c : casos) {
        const auto r = AvaliaVersoesFirebird({QString::fromLatin1(c.servidor), QString::fromLatin1(c.ods), QString::fromLatin1(c.local)});
        ASSERT_EQ(r.size(), c.esperado.size()) << c.servidor << " " << c.local << " " << c.ods;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].Mensagem, c.esperado[i].Mensagem) << c.servidor << " " << c.local << " " << c.ods;
            EXPECT_EQ(r[i].Encerra, c.esperado[i].Encerra) << c.servidor << " " << c.local << " " << c.ods;
        }
    }
}

TEST(VerificacaoFirebird, LeAsVersoesDoServidorEDoBanco) {
    BancoTeste banco;
    const TVersoesFirebird v = LeVersoesFirebird(banco.db(), VersaoFixa(QStringLiteral("2.5.9.27139")));
    EXPECT_EQ(v.Servidor, QStringLiteral("3.0"));
    EXPECT_EQ(v.Versao, QStringLiteral("12.0"));
    EXPECT_EQ(v.Local, QStringLiteral("2.5"));

    // The client library this program runs on is the workstation's Firebird:
    // with the embedded engine it is the server's own version.
    const QString cliente = TVersaoClienteFirebird().Versao();
    EXPECT_TRUE(cliente.startsWith(QStringLiteral("3.0."))) << cliente.toStdString();
    EXPECT_TRUE(AvaliaVersoesFirebird(LeVersoesFirebird(banco.db(), TVersaoClienteFirebird())).empty());
}
