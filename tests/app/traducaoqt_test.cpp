#include "platform/traducaoqt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

struct Botao {
    QDialogButtonBox::StandardButton botao;
    const char* ingles;
    const char* portugues;
};

const Botao kBotoes[] = {
    {QDialogButtonBox::Ok, "OK", "OK"},
    {QDialogButtonBox::Cancel, "Cancel", "Cancelar"},
    {QDialogButtonBox::Yes, "&Yes", "&Sim"},
    {QDialogButtonBox::No, "&No", "&Não"},
    {QDialogButtonBox::Save, "Save", "Salvar"},
    {QDialogButtonBox::Close, "Close", "Fechar"},
};

// The texts of the standard buttons, as a message box shows them.
void confereBotoes(bool emPortugues) {
    QDialogButtonBox caixa;
    for (const Botao& b : kBotoes) {
        caixa.addButton(b.botao);
        EXPECT_EQ(caixa.button(b.botao)->text().toStdString(), emPortugues ? b.portugues : b.ingles);
    }
    QMessageBox mensagem(QMessageBox::Question, QStringLiteral("Título"), QStringLiteral("Texto"),
                         QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(mensagem.button(QMessageBox::No)->text().toStdString(), emPortugues ? "&Não" : "&No");
}

TEST(TraducaoQt, DialogosDoQtEmPortugues) {
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFileInfo(QDir(pasta).filePath(QStringLiteral("qtbase_pt_BR.qm"))).isFile())
        << "qtbase_pt_BR.qm não está em " << pasta.toStdString() << " (pacote qt6-translations-l10n)";
    confereBotoes(false);

    QTranslator* traducao = InstalaTraducaoQt(*qApp);
    ASSERT_NE(traducao, nullptr);
    EXPECT_EQ(traducao->parent(), qApp);
    confereBotoes(true);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Salvar como"));

    QCoreApplication::removeTranslator(traducao);
    delete traducao;
    confereBotoes(false);
}

// Without a readable translation the program goes on in English.
TEST(TraducaoQt, SemArquivoNadaMuda) {
    QTemporaryDir vazia, corrompida;
    ASSERT_TRUE(vazia.isValid() && corrompida.isValid());
    {
        QFile f(QDir(corrompida.path()).filePath(QStringLiteral("qtbase_pt_BR.qm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma tradução");
    }
    for (const QString& pasta : {vazia.path(), corrompida.path(), QDir(vazia.path()).filePath(QStringLiteral("nao-ha"))}) {
        const auto filhos = qApp->findChildren<QTranslator*>().size();
        EXPECT_EQ(InstalaTraducaoQt(*qApp, pasta), nullptr) << pasta.toStdString();
        EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), filhos);
        confereBotoes(false);
    }
}

}  // namespace
