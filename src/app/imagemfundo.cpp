#include "app/imagemfundo.h"

#include "app/imagemtela.h"
#include "base/erro.h"
#include "base/globais.h"
#include "widgets/messageutil.h"

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>

bool ImagemFundoCarregada = false;

namespace {

// "Imagens(JPEG, BMP)|*.bmp;*.jpg;*.jpeg" in the form of Qt's file dialogs.
QString filtroQt(const QString& filtro) {
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList r;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2)
        r << partes[i] + QStringLiteral(" (") + QString(partes[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                 QLatin1Char(')');
    return r.join(QStringLiteral(";;"));
}

QImage leImagem(const QByteArray& dados, const char* formato) {
    QImage img;
    img.loadFromData(dados, formato);
    return img;
}

}  // namespace

QString TAbreImagem::Execute(QWidget* pai) {
    FileName.clear();
    FileName = Escolhe ? Escolhe(pai, Filter) : QFileDialog::getOpenFileName(pai, QString(), QString(), filtroQt(Filter));
    return FileName;
}

void CarregaImagemFundo(TImagemTela* imagem, QWidget* janela, TImagemFundoDados& dataset) {
    ImagemFundoCarregada = false;
    dataset.AbreParaUsuario(UsuarioLogadoLogin.get(), CodEmpresaLogada.get());
    const TLinhaImagemFundo* linha = dataset.Atual();
    if (!linha || linha->ImagemNula) return;
    QImage jpeg = leImagem(linha->Imagem, "JPEG");
    if (!jpeg.isNull()) {
        imagem->setPicture(jpeg);
        ImagemFundoCarregada = true;
        return;
    }
    QImage bitmap = leImagem(linha->Imagem, "BMP");
    if (bitmap.isNull())
        throw Erro(QStringLiteral("A imagem de fundo gravada não está no formato JPEG nem no formato bitmap."));
    imagem->setPicture(bitmap);
    ImagemFundoCarregada = true;
    static QSet<QByteArray> avisadas;
    const QByteArray marca = QCryptographicHash::hash(linha->Imagem, QCryptographicHash::Sha256);
    if (avisadas.contains(marca)) return;
    avisadas.insert(marca);
    TMessageUtil::Informacao(
        QStringLiteral("Você está usando um plano de fundo com formato antigo. Recomenda-se trocá-lo ou atualizá-lo!\r"
                       "Instruções: Clique com o botão direito do mouse no atual plano de fundo e escolha gravar imagem no fundo\r"
                       "da Tela. Escolha então sua imagem!"));
}

void ApagaImagemFundo(TImagemFundoDados& dataset, QWidget* janela, TImagemTela* imagem) {
    try {
        dataset.ApagaImagem(UsuarioLogadoLogin.get(), CodEmpresaLogada.get());
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Atenção: Ocorreu um erro ao tentar apagar a imagem de fundo do banco de dados:\r") +
                             mensagemDe(e));
    }
    if (ImagemFundoCarregada) {
        imagem->setPicture(QImage());
        imagem->setVisible(false);
        imagem->setVisible(true);
    }
    ImagemFundoCarregada = false;
}

void GravaImagemFundo(TAbreImagem& dialogo, TImagemTela* imagem, QWidget* janela, TImagemFundoDados& dataset) {
    dialogo.FileName.clear();
    const QString arquivo = dialogo.Execute(janela);
    if (!arquivo.trimmed().isEmpty()) {
        QImage escolhida(arquivo);
        if (escolhida.isNull()) {
            TMessageUtil::Alerta(QStringLiteral("Atenção: Ocorreu um erro ao tentar carregar a imagem de fundo!"));
            return;
        }
        imagem->setPicture(escolhida);
        try {
            // Only JPEG is read back at the next activation: a JPEG file is
            // stored as it is, any other picture (a bitmap, or a PNG typed in
            // the dialog, whatever its name) converted. The file's contents
            // decide, not its name.
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                throw Erro(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(arquivo));
            QByteArray dados = f.readAll();
            QBuffer lido(&dados);
            lido.open(QIODevice::ReadOnly);
            const bool jpeg = QImageReader::imageFormat(&lido) == "jpeg";
            lido.close();
            if (!jpeg) {
                dados.clear();
                QBuffer buffer(&dados);
                buffer.open(QIODevice::WriteOnly);
                if (!escolhida.save(&buffer, "JPEG"))
                    throw Erro(QStringLiteral("Não foi possível converter a imagem para JPEG."));
            }
            dataset.GravaImagem(UsuarioLogadoLogin.get(), CodEmpresaLogada.get(), dados);
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(
                QStringLiteral("Atenção: Ocorreu um erro ao tentar salvar a imagem de fundo no banco de dados:\r") +
                mensagemDe(e));
        }
    }
    ImagemFundoCarregada = true;
}

void EsticaImagemFundo(TImagemTela* imagem, QAction* item) {
    item->setChecked(!item->isChecked());
    imagem->setStretch(item->isChecked());
}
