/*
 * Follows a user's background picture between image files, the IMAGEMFUNDO table and the widget
 * that shows it. The fixture logs in ANA at branch 01 on a fresh database; tests put rows or files
 * in place, call the load, save, delete or stretch function, and look at the stored bytes, the
 * picture shown, the recorded messages and the global ImagemFundoCarregada. That flag is
 * process-wide and tells whether a picture was loaded, so it is reset around each test. The last
 * test checks only the drawing geometry.
 */
#include "app/imagemfundo.h"
#include "app/imagemtela.h"
#include "base/erro.h"
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Googletest finds this overload by argument type and prints a QString readably, in quotes, when a
// comparison fails.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A one-colour picture. Tests tell pictures apart by size, since JPEG is lossy and does not
// promise the exact colour back.
QImage quadro(QColor cor, int largura = 40, int altura = 30) {
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(cor);
    return img;
}

// Encodes in memory, giving the same kind of bytes a table row would hold.
QByteArray bytes(const QImage& img, const char* formato) {
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato);
    return b;
}

class ImagemFundoTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsuarioLogadoLogin.set(QStringLiteral("ANA"));
        CodEmpresaLogada.set(QStringLiteral("01"));
        dados.setConexao(banco.db());
        ImagemFundoCarregada = false;
    }
    void TearDown() override {
        // Runs while the database is still open, as fixture members are destroyed only after
        // TearDown.
        LimpaCacheCatalogo(banco.db());
        LimpaGlobais();
        ImagemFundoCarregada = false;
    }
    void insere(const char* usuario, const char* filial, const QByteArray& bytes) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES (?, ?, ?)"));
        q.addBindValue(QString::fromLatin1(usuario));
        q.addBindValue(QString::fromLatin1(filial));
        q.addBindValue(bytes);
        ASSERT_TRUE(q.exec());
    }
    // The marker text separates a missing row from a row whose image is empty.
    QByteArray guardada(const char* usuario, const char* filial) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("SELECT IMAGEM FROM IMAGEMFUNDO WHERE USUARIO = ? AND CODEMPRESA = ?"));
        q.addBindValue(QString::fromLatin1(usuario));
        q.addBindValue(QString::fromLatin1(filial));
        q.exec();
        return q.next() ? q.value(0).toByteArray() : QByteArray("(sem linha)");
    }
    // A failed query gives -1, which no expected count can match.
    int linhas() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM IMAGEMFUNDO"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The format is passed explicitly and not taken from the extension, so a file named .jpg can
    // hold PNG data.
    QString arquivo(const QImage& img, const char* nome, const char* formato) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        img.save(caminho, formato);
        return caminho;
    }

    BancoTeste banco;
    QTemporaryDir pasta;
    TImagemFundoDados dados;
    TImagemTela imagem;
    GravadorMensagens mensagens;
};

}  // namespace

TEST_F(ImagemFundoTest, CarregaJpegDoUsuarioOuDeTodos) {
    // ALL is the row for everyone: it serves while the user has none, and the user's own 20 x 10
    // picture wins once inserted.
    insere("ALL", "01", bytes(quadro(Qt::blue), "JPEG"));
    CarregaImagemFundo(&imagem, nullptr, dados);
    EXPECT_TRUE(ImagemFundoCarregada);
    EXPECT_EQ(imagem.Picture().size(), QSize(40, 30));
    insere("ANA", "01", bytes(quadro(Qt::red, 20, 10), "JPEG"));
    CarregaImagemFundo(&imagem, nullptr, dados);
    EXPECT_EQ(imagem.Picture().size(), QSize(20, 10));
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(ImagemFundoTest, BitmapAntigoAvisaUmaVez) {
    insere("ANA", "01", bytes(quadro(Qt::green), "BMP"));
    CarregaImagemFundo(&imagem, nullptr, dados);
    EXPECT_TRUE(ImagemFundoCarregada);
    EXPECT_FALSE(imagem.Picture().isNull());
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Informacao);
    EXPECT_EQ(mensagens.registros[0].texto,
              "Você está usando um plano de fundo com formato antigo. Recomenda-se trocá-lo ou atualizá-lo!\r"
              "Instruções: Clique com o botão direito do mouse no atual plano de fundo e escolha gravar imagem no fundo\r"
              "da Tela. Escolha então sua imagem!");
    CarregaImagemFundo(&imagem, nullptr, dados);  // the next activation
    // Still one message in total, so the second load added none even though the stored row is
    // still there.
    EXPECT_EQ(mensagens.registros.size(), 1u);
}

TEST_F(ImagemFundoTest, SemLinhaOuImagemNulaNadaEMostradoEOutroFormatoLevanta) {
    CarregaImagemFundo(&imagem, nullptr, dados);
    EXPECT_FALSE(ImagemFundoCarregada);
    EXPECT_TRUE(imagem.Picture().isNull());
    // Bytes that are neither JPEG nor BMP raise an Erro, whereas a missing row is no error; in
    // both cases the flag stays false.
    insere("ANA", "01", QByteArray("isto não é imagem"));
    EXPECT_THROW(CarregaImagemFundo(&imagem, nullptr, dados), Erro);
    EXPECT_FALSE(ImagemFundoCarregada);
}

TEST_F(ImagemFundoTest, BitmapGravadoComoJpegEJpegByteAByte) {
    TAbreImagem dialogo;
    QString escolhido;
    QString filtroRecebido;
    // Replaces the file dialog. The choice is captured by reference, so assigning escolhido later
    // changes what the next call picks.
    dialogo.Escolhe = [&](QWidget*, const QString& filtro) { filtroRecebido = filtro; return escolhido; };

    escolhido = arquivo(quadro(Qt::yellow), "fundo.bmp", "BMP");
    GravaImagemFundo(dialogo, &imagem, nullptr, dados);
    EXPECT_EQ(filtroRecebido, "Imagens(JPEG, BMP)|*.bmp;*.jpg;*.jpeg");
    EXPECT_TRUE(ImagemFundoCarregada);
    EXPECT_EQ(imagem.Picture().size(), QSize(40, 30));
    const QByteArray gravada = guardada("ANA", "01");
    // FF D8 are the two bytes that open any JPEG stream.
    EXPECT_TRUE(gravada.startsWith("\xff\xd8")) << "não é JPEG";
    EXPECT_FALSE(QImage::fromData(gravada, "JPEG").isNull());

    escolhido = arquivo(quadro(Qt::cyan, 8, 8), "fundo.jpg", "JPEG");
    QFile f(escolhido);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    GravaImagemFundo(dialogo, &imagem, nullptr, dados);
    // A file that is already JPEG is stored unchanged; encoding it again would alter the bytes and
    // lose quality.
    EXPECT_EQ(guardada("ANA", "01"), f.readAll());
    // The second save replaced the user's row instead of adding another.
    EXPECT_EQ(linhas(), 1);
    EXPECT_TRUE(mensagens.registros.empty());
}

// Whatever the picture and its name, what is stored is JPEG, and the next
// activation shows it.
TEST_F(ImagemFundoTest, OutrosFormatosGravadosComoJpeg) {
    TAbreImagem dialogo;
    QString escolhido;
    dialogo.Escolhe = [&](QWidget*, const QString&) { return escolhido; };
    // Names and contents disagree on purpose, and one name has no extension: PNG data in fundo.jpg
    // must still be stored as JPEG, so the extension cannot be what decides.
    struct Caso {
        const char* nome;
        const char* formato;
    } casos[] = {{"fundo.png", "PNG"}, {"fundo.jpg", "PNG"}, {"fundo.jpeg", "BMP"}, {"FUNDO.BMP", "BMP"}, {"fundo", "PNG"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.formato);
        escolhido = arquivo(quadro(Qt::magenta, 16, 12), c.nome, c.formato);
        GravaImagemFundo(dialogo, &imagem, nullptr, dados);
        const QByteArray gravada = guardada("ANA", "01");
        EXPECT_TRUE(gravada.startsWith("\xff\xd8")) << "não é JPEG";
        // Emptied first, so the 16 x 12 picture found afterwards must come from the table and not
        // from the save.
        imagem.setPicture(QImage());
        ASSERT_NO_THROW(CarregaImagemFundo(&imagem, nullptr, dados));
        EXPECT_EQ(imagem.Picture().size(), QSize(16, 12));
    }
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(ImagemFundoTest, NenhumArquivoOuArquivoRuimNaoMudaNada) {
    insere("ANA", "01", bytes(quadro(Qt::blue), "JPEG"));
    const QByteArray antes = guardada("ANA", "01");
    CarregaImagemFundo(&imagem, nullptr, dados);
    const QImage mostrada = imagem.Picture();

    TAbreImagem dialogo;
    // An empty path is what a cancelled dialog returns; the row and the picture on screen must
    // stay as they were.
    dialogo.Escolhe = [](QWidget*, const QString&) { return QString(); };
    GravaImagemFundo(dialogo, &imagem, nullptr, dados);
    EXPECT_EQ(guardada("ANA", "01"), antes);
    EXPECT_EQ(imagem.Picture(), mostrada);

    const QString ruim = pasta.filePath(QStringLiteral("ruim.jpg"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nada");
    // Closing writes the buffered bytes out, so the file has its content when the save reads it.
    f.close();
    dialogo.Escolhe = [&](QWidget*, const QString&) { return ruim; };
    // The load above set the flag; it is lowered so the later check shows that a failed save does
    // not raise it.
    ImagemFundoCarregada = false;
    GravaImagemFundo(dialogo, &imagem, nullptr, dados);
    EXPECT_EQ(mensagens.textos(), QStringList{"Atenção: Ocorreu um erro ao tentar carregar a imagem de fundo!"});
    EXPECT_FALSE(ImagemFundoCarregada);
    EXPECT_EQ(guardada("ANA", "01"), antes);
}

TEST_F(ImagemFundoTest, FalhaAoGravarAvisa) {
    // The rebuilt table takes three characters for the user, so the five of LONGO make the write
    // fail. The catalogue cache is cleared because the table's columns have changed.
    banco.executa(QStringLiteral("DROP TABLE IMAGEMFUNDO; CREATE TABLE IMAGEMFUNDO (USUARIO VARCHAR(3) NOT NULL, IMAGEM BLOB)"));
    LimpaCacheCatalogo(banco.db());
    UsuarioLogadoLogin.set(QStringLiteral("LONGO"));
    TAbreImagem dialogo;
    const QString caminho = arquivo(quadro(Qt::red), "a.jpeg", "JPEG");
    dialogo.Escolhe = [&](QWidget*, const QString&) { return caminho; };
    GravaImagemFundo(dialogo, &imagem, nullptr, dados);
    ASSERT_EQ(mensagens.registros.size(), 1u);
    // Only the fixed opening is compared; the text after it is the reason for the failure.
    EXPECT_TRUE(mensagens.registros[0].texto.startsWith(
        "Atenção: Ocorreu um erro ao tentar salvar a imagem de fundo no banco de dados:\r"))
        << mensagens.registros[0].texto.toStdString();
    // The picture counts as loaded although storing it failed.
    EXPECT_TRUE(ImagemFundoCarregada);
}

TEST_F(ImagemFundoTest, ApagarSemLinhaPropriaLimpaATelaENaoMexeEmTodos) {
    insere("ALL", "01", bytes(quadro(Qt::blue), "JPEG"));
    CarregaImagemFundo(&imagem, nullptr, dados);
    // ANA has no row of her own here: the screen is cleared, but the shared ALL row must survive.
    ApagaImagemFundo(dados, nullptr, &imagem);
    EXPECT_TRUE(imagem.Picture().isNull());
    EXPECT_TRUE(imagem.Visible());
    EXPECT_FALSE(ImagemFundoCarregada);
    EXPECT_EQ(linhas(), 1);
    EXPECT_TRUE(mensagens.registros.empty());

    insere("ANA", "01", bytes(quadro(Qt::red), "JPEG"));
    CarregaImagemFundo(&imagem, nullptr, dados);
    ApagaImagemFundo(dados, nullptr, &imagem);
    EXPECT_EQ(guardada("ANA", "01"), "(sem linha)");
    // Of the two rows only ANA's went; the one left is ALL.
    EXPECT_EQ(linhas(), 1);
}

TEST_F(ImagemFundoTest, EsticarInverteOItem) {
    QAction item(QStringLiteral("Ampliar Imagem"));
    item.setCheckable(true);
    imagem.setStretch(false);
    // Each call flips the menu item and gives the picture the same state: off to on, then back to
    // off.
    EsticaImagemFundo(&imagem, &item);
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(imagem.Stretch());
    EsticaImagemFundo(&imagem, &item);
    EXPECT_FALSE(item.isChecked());
    EXPECT_FALSE(imagem.Stretch());
}

TEST(ImagemTela, OndeAImagemEDesenhada) {
    TImagemTela t;
    t.setPicture(quadro(Qt::red, 200, 100));
    const QRect area(0, 0, 400, 400);
    t.setStretch(true);
    t.setProportional(true);
    // The scale is the smaller of 400/200 and 400/100, so 2: the picture becomes 400 x 200 and its
    // top is (400 - 200) / 2 = 100.
    EXPECT_EQ(t.Destino(area), QRect(0, 100, 400, 200));  // scaled up, proportions kept, centred
    t.setProportional(false);
    EXPECT_EQ(t.Destino(area), area);  // stretched over all of it
    t.setStretch(false);
    // Without stretching, the left is (400 - 200) / 2 = 100 and the top (400 - 100) / 2 = 150.
    EXPECT_EQ(t.Destino(area), QRect(100, 150, 200, 100));  // own size, centred
    t.setProportional(true);
    // Proportional still shrinks a picture that does not fit, even with stretching off: the scale
    // is 100/200 = 0.5, giving 100 x 50 with the top at (100 - 50) / 2 = 25.
    EXPECT_EQ(t.Destino(QRect(0, 0, 100, 100)), QRect(0, 25, 100, 50));  // shrunk to fit
}
