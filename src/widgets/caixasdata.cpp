#include "widgets/caixasdata.h"

#include "base/globais.h"
#include "widgets/messageutil.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>

namespace {

QString capitaliza(const QString& nome) { return nome.left(1).toUpper() + nome.mid(1).toLower(); }

bool caixaDesabilitada(const QLineEdit* edit) { return edit && !edit->isEnabled(); }

// The warning box of the date checks, with the caption "Alerta".
void alerta(const QString& mensagem) { TMessageUtil::Alerta(mensagem, nullptr, QStringLiteral("Alerta")); }

}  // namespace

QString CompletaData(const QString& texto) {
    bool periodoInvalido = false;
    const QString r = CompletaDataEm(texto, AnoBaseGlobal.get(), QDate::currentDate(), false, &periodoInvalido);
    if (periodoInvalido) alerta(QStringLiteral("Período inválido.\r") + r);
    return r;
}

QString TextoCaixaData(const QLineEdit* edit) {
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
}

void MostraPaginaDe(QWidget* controle) {
    QWidget* pagina = controle ? controle->parentWidget() : nullptr;
    auto* pilha = pagina ? qobject_cast<QStackedWidget*>(pagina->parentWidget()) : nullptr;
    auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
    if (abas && abas->indexOf(pagina) >= 0) abas->setCurrentWidget(pagina);
}

bool ValidaData(QLineEdit* edit, const QString& nome, bool permiteVazio) {
    if (caixaDesabilitada(edit)) return true;
    QDate data;
    try {
        edit->setText(CompletaData(TextoCaixaData(edit)));
        if (!ConverteData(TextoCaixaData(edit), &data)) throw ErroConversao(QStringLiteral("data inválida"));
        edit->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    } catch (const ErroConversao&) {
        const QString texto = TextoCaixaData(edit);
        if (!permiteVazio && texto == kDataVazia) {
            alerta(nome + QStringLiteral(" não pode ficar em branco."));
            MostraPaginaDe(edit);
            TMessageUtil::focaControle(edit);
            return false;
        }
        if (texto != kDataVazia) {
            alerta(nome + QStringLiteral(" inválida.  "));
            MostraPaginaDe(edit);
            edit->clear();
            TMessageUtil::focaControle(edit);
            return false;
        }
        return true;
    }
}

namespace {

// Completes the text of a period box; false when it does not make a date.
bool completaCaixa(QLineEdit* edit, int anoBase, QDate* data) {
    try {
        edit->setText(CompletaDataAnoBase(TextoCaixaData(edit), anoBase));
    } catch (const ErroConversao&) {
        return false;
    }
    return ConverteData(TextoCaixaData(edit), data);
}

bool recusaCaixa(QLineEdit* edit, const QString& nome) {
    const bool vazia = TextoCaixaData(edit) == kDataVazia;
    alerta(capitaliza(nome) + (vazia ? QStringLiteral(" não pode ficar em branco.") : QStringLiteral(" inválida.")));
    MostraPaginaDe(edit);
    if (!vazia) edit->clear();
    TMessageUtil::focaControle(edit);
    return false;
}

}  // namespace

bool ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                   const QString& campo, const QString& /*reservado*/, int anoBase, bool verificaOrdem) {
    if (caixaDesabilitada(edInicio) || caixaDesabilitada(edFim)) return true;
    QDate inicio, fim;
    const bool inicioOk = completaCaixa(edInicio, anoBase, &inicio);
    const bool fimOk = completaCaixa(edFim, anoBase, &fim);
    if (!inicioOk) return campo == QLatin1String("Ini") ? recusaCaixa(edInicio, nomeInicio) : true;
    if (!fimOk) return campo == QLatin1String("Fim") ? recusaCaixa(edFim, nomeFim) : true;

    if (campo == QLatin1String("Ini") && verificaOrdem && fim < inicio) {
        alerta(capitaliza(nomeInicio) + (QStringLiteral(" não pode ser maior que ") + nomeFim).toLower() + QLatin1Char('.'));
        MostraPaginaDe(edInicio);
        edInicio->clear();
        TMessageUtil::focaControle(edInicio);
        return false;
    }
    if (campo == QLatin1String("Fim") && fim < inicio) {
        alerta(capitaliza(nomeFim) + (QStringLiteral(" não pode ser menor que ") + nomeInicio).toLower() + QLatin1Char('.'));
        MostraPaginaDe(edFim);
        edFim->clear();
        TMessageUtil::focaControle(edFim);
        return false;
    }
    return true;
}


// ---- Masked boxes ---------------------------------------------------------------

namespace {

const char* const kRegraMascara = "RegraCaixaMascarada";

// Nothing typed: only the mask's separators and blanks.
bool soMascara(const QLineEdit* caixa) {
    const QString texto = caixa->text();
    return std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void caretNoInicio(QLineEdit* caixa) {
    caixa->deselect();
    caixa->setCursorPosition(0);
}

void entrega(QLineEdit* caixa) {
    if (soMascara(caixa))
        caretNoInicio(caixa);
    else
        caixa->selectAll();
}

class RegraCaixaMascarada : public QObject {
public:
    explicit RegraCaixaMascarada(QLineEdit* caixa) : QObject(caixa), m_caixa(caixa) {
        setObjectName(QString::fromLatin1(kRegraMascara));
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != m_caixa) return false;
        switch (evento->type()) {
        case QEvent::FocusOut: {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            // A check run as the box is left (the window's filter comes
            // first) may give the focus straight back after its message: the
            // box keeps it, and the late focus-out must not undo the selection.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && m_caixa->hasFocus()) {
                entrega(m_caixa);
                return true;
            }
            // Kept when the window loses the focus: coming back to it is the
            // user's return, not the program's hand-over.
            m_tinhaFocoNaJanela = motivo == Qt::ActiveWindowFocusReason;
            break;
        }
        case QEvent::FocusIn: {
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
            const bool retornoDoUsuario = motivo == Qt::ActiveWindowFocusReason && m_tinhaFocoNaJanela;
            m_tinhaFocoNaJanela = false;
            if (motivo == Qt::OtherFocusReason || (motivo == Qt::ActiveWindowFocusReason && !retornoDoUsuario))
                entrega(m_caixa);
            else if (soMascara(m_caixa))
                caretNoInicio(m_caixa);
            break;
        }
        case QEvent::MouseButtonRelease:
            // A click anywhere in an empty box leaves the caret at its start.
            if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton && soMascara(m_caixa))
                caretNoInicio(m_caixa);
            break;
        case QEvent::KeyPress: {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            const bool digitacao = !tecla->text().isEmpty() && tecla->text().at(0).isPrint() &&
                                   !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (digitacao && soMascara(m_caixa)) caretNoInicio(m_caixa);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QLineEdit* m_caixa;
    bool m_tinhaFocoNaJanela = false;
};

}  // namespace

void PreparaCaixaMascarada(QLineEdit* caixa, const QString& mascara) {
    caixa->setInputMask(mascara);
    if (caixa->findChild<QObject*>(QString::fromLatin1(kRegraMascara), Qt::FindDirectChildrenOnly)) return;
    caixa->installEventFilter(new RegraCaixaMascarada(caixa));
}

void PosicionaEntradaCaixa(QWidget* controle) {
    auto* caixa = qobject_cast<QLineEdit*>(controle);
    if (!caixa || !caixa->findChild<QObject*>(QString::fromLatin1(kRegraMascara), Qt::FindDirectChildrenOnly)) return;
    entrega(caixa);
}
