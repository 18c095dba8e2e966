/*
 * Checks the static helpers of TFuncoes: text and series formatting, property access by name,
 * e-mail provider lists, resource extraction, and calls that touch a socket, widgets, the database
 * or the host name. The text cases run as tables, with the input added to the failure output. The
 * other tests build a small real fixture, call the helper and inspect what changed. Some of them
 * set state that outlives the test body, namely a registered resource, an environment variable and
 * the MDI area pointer, and take it back at the end.
 */
#include "app/conexoesmenu.h"
#include "common/erro.h"
#include "common/tfuncoes.h"
#include "data/modelo.h"
#include "support/bancoteste.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResource>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

// From 910 up, a series can be written as a letter for the tens above 910 and a digit for the
// units: 975 - 910 = 65 gives the seventh letter and 5, so "G5". The way back yields 975, or 75
// when menos900 is set. Numbers below 910 and text of four digits pass through with paraLetra.
// Plain numbers are trimmed and brought to at least two digits, so "001" becomes "01" and "010"
// becomes "10", while "ZZ", which fits neither form, gives "000".
TEST(TFuncoes, NormalizaSerie) {
    struct Caso { const char* serie; bool paraLetra; bool menos900; const char* esperado; };
    const Caso casos[] = {
        {" 1 ", false, false, "01"}, {"001", false, false, "01"}, {"A", true, false, "A"},
        {"91", true, false, "91"},   {"910", true, false, "A0"},  {"975", true, false, "G5"},
        {"A0", false, true, "10"},   {"A0", false, false, "910"}, {"G5", false, true, "75"},
        {"1234", true, false, "1234"}, {" 123 ", false, false, "123"}, {"55", false, false, "55"},
        {"010", false, false, "10"}, {"100", false, false, "100"}, {"ZZ", false, false, "000"},
        {"b1", false, true, "21"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFuncoes::NormalizaSerie(QString::fromUtf8(c.serie), c.paraLetra, c.menos900), QString::fromUtf8(c.esperado))
            << c.serie << " " << c.paraLetra << c.menos900;
}

// The limit is exclusive, so 909 is false and 910 is true. "B1" counts as 921 and passes, but a
// letter without its digit is no series number and gives false, as does empty text.
TEST(TFuncoes, SerieMaiorQue909) {
    struct Caso { const char* serie; bool esperado; };
    const Caso casos[] = {{"909", false}, {"910", true}, {"a", false}, {"B1", true}, {"", false}, {"H", false}};
    for (const Caso& c : casos) EXPECT_EQ(TFuncoes::SerieMaiorQue909(QString::fromUtf8(c.serie)), c.esperado) << c.serie;
}

// Accented letters become their base letter, and signs such as &, º, ±, ° and ; are dropped
// without closing the gap, which is why "Ação & Cia" keeps two spaces. Outer blanks are trimmed, %
// and - survive, and the euro sign turns into C.
TEST(TFuncoes, RemoveAcentos) {
    struct Caso { const char* texto; const char* esperado; };
    const Caso casos[] = {
        {"  Ação & Cia ", "Acao  Cia"}, {"Já", "Ja"}, {"Nº 5", "N 5"}, {"ÀÉÎÕÜ Ÿ€ ñ", "AEIOU YC n"},
        {"50% ± 2°C; ok", "50%  2C ok"}, {"São Paulo-SP", "Sao Paulo-SP"}, {"", ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(TFuncoes::RemoveAcentos(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(TFuncoes, FormatadoresIguaisAosLivres) {
    // The blanks go before the padding: " 123 " already has five characters, so padding it
    // untrimmed would add no zeros.
    EXPECT_EQ(TFuncoes::ZeroEsquerda(QStringLiteral(" 123 "), 5), QStringLiteral("00123"));
    EXPECT_EQ(TFuncoes::AlinhaDireita(QStringLiteral("abc"), 5), QStringLiteral("  abc"));
    EXPECT_EQ(TFuncoes::Brancos(3), QStringLiteral("   "));
    EXPECT_EQ(TFuncoes::IIf(false, 1, 2), QVariant(2));
}

// The length picks the mask: 11 digits get the CPF form and 14 digits the CNPJ form.
TEST(TFuncoes, FormataCNPJCPF) {
    EXPECT_EQ(TFuncoes::FormataCNPJCPF(QStringLiteral("12345678901")), QStringLiteral("123.456.789-01"));
    EXPECT_EQ(TFuncoes::FormataCNPJCPF(QStringLiteral("12345678000195")), QStringLiteral("12.345.678/0001-95"));
}

namespace {
// Offers one property of each kind the accessors must tell apart: writable text, number, boolean
// and date, one without a setter, an enumeration and an object pointer. MEMBER lets the tests read
// the fields directly and so check a write without going through GetValorPropriedade.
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
    QString somente() const { return QStringLiteral("fixo"); }
    QString Nome;
    int Numero = 0;
    bool Ativo = false;
    QDateTime Data;
    // PartiallyChecked has the value 1, so reading the enumeration as a number can't be confused
    // with a zero default.
    Qt::CheckState Marca = Qt::PartiallyChecked;
    QObject* Outro = nullptr;
};

// Its fields exist only as entries in colunas(), with no Q_PROPERTY behind them, so reaching them
// by name proves that the accessors also look at a model's columns.
class TModeloColunas : public TModelo {
    Q_OBJECT
public:
    const std::vector<TColuna>& colunas() const override {
        // The list is returned by reference and must outlive the call, hence static.
        static const std::vector<TColuna> c = {{"CampoString", QMetaType::QString, QString()},
                                               {"CampoInteger", QMetaType::Int, 0}};
        return c;
    }
};
}  // namespace

TEST(TFuncoes, PropriedadesPorNome) {
    TObjetoTeste o;
    // Property names match without regard to case, here "nome" for Nome and below "NUMERO" for
    // Numero.
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("nome"), QStringLiteral("x"));
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("NUMERO"), QStringLiteral("42"));
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("Numero"), QStringLiteral("abc"));  // does not convert: unchanged
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("Ativo"), 1);
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("Somente"), QStringLiteral("outro"));  // read-only: nothing
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("Outro"), QVariant::fromValue<QObject*>(&o));  // object type: nothing
    TFuncoes::SetValorPropriedade(&o, QStringLiteral("NaoExiste"), 1);
    // A null object is ignored on writing and gives an invalid QVariant on reading, so callers
    // need no check of their own.
    TFuncoes::SetValorPropriedade(nullptr, QStringLiteral("Nome"), 1);
    EXPECT_EQ(o.Nome, QStringLiteral("x"));
    EXPECT_EQ(o.Numero, 42);
    EXPECT_TRUE(o.Ativo);
    EXPECT_EQ(o.Outro, nullptr);

    EXPECT_FALSE(TFuncoes::GetValorPropriedade(&o, QStringLiteral("NaoExiste")).isValid());
    EXPECT_FALSE(TFuncoes::GetValorPropriedade(nullptr, QStringLiteral("Nome")).isValid());
    EXPECT_EQ(TFuncoes::GetValorPropriedade(&o, QStringLiteral("somente")), QVariant(QStringLiteral("fixo")));
    // The stored type must come back, not the type that was written: Ativo was set with the
    // integer 1 and is read as a boolean.
    EXPECT_EQ(TFuncoes::GetValorPropriedade(&o, QStringLiteral("Ativo")).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(TFuncoes::GetValorPropriedade(&o, QStringLiteral("Marca")), QVariant(1));  // an enumeration as its number
    EXPECT_EQ(TFuncoes::GetValorPropriedade(&o, QStringLiteral("Data")).metaType().id(), QMetaType::QDateTime);

    TModeloColunas m;
    // The text "7" is converted to the column's declared integer type, so the read below yields
    // the number 7.
    TFuncoes::SetValorPropriedade(&m, QStringLiteral("campointeger"), QStringLiteral("7"));
    EXPECT_EQ(TFuncoes::GetValorPropriedade(&m, QStringLiteral("CAMPOINTEGER")), QVariant(7));
    EXPECT_FALSE(TFuncoes::GetValorPropriedade(&m, QStringLiteral("Outra")).isValid());
}

// Three separate lists are at work. The domain test takes the part after the @ and looks for it
// inside listed domains, and an address without @ never matches. The server list and the special
// domain list have their own entries, so gmail is in neither of them while yahoo.com.br is
// special.
TEST(TFuncoes, ProvedoresDeEmail) {
    EXPECT_TRUE(TFuncoes::EmailDeDominioListado(QStringLiteral("joao@hotmail.com.br")));
    EXPECT_TRUE(TFuncoes::EmailDeDominioListado(QStringLiteral("joao@hotmail.com")));  // substring of the .br domain
    EXPECT_FALSE(TFuncoes::EmailDeDominioListado(QStringLiteral("joao@empresa.com.br")));
    EXPECT_FALSE(TFuncoes::EmailDeDominioListado(QStringLiteral("sem-arroba")));
    EXPECT_TRUE(TFuncoes::ServidorDeProvedorListado(QStringLiteral("smtp-mail.outlook.com")));
    EXPECT_FALSE(TFuncoes::ServidorDeProvedorListado(QStringLiteral("smtp.gmail.com")));
    EXPECT_TRUE(TFuncoes::EmailDeDominioEspecial(QStringLiteral("ana@yahoo.com.br")));
    EXPECT_FALSE(TFuncoes::EmailDeDominioEspecial(QStringLiteral("ana@gmail.com")));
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

// A file that can't be opened reads as empty. The comparisons below expect text, so a missing file
// still fails them.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(TFuncoes, ExtraiRecurso) {
    // Qt keeps a pointer to the array and makes no copy, so the data must live until it is
    // unregistered with the same pointer. The static array does.
    ASSERT_TRUE(QResource::registerResource(kRecursoTeste));
    QTemporaryDir dir;
    const QString pasta = dir.path();

    // Type number 3 leads to the RCDATA entry, and the file name is taken relative to the given
    // folder.
    TFuncoes::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("logo.bin"), 3, pasta);
    EXPECT_EQ(le(pasta + QStringLiteral("/logo.bin")), QByteArray("conteudo do recurso"));

    // An existing file is left untouched, even when it differs.
    QFile f(pasta + QStringLiteral("/existente.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    // Closing flushes the text to disk, so the call and the read after it see the full content.
    f.close();
    TFuncoes::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("existente.bin"), 3, pasta);
    EXPECT_EQ(le(f.fileName()), QByteArray("antigo"));

    // Another type does not find it; an unknown type does nothing.
    EXPECT_THROW(TFuncoes::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("x.dll"), 2, pasta), Erro);
    TFuncoes::ExtraiRecurso(QStringLiteral("LOGOTESTE"), QStringLiteral("y.bin"), 9, pasta);
    // Neither the failed lookup nor the unknown type may leave an empty file behind.
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/y.bin")));
    EXPECT_FALSE(QFile::exists(pasta + QStringLiteral("/x.dll")));
    QResource::unregisterResource(kRecursoTeste);
}

// The variable holds host and port of the machine to try, which keeps the test on the loopback
// address. The argument decides how a failure is reported: false returns false, true throws Erro
// with the full message.
TEST(TFuncoes, VerificaConexaoInternet) {
    QTcpServer servidor;
    // No port is given, so the system picks a free one. Listening is enough for a client to
    // connect, and the test never accepts the connection.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(servidor.serverPort()));
    EXPECT_TRUE(TFuncoes::VerificaConexaoInternet(true));

    // serverPort() gives 0 once the server is closed, so the number is kept first.
    const quint16 porta = servidor.serverPort();
    servidor.close();  // nothing listens there now: refused at once
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(porta));
    EXPECT_FALSE(TFuncoes::VerificaConexaoInternet(false));
    try {
        TFuncoes::VerificaConexaoInternet(true);
        // Unlike FAIL, this does not return from the test, so the variable is still cleared at the
        // end.
        ADD_FAILURE();
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi encontrada conexão com a internet!             \r"
                                               "Verifique as configurações de seus adaptadores de rede \r"
                                               "ou seu provedor de acesso à internet."));
    }
    qunsetenv("PELVANTORI_HOSTINTERNET");
}

// The proxy starts unsorted with "b" on top, so the first call must sort upwards instead of just
// flipping the current order. Repeated calls on the same column alternate, and each one moves the
// current index to the first row.
TEST(TFuncoes, OrdenaGridAlternaOrdem) {
    QStandardItemModel dados;
    for (const char* s : {"b", "c", "a"}) dados.appendRow(new QStandardItem(QString::fromLatin1(s)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&dados);
    QListView grid;
    grid.setModel(&proxy);
    const char* esperados[] = {"a", "c", "a"};  // ascending, descending, ascending
    for (const char* primeiro : esperados) {
        TFuncoes::OrdenaGrid(0, &grid);
        EXPECT_EQ(proxy.index(0, 0).data().toString(), QString::fromLatin1(primeiro));
        EXPECT_EQ(grid.currentIndex().row(), 0);
    }
}

TEST(TFuncoes, CentralizaFormNaAreaMdi) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    TMenuPrinConexoes::setAreaMdi(&area);
    // The subwindow takes ownership of the form and the area owns the subwindow, so there is
    // nothing to delete here.
    auto* form = new QWidget;
    form->resize(200, 100);
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->resize(300, 200);
    sub->show();
    TFuncoes::CentralizaForm(form);
    const QSize r = area.viewport()->size();
    // The subwindow is what gets centred, not the form inside it: half of its 300 x 200 is taken
    // from the middle of the viewport. A viewport of 800 x 600 would give (250, 200).
    EXPECT_EQ(sub->pos(), QPoint(r.width() / 2 - 150, r.height() / 2 - 100));
    // The area is a local object, so the shared pointer must not outlast it.
    TMenuPrinConexoes::setAreaMdi(nullptr);
}

TEST(TFuncoes, RodaDoMouseViraSetas) {
    struct Receptor : QLineEdit {
        QList<int> teclas;
        // Records the key and does not call the base class, so the line edit itself never acts on
        // it.
        void keyPressEvent(QKeyEvent* e) override { teclas << e->key(); }
    } receptor;
    receptor.show();
    receptor.setFocus();
    // Only a positive delta means up. Zero falls on the down side, which gives Down, Down, Up for
    // the three steps.
    for (int delta : {-120, 0, 120}) {
        QWheelEvent roda(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        EXPECT_TRUE(TFuncoes::TrataRodaMouse(&receptor, &roda));
    }
    QKeyEvent outra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(TFuncoes::TrataRodaMouse(&receptor, &outra));
    // No event loop runs in between, so the keys must be delivered during the call and not posted.
    // Three entries also show that the A key was refused without being passed on.
    EXPECT_EQ(receptor.teclas, (QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}));
}

TEST(TFuncoes, DataDoServidor) {
    BancoTeste banco;
    EXPECT_EQ(TFuncoes::getDataServidor(banco.db()), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // A default QSqlDatabase has no driver, which forces the failure path. The comparison covers
    // only the opening of the message, since a cause may follow it.
    try {
        TFuncoes::getDataServidor(QSqlDatabase());
        FAIL();
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível buscar a data do servidor de Dados.\r")));
    }
}

TEST(TFuncoes, NomeDoComputador) {
    const QString nome = TFuncoes::getNomeComputador();
    EXPECT_FALSE(nome.isEmpty());
    // The name is limited to 15 characters and carries no domain part after a dot.
    EXPECT_LE(nome.size(), 15);
    EXPECT_FALSE(nome.contains(QLatin1Char('.')));
}

#include "tfuncoes_test.moc"
