/*
 * Fills a dialog once, in its constructor, from a list of divergence texts: their number goes into
 * the heading, the texts go into a text box, and OK closes the dialog through accept().
 */
#include "sintegra/ui/fdivergencias.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFDivergencias::TFDivergencias(const QStringList& divergencias, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FDivergencias"));
    setWindowTitle(QStringLiteral("Divergências do Sintegra"));
    auto* layout = new QVBoxLayout(this);
    auto* rotulo = new QLabel(
        QStringLiteral("O arquivo foi gerado. Confira as divergências encontradas (%1):").arg(divergencias.size()), this);
    rotulo->setWordWrap(true);
    layout->addWidget(rotulo);
    m_lista = new QPlainTextEdit(this);
    m_lista->setObjectName(QStringLiteral("Lista"));
    m_lista->setReadOnly(true);
    m_lista->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The texts are joined into one string with a line break between them, so a copied selection
    // keeps one divergence per line; wrapping at the widget's width adds no breaks.
    m_lista->setPlainText(divergencias.join(QLatin1Char('\n')));
    layout->addWidget(m_lista);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(botoes);
    resize(720, 420);
}
