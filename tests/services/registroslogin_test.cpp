#include "services/registroslogin.h"
#include "services/soapenvelope.h"
#include "services/tiposwebservice.h"
#include "services/transmiteversao.h"
#include "services/versaosistema.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/servidorhttpteste.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class DiscoFixo : public platform::IIdentificacaoDisco {
public:
    QString SerieDisco() const override { return QStringLiteral("DISCO-1"); }
    QString SerieVolume() const override { return QString(); }
};

// The version-history service on the loopback interface: one server answers
// every description request, pointing at the other, which answers every call
// with true (the two reports run at the same time).
class ServicoVersoes {
public:
    ServicoVersoes() {
        for (int i = 0; i < 4; ++i) {
            servidor.responde({200, "text/xml", descricao()});
            soap.responde({200, "text/xml", ok()});
        }
    }
    QByteArray descricao() const {
        return QStringLiteral("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                              "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                              "<service name=\"IwsHistVersClieservice\"><port name=\"IwsHistVersCliePort\">"
                              "<soap:address location=\"%1\"/></port></service></definitions>")
            .arg(soap.url(QStringLiteral("/soap")))
            .toUtf8();
    }
    static QByteArray ok() {
        return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
               "<NS1:SincronizaVersaoResponse xmlns:NS1=\"urn:webVersoesClientesIntf-IwebVersoesClientes\">"
               "<return>true</return></NS1:SincronizaVersaoResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    }
    // The calls received, by operation, with their texts.
    std::map<QString, QStringList> chamadas() const {
        std::map<QString, QStringList> r;
        const auto i = TRegistroSoap::getInstancia().Interface(QStringLiteral("IwebVersoesClientes"));
        for (const auto& x : soap.requisicoes()) {
            const auto lida = TEnvelopeSoap::LeRequisicao(*i, x.corpo);
            QStringList textos;
            for (const TValorSoap& v : lida.Parametros) textos << v.escalar.toString();
            r[lida.Operacao] = textos;
        }
        return r;
    }
    ServidorHttpTeste servidor;  // the descriptions
    ServidorHttpTeste soap;      // the calls
};

class RegistrosLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistraTiposWebService();
        TInfoMaquina::DefineIdentificacao(std::make_shared<DiscoFixo>());
        qputenv("PELVANTORI_NOMEEMPRESAFABRICANTE", "Veltrax Sistemas Ltda");
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'Matriz', '11222333000181');"
            "INSERT INTO PARALOGIN (WSKESTROVERSAOCLIENTE, UTILIZAPROXY) VALUES ('%1', 'N')")
                          .arg(servico.servidor.url(QStringLiteral("/wsdl"))));
    }
    void TearDown() override {
        EXPECT_TRUE(AguardaRelatoriosVersao(30000));
        TTransmiteVersaoCliente::Instancia().Linha.Reinicia();
        TTransmiteIdBanco::Instancia().Linha.Reinicia();
        TInfoMaquina::DefineIdentificacao(nullptr);
        qunsetenv("PELVANTORI_NOMEEMPRESAFABRICANTE");
    }
    TValoresLogin valores(const char* empresa = "Ferragens Teste", const char* cliente = "0042",
                          const char* usuario = "ANA") {
        return {QString::fromUtf8(empresa), QString::fromLatin1(cliente), QStringLiteral("01"),
                QString::fromLatin1(usuario), QStringLiteral("STG"), QStringLiteral("v.29.06da0(QZ)")};
    }
    int linhasIdentidade() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ID_BANCODADOS"));
        q.next();
        return q.value(0).toInt();
    }

    ServicoVersoes servico;
    BancoTeste banco;
    ConexaoPrograma programa{banco};
};

}  // namespace

TEST(RegistrosLogin, IdentidadePeloMD5DoCnpjClienteEMomento) {
    const QDateTime momento(QDate(2024, 3, 10), QTime(14, 5, 59));
    const QString id = GeraIdBanco(QStringLiteral("11222333000181"), QStringLiteral("0042"), momento);
    const QString esperado = QString::fromLatin1(
        QCryptographicHash::hash("11222333000181" "0042" "100320241405", QCryptographicHash::Md5).toHex().toUpper());
    EXPECT_EQ(id, esperado);
    EXPECT_EQ(id.size(), 32);
    // Known digests: MD5 of "11222333000181" "0042" "100320241405", and of the
    // same with a name in Windows-1252 bytes ("AÇÃO" is 41 C7 C3 4F).
    EXPECT_EQ(id, QStringLiteral("2F070093637535D570D11B91522A0660"));
    EXPECT_EQ(GeraIdBanco(QString::fromUtf8("AÇÃO"), QStringLiteral("0042"), momento),
              QStringLiteral("744E495FCA5D18EF4A1A33F9FDB62C8C"));
}

TEST_F(RegistrosLoginTest, IdentidadeGravadaEDepoisSoRelatada) {
    PRegistrosAposLogin(banco.db(), valores());
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    const auto linha = BuscaIdBancoDados(banco.db(), QStringLiteral("0042"));
    ASSERT_TRUE(linha);
    EXPECT_EQ(linha->Data, QDate::currentDate());
    EXPECT_EQ(linha->IdBanco.size(), 32);
    EXPECT_EQ(linha->IdBanco, linha->IdBanco.toUpper());
    const auto c = servico.chamadas();
    ASSERT_EQ(c.count(QStringLiteral("SincronizaIdBd")), 1u);
    EXPECT_EQ(c.at(QStringLiteral("SincronizaIdBd")),
              (QStringList{QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), linha->IdBanco, QStringLiteral("0042")}));
    ASSERT_EQ(c.count(QStringLiteral("SincronizaVersao")), 1u);
    EXPECT_EQ(c.at(QStringLiteral("SincronizaVersao")).mid(0, 3),
              (QStringList{QStringLiteral("0042"), QStringLiteral("STG"), QStringLiteral("V.29.06DA0(QZ)")}));

    // The next "&Ok": the row stays as it was.
    PRegistrosAposLogin(banco.db(), valores());
    EXPECT_EQ(linhasIdentidade(), 1);
    EXPECT_EQ(BuscaIdBancoDados(banco.db(), QStringLiteral("0042"))->IdBanco, linha->IdBanco);
}

TEST_F(RegistrosLoginTest, InstalacaoDoFabricanteNaoGravaNemRelataIdentidade) {
    PRegistrosAposLogin(banco.db(), valores("Veltrax Sistemas Ltda - Matriz", "0042", "ADMIN"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    EXPECT_EQ(linhasIdentidade(), 0);
    EXPECT_TRUE(servico.servidor.requisicoes().empty());
    EXPECT_TRUE(InstalacaoDoFabricante(QStringLiteral("Veltrax Sistemas Ltda")));
    EXPECT_FALSE(InstalacaoDoFabricante(QStringLiteral("Veltrax Sist. Ltda")));
    qputenv("PELVANTORI_NOMEEMPRESAFABRICANTE", "");
    EXPECT_FALSE(InstalacaoDoFabricante(QString()));  // an empty setting names no installation
}

TEST_F(RegistrosLoginTest, ClienteVazioNaoGravaIdentidadeNemRelataVersao) {
    PRegistrosAposLogin(banco.db(), valores("Ferragens Teste", ""));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    EXPECT_EQ(linhasIdentidade(), 0);
    EXPECT_TRUE(servico.servidor.requisicoes().empty());
    QSqlQuery q(banco.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM VERSAO_SISTEMA"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(RegistrosLoginTest, AdminNaoRegistraVersaoESemTabelaDeIdentidadeSoAVersao) {
    PRegistrosAposLogin(banco.db(), valores("Ferragens Teste", "0042", "ADMIN"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    auto c = servico.chamadas();
    EXPECT_EQ(c.count(QStringLiteral("SincronizaVersao")), 0u);
    EXPECT_EQ(c.count(QStringLiteral("SincronizaIdBd")), 1u);

    TTransmiteIdBanco::Instancia().Linha.Reinicia();
    banco.executa(QStringLiteral("DROP TABLE ID_BANCODADOS"));
    PRegistrosAposLogin(banco.db(), valores("Ferragens Teste", "0042", "ANA"));
    ASSERT_TRUE(AguardaRelatoriosVersao(30000));
    c = servico.chamadas();
    EXPECT_EQ(c.count(QStringLiteral("SincronizaVersao")), 1u);
}

TEST_F(RegistrosLoginTest, FalhasNaoChegamAoUsuario) {
    banco.executa(QStringLiteral("DROP TABLE PARALOGIN"));
    EXPECT_NO_THROW(PRegistrosAposLogin(banco.db(), valores()));
    EXPECT_EQ(linhasIdentidade(), 1);  // the row was written before the report failed
    EXPECT_TRUE(servico.servidor.requisicoes().empty());
}
