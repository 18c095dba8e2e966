/*
 * Checks the static helpers of TFuncoesGerais through fixed input and expected output: text
 * formatting, property access by name, e-mail provider lists, resource extraction, the connection
 * check, the server date and the computer name. The tests share no objects, but two of them change
 * state of the whole process, a registered Qt resource and an environment variable, and undo it at
 * their end. Property access is tried on a QObject with declared properties and on a model whose
 * fields exist only as a column list. Both classes carry Q_OBJECT inside a .cpp, which is why the
 * generated .moc is included at the bottom.
 */
#include "base/erro.h"
#include "data/funcoesgerais.h"
#include "data/modelo.h"
#include "support/bancoteste.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Series from 910 up can be written as a letter and a digit, the letter standing for the first two
// digits: A is 91, so 975 has 97, six letters on, and gives G5. The way back turns A0 into 910, or
// into 10 when menos900 takes 900 away; b1 is 921 and so 21, which also shows that lower case is
// accepted.
TEST(TFuncoesGerais, NormalizaSerie) {
    struct Caso { const char* serie; bool paraLetra; bool menos900; const char* esperado; };
    // Without letters the result has at least two digits: 1 gains a zero, 001 loses one, 100
    // stays. With paraLetra, 91 and 1234 fall outside the three-digit range that has a letter form
    // and come back unchanged. Text that is neither a number nor a letter and a digit, such as ZZ,
    // gives 000.
    const Caso casos[] = {
        {" 1 ", false, false, "01"}, {"001", false, false, "01"}, {"A", true, false, "A"},
        {"91", true, false, "91"},   {"910", true, false, "A0"},  {"975", true, false, "G5"},
        {"A0", false, true, "10"},   {"A0", false, false, "910"}, {"G5", false, true, "75"},
        {"1234", true, false, "1234"}, {" 123 ", false, false, "123"}, {"55", false, false, "55"},
        {"010", false, false, "10"}, {"100", false, false, "100"}, {"ZZ", false, false, "000"},
        {"b1", false, true, "21"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFuncoesGerais::NormalizaSerie(QString::fromUtf8(c.serie), c.paraLetra, c.menos900), QString::fromUtf8(c.esperado))
            << c.serie << " " << c.paraLetra << c.menos900;
}

TEST(TFuncoesGerais, SerieMaiorQue909) {
    struct Caso { const char* serie; bool esperado; };
    // 909 and 910 are the two sides of the limit. B1 counts as 921 and is above it, while a letter
    // with no digit after it is not a series and gives false, as empty text does.
    const Caso casos[] = {{"909", false}, {"910", true}, {"a", false}, {"B1", true}, {"", false}, {"H", false}};
    for (const Caso& c : casos) EXPECT_EQ(TFuncoesGerais::SerieMaiorQue909(QString::fromUtf8(c.serie)), c.esperado) << c.serie;
}

TEST(TFuncoesGerais, RemoveAcentos) {
    struct Caso { const char* texto; const char* esperado; };
    // Characters without a plain equivalent are dropped but the spaces around them stay, so "Ação
    // & Cia" keeps two spaces in the middle while the outer ones are trimmed. The percent sign and
    // the hyphen survive, and the euro sign becomes C.
    const Caso casos[] = {
        {"  Ação & Cia ", "Acao  Cia"}, {"Já", "Ja"}, {"Nº 5", "N 5"}, {"ÀÉÎÕÜ Ÿ€ ñ", "AEIOU YC n"},
        {"50% ± 2°C; ok", "50%  2C ok"}, {"São Paulo-SP", "Sao Paulo-SP"}, {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(TFuncoesGerais::RemoveAcentos(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(TFuncoesGerais, FormatadoresIguaisAosLivres) {
    // The input already has five characters with its spaces, so the zeros appear only because it
    // is trimmed before the width is measured.
    EXPECT_EQ(TFuncoesGerais::ZeroEsquerda(QStringLiteral(" 123 "), 5), QStringLiteral("00123"));
    EXPECT_EQ(TFuncoesGerais::AlinhaDireita(QStringLiteral("abc"), 5), QStringLiteral("  abc"));
    EXPECT_EQ(TFuncoesGerais::Brancos(3), QStringLiteral("   "));
    EXPECT_EQ(TFuncoesGerais::IIf(false, 1, 2), QVariant(2));
}

TEST(TFuncoesGerais, FormataCNPJCPF) {
    // The number of digits picks the mask: 11 digits get the CPF one, 14 the CNPJ one.
    EXPECT_EQ(TFuncoesGerais::FormataCNPJCPF(QStringLiteral("12345678901")), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(TFuncoesGerais::FormataCNPJCPF(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
}

namespace {
// One property for each kind of value the access by name treats differently: text, number,
// boolean, date, read-only, enumeration and object pointer.
class TObjetoTeste : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Nome MEMBER Nome)
    Q_PROPERTY(int Numero MEMBER Numero)
    Q_PROPERTY(bool Ativo MEMBER Ativo)
    Q_PROPERTY(QDateTime Data MEMBER Data)
    Q_PROPERTY(QString Somente READ somente)
    Q_PROPERTY(Qt::CheckState Marca MEMBER Marca)
    Q_PROPERTY(QObject* Outro MEMBER Outro)
public:
    // Somente is declared with READ alone, so Qt itself has no way to write it.
    QString somente() const { return QStringLiteral("fixo"); }
    QString Nome;
    int Numero = 0;
    bool Ativo = false;
    QDateTime Data;
    // Starts at a value other than zero, so that reading it as a number cannot be confused with a
    // default 0.
    Qt::CheckState Marca = Qt::PartiallyChecked;
    QObject* Outro = nullptr;
};

// Declares no Q_PROPERTY for its fields: the names can be found only through colunas(), which
// makes this the test of that second route.
class TModeloColunas : public TModelo {
    Q_OBJECT
public:
    const std::vector<TColuna>& colunas() const override {
        // Static because the method returns a reference, which must outlive the call.
        static const std::vector<TColuna> c = {{"CampoString", QMetaType::QString, QString()},
                                               {"CampoInteger", QMetaType::Int, 0}};
        return c;
    }
};
}  // namespace

// Names match whatever their case, and values are converted to the property's type: the text 42
// becomes a number and the integer 1 becomes true. A write that cannot be done is ignored without
// an error, so the checks come after all the writes and also prove that the later ones did not
// disturb the earlier ones.
TEST(TFuncoesGerais, PropriedadesPorNome) {
    TObjetoTeste o;
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("nome"), QStringLiteral("x"));
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("NUMERO"), QStringLiteral("42"));
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("Numero"), QStringLiteral("abc"));  // does not convert: unchanged
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("Ativo"), 1);
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("Somente"), QStringLiteral("outro"));  // read-only: nothing
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("Outro"), QVariant::fromValue<QObject*>(&o));  // object type: nothing
    TFuncoesGerais::SetValorPropriedade(&o, QStringLiteral("NaoExiste"), 1);
    TFuncoesGerais::SetValorPropriedade(nullptr, QStringLiteral("Nome"), 1);
    EXPECT_EQ(o.Nome, QStringLiteral("x"));
    EXPECT_EQ(o.Numero, 42);
    EXPECT_TRUE(o.Ativo);
    EXPECT_EQ(o.Outro, nullptr);

    // An unknown name and a null object both read as an invalid QVariant, which differs from a
    // property that exists and is empty.
    EXPECT_FALSE(TFuncoesGerais::GetValorPropriedade(&o, QStringLiteral("NaoExiste")).isValid());
    EXPECT_FALSE(TFuncoesGerais::GetValorPropriedade(nullptr, QStringLiteral("Nome")).isValid());
    EXPECT_EQ(TFuncoesGerais::GetValorPropriedade(&o, QStringLiteral("somente")), QVariant(QStringLiteral("fixo")));
    // The type is checked as well as the value, since a QVariant holding 1 would also pass as
    // true.
    EXPECT_EQ(TFuncoesGerais::GetValorPropriedade(&o, QStringLiteral("Ativo")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(TFuncoesGerais::GetValorPropriedade(&o, QStringLiteral("Marca")), QVariant(1));  // an enumeration as its number
    EXPECT_EQ(TFuncoesGerais::GetValorPropriedade(&o, QStringLiteral("Data")).metaType().id(), QMetaType::QDateTime);

    TModeloColunas m;
    // The same rules hold for a column: the case of the name is ignored and the text 7 is stored
    // as the column's integer type.
    TFuncoesGerais::SetValorPropriedade(&m, QStringLiteral("campointeger"), QStringLiteral("7"));
    EXPECT_EQ(TFuncoesGerais::GetValorPropriedade(&m, QStringLiteral("CAMPOINTEGER")), QVariant(7));
    EXPECT_FALSE(TFuncoesGerais::GetValorPropriedade(&m, QStringLiteral("Outra")).isValid());
}

TEST(TFuncoesGerais, ProvedoresDeEmail) {
    // The address is judged by what follows the @, so text without one is not listed. The three
    // lists are separate: each function answers from its own domains or servers.
    EXPECT_TRUE(TFuncoesGerais::EmailDeDominioListado(QStringLiteral("joao@hotmail.com.br")));
    EXPECT_TRUE(TFuncoesGerais::EmailDeDominioListado(QStringLiteral("joao@hotmail.com")));  // substring of the .br domain
    EXPECT_FALSE(TFuncoesGerais::EmailDeDominioListado(QStringLiteral("joao@empresa.com.br")));
    EXPECT_FALSE(TFuncoesGerais::EmailDeDominioListado(QStringLiteral("sem-arroba")));
    EXPECT_TRUE(TFuncoesGerais::ServidorDeProvedorListado(QStringLiteral("smtp-mail.outlook.com")));
    EXPECT_FALSE(TFuncoesGerais::ServidorDeProvedorListado(QStringLiteral("smtp.gmail.com")));
    EXPECT_TRUE(TFuncoesGerais::EmailDeDominioEspecial(QStringLiteral("ana@yahoo.com.br")));
    EXPECT_FALSE(TFuncoesGerais::EmailDeDominioEspecial(QStringLiteral("ana@gmail.com")));
}

namespace {
// A resource file of type RCDATA named LOGOTESTE holding "conteudo do recurso".
const unsigned char kRecursoTeste[] = {
    0x71, 0x72, 0x65, 0x73, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x59, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x2f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x63, 0x6f, 0x6e, 0x74, 0x65, 0x75, 0x64, 0x6f, 0x20, 0x64,
    0x6f, 0x20, 0x72, 0x65, 0x63, 0x75, 0x72, 0x73, 0x6f, 0x00, 0x06, 0x05, 0x67, 0x86, 0x81, 0x00, 0x52, 0x00, 0x43,
    0x00, 0x44, 0x00, 0x41, 0x00, 0x54, 0x00, 0x41, 0x00, 0x09, 0x0c, 0x48, 0x0a, 0xe5, 0x00, 0x4c, 0x00, 0x4f, 0x00,
    0x47, 0x00, 0x4f, 0x00, 0x54, 0x00, 0x45, 0x00, 0x53, 0x00, 0x54, 0x00, 0x45, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xa2, 0x7d,
    0x50, 0x3a, 0xc1,
};

// Gives empty bytes both for a file that cannot be opened and for an empty one, so compare its
// result only with content that is not empty.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(TFuncoesGerais, ExtraiRecurso) {
    // Qt uses the registered bytes in place and does not copy them, so the array has to live until
    // unregisterResource.
    ASSERT_TRUE(QResource::registerResource(kRecursoTeste));
    QTemporaryDir dir;
    const QString pasta = dir.path();

    TFuncoesGerais::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("logo.bin"), 3, pasta);
    EXPECT_EQ(le(pasta + QStringLiteral("/logo.bin")), QByteArray("conteudo do recurso"));

    // An existing file is left untouched, even when it differs.
    QFile f(pasta + QStringLiteral("/existente.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    // Closing flushes the text to disk, so that the call below and the later reading both meet a
    // complete file.
    f.close();
    TFuncoesGerais::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("existente.bin"), 3, pasta);
    EXPECT_EQ(le(f.fileName()), QByteArray("antigo"));

    // Another type does not find it; an unknown type does nothing.
    EXPECT_THROW(TFuncoesGerais::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("x.dll"), 2, pasta), Erro);
    TFuncoesGerais::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("y.bin"), 9, pasta);
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/y.bin")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/x.dll")));
    QResource::unregisterResource(kRecursoTeste);
}

TEST(TFuncoesGerais, VerificaConexaoInternet) {
    // listen is given no port, so the system picks a free one and the test cannot clash with
    // another program.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(servidor.serverPort()));
    EXPECT_TRUE(TFuncoesGerais::VerificaConexaoInternet(true));

    // Must be read before close, after which serverPort returns 0.
    const quint16 porta = servidor.serverPort();
    servidor.close();  // nothing listens there now: refused at once
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(porta));
    // The argument decides how a failed check is reported: false returns false, true throws Erro
    // with the message for the user.
    EXPECT_FALSE(TFuncoesGerais::VerificaConexaoInternet(false));
    try {
        TFuncoesGerais::VerificaConexaoInternet(true);
        // ADD_FAILURE lets the test go on, where FAIL would return at once and leave the
        // environment variable set for the tests that follow.
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi encontrada conexão com a internet!             \r"
                                               "Verifique as configurações de seus adaptadores de rede \r"
                                               "ou seu provedor de acesso à internet."));
    }
    qunsetenv("PELVANTORI_HOSTINTERNET");
}

TEST(TFuncoesGerais, DataDoServidor) {
    BancoTeste banco;
    EXPECT_EQ(TFuncoesGerais::getDataServidor(banco.db()), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    try {
        // A default QSqlDatabase is invalid and has no driver, so the query cannot run. Only the
        // start of the message is compared.
        TFuncoesGerais::getDataServidor(QSqlDatabase());
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível buscar a data do servidor de Dados.\r")));
    }
}

TEST(TFuncoesGerais, NomeDoComputador) {
    const QString nome = TFuncoesGerais::getNomeComputador();
    EXPECT_FALSE(nome.isEmpty());
    // The name has to come without its domain part: 15 characters at most and no dot.
    EXPECT_LE(nome.size(), 15);
    EXPECT_FALSE(nome.contains(QLatin1Char('.')));
}

#include "funcoesgerais_test.moc"
