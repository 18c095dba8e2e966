#include "widgets/messageutil.h"
#include "support/gravadormensagens.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Janela {
    QWidget janela;
    QLineEdit* primeiro = new QLineEdit(&janela);
    QLineEdit* alvo = new QLineEdit(&janela);
    Janela() {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(primeiro);
        l->addWidget(alvo);
    }
};

}  // namespace

TEST(MessageUtil, RegistraTipoTextoEFocaOControle) {
    Janela j;
    j.janela.show();
    GravadorMensagens msgs;
    msgs.respostas = {false, true};

    EXPECT_TRUE(TMessageUtil::Alerta(QStringLiteral("aviso"), j.alvo));
    EXPECT_EQ(j.janela.focusWidget(), j.alvo);
    j.primeiro->setFocus();
    EXPECT_FALSE(TMessageUtil::ConfirmacaoFoco(QStringLiteral("continua?"), j.alvo));  // No still focuses
    EXPECT_EQ(j.janela.focusWidget(), j.alvo);
    EXPECT_TRUE(TMessageUtil::Confirmacao(QStringLiteral("de novo?")));
    EXPECT_TRUE(TMessageUtil::Informacao(QStringLiteral("info")));

    ASSERT_EQ(msgs.registros.size(), 4u);
    const TipoMensagem tipos[] = {TipoMensagem::Alerta, TipoMensagem::Confirmacao, TipoMensagem::Confirmacao,
                                  TipoMensagem::Informacao};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(msgs.registros[i].tipo, tipos[i]);
    EXPECT_EQ(msgs.textos(), (QStringList{QStringLiteral("aviso"), QStringLiteral("continua?"),
                                          QStringLiteral("de novo?"), QStringLiteral("info")}));
    EXPECT_EQ(msgs.registros[0].controle, j.alvo);
    EXPECT_EQ(msgs.registros[2].controle, nullptr);
}

TEST(MessageUtil, ControleQueNaoPodeTerFocoEhIgnorado) {
    GravadorMensagens msgs;
    Janela oculta;  // never shown
    EXPECT_TRUE(TMessageUtil::Alerta(QStringLiteral("x"), oculta.alvo));
    EXPECT_NE(oculta.janela.focusWidget(), oculta.alvo);

    Janela j;
    j.janela.show();
    j.primeiro->setFocus();
    j.alvo->setEnabled(false);
    TMessageUtil::Informacao(QStringLiteral("y"), j.alvo);
    EXPECT_EQ(j.janela.focusWidget(), j.primeiro);
    EXPECT_FALSE(TMessageUtil::focaControle(nullptr));
}

TEST(MessageUtil, ModoConsoleNaoMostraNadaEConfirma) {
    GravadorMensagens msgs;
    msgs.respostaPadrao = false;
    TMessageUtil::setModoConsole(true);
    EXPECT_TRUE(TMessageUtil::Confirmacao(QStringLiteral("?")));
    EXPECT_TRUE(TMessageUtil::ConfirmacaoFoco(QStringLiteral("?"), nullptr));
    EXPECT_TRUE(TMessageUtil::Alerta(QStringLiteral("!")));
    EXPECT_TRUE(msgs.registros.empty());
    TMessageUtil::restauraModoConsole();
    EXPECT_FALSE(TMessageUtil::modoConsole());  // the tests run a QApplication
}

// The questions that would drop the user's work: the box itself has No as
// its default button, so Enter answers No.
TEST(MessageUtil, PerguntaPadraoNaoRespondeNaoAoEnter) {
    TMessageUtil::setModoConsole(false);
    bool padraoNao = false;
    QString titulo;
    QTimer::singleShot(0, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(caixa);
        titulo = caixa->windowTitle();
        padraoNao = caixa->defaultButton() == caixa->button(QMessageBox::No);
        QTest::keyClick(caixa, Qt::Key_Return);
    });
    EXPECT_FALSE(TMessageUtil::ConfirmacaoPadraoNao(QStringLiteral("Deseja realmente abortar esta operação?")));
    TMessageUtil::restauraModoConsole();
    EXPECT_TRUE(padraoNao);
    EXPECT_EQ(titulo, QStringLiteral("Confirmação"));
}
