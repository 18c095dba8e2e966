#include "widgets/numedit.h"

#include "base/funcoes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

constexpr int maximoDecimais = 18;
// The inner margins of QLineEdit's text (horizontal, vertical).
constexpr int margemHorizontal = 2;
constexpr int margemVertical = 1;

bool ehDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    setValue(0);
}

// ---- The value -------------------------------------------------------------

double TNumEdit::ValorDoTexto(const QString& texto) {
    const QChar decimal = SeparadorDecimal();
    QString numero = QStringLiteral("0");
    bool temSeparador = false;
    for (const QChar c : texto) {
        if (ehDigito(c)) {
            numero += c;
        } else if (c == decimal && !temSeparador) {
            numero += QLatin1Char('.');
            temSeparador = true;
        }
    }
    double valor = numero.toDouble();
    if (numero != QLatin1String("0") && texto.startsWith(QLatin1Char('-'))) valor = -valor;
    return valor == 0 ? 0.0 : valor;  // never -0
}

QString TNumEdit::TextoDoValor(double valor, int decimais, bool separadorMilhar) {
    QString mascara = separadorMilhar ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimais > 0) mascara += QLatin1Char('.') + QString(decimais, QLatin1Char('0'));
    QString texto = FormataNumero(mascara, valor);
    // A negative value that rounds to zero is written without its sign.
    if (texto.startsWith(QLatin1Char('-')) && ValorDoTexto(texto) == 0) texto.remove(0, 1);
    return texto;
}

double TNumEdit::Value() const { return ValorDoTexto(text()); }

void TNumEdit::setValue(double valor) {
    setText(TextoDoValor(valor, m_decimals, false));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimais) {
    const double valor = Value();
    m_decimals = std::clamp(decimais, 0, maximoDecimais);
    setValue(valor);
}

void TNumEdit::setShowSeparator(bool mostra) {
    if (mostra == m_showSeparator) return;
    m_showSeparator = mostra;
    update();
}

Qt::Alignment TNumEdit::Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }

void TNumEdit::setAlignment(Qt::Alignment alinhamento) {
    const Qt::Alignment horizontal = alinhamento & Qt::AlignHorizontal_Mask;
    if (horizontal == Alignment() && (alignment() & Qt::AlignVCenter)) return;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

QString TNumEdit::TextoExibido() const { return TextoDoValor(Value(), m_decimals, m_showSeparator); }

bool TNumEdit::DentroDaFaixa() const {
    if (m_minValue == 0 && m_maxValue == 0) return true;
    const double valor = Value();
    return m_minValue <= valor && valor <= m_maxValue;
}

void TNumEdit::bipe() {
    QApplication::beep();
    emit Bipe();
}

// ---- Typing ------------------------------------------------------------------

void TNumEdit::keyPressEvent(QKeyEvent* evento) {
    const Qt::KeyboardModifiers mods = evento->modifiers();
    const bool controle = mods & Qt::ControlModifier;
    // Copy, paste and cut by Ctrl+C, Ctrl+V and Ctrl+X.
    if (controle && (evento->key() == Qt::Key_C || evento->key() == Qt::Key_V || evento->key() == Qt::Key_X)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const QString texto = evento->text();
    const int tecla = evento->key();
    const bool semCaractere = texto.isEmpty() || tecla == Qt::Key_Return || tecla == Qt::Key_Enter ||
                              tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab || tecla == Qt::Key_Escape ||
                              tecla == Qt::Key_Delete;
    if (semCaractere) {
        // Arrows, Home, End, Delete, Enter, Tab, Esc, the modifier keys on
        // their own: the line edit and the window.
        QLineEdit::keyPressEvent(evento);
        return;
    }
    if (tecla == Qt::Key_Backspace) {
        if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText()) {
            bipe();  // nothing goes in front of the minus sign
            return;
        }
        QLineEdit::keyPressEvent(evento);
        return;
    }
    if (controle || texto.size() != 1) {
        bipe();  // Ctrl+A, Ctrl+Z and the like: not a number's key
        return;
    }
    if (!filtraCaractere(texto.front())) QLineEdit::keyPressEvent(evento);
}

bool TNumEdit::filtraCaractere(QChar c) {
    const QChar decimal = SeparadorDecimal();
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) c = decimal;
    const bool menos = c == QLatin1Char('-');
    if (!ehDigito(c) && !menos && c != decimal) {
        bipe();
        return true;
    }

    QString t = text();
    const int pos = cursorPosition();
    const bool selecao = hasSelectedText();
    const bool tudo = selecao && selectedText().size() == t.size();

    if (Value() < 0 && pos == 0 && !selecao && !menos) {
        bipe();
        return true;
    }
    if (c == decimal && m_decimals == 0) {
        bipe();
        return true;
    }

    if (menos) {
        if (tudo) {
            insert(QStringLiteral("-"));  // replaces the whole text
            return true;
        }
        const double valor = Value();
        if (valor > 0) {
            setText(QLatin1Char('-') + t);
            setCursorPosition(pos + 1);
        } else if (valor < 0) {
            setText(t.mid(1));
            setCursorPosition(std::max(pos - 1, 0));
        }
        return true;
    }

    if (c == decimal) {
        if (tudo) {
            insert(QString(decimal));
            return true;
        }
        const qsizetype existente = t.indexOf(decimal);
        if (existente >= 0) {
            setCursorPosition(static_cast<int>(existente) + 1);
        } else {
            setText(t.left(pos + m_decimals));
            setCursorPosition(pos);
            insert(QString(decimal));
        }
        return true;
    }

    // A digit: the number of decimals never grows.
    const qsizetype separador = t.indexOf(decimal);
    if (separador >= 0 && pos > separador && !selecao && t.size() - separador - 1 >= m_decimals) {
        if (pos >= t.size()) {
            bipe();
            return true;
        }
        t.chop(1);
        setText(t);
        setCursorPosition(pos);
    }
    return false;  // the line edit types it
}

// ---- Focus -------------------------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent* evento) {
    m_entrouPeloMouse = evento->reason() == Qt::MouseFocusReason;
    setText(TextoDoValor(Value(), m_decimals, false));
    QLineEdit::focusInEvent(evento);
    selectAll();
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent* evento) {
    // The click that brought the focus leaves the whole text selected.
    const bool entrando = m_entrouPeloMouse;
    m_entrouPeloMouse = false;
    QLineEdit::mousePressEvent(evento);
    if (entrando) selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* evento) {
    const Qt::FocusReason motivo = evento->reason();
    // The window losing the activation (another program, a menu) is no leaving.
    if (DentroDaFaixa() || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(evento);
        update();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange();
    else
        bipe();
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

// ---- Drawing -----------------------------------------------------------------

void TNumEdit::paintEvent(QPaintEvent* evento) {
    if (hasFocus()) {
        QLineEdit::paintEvent(evento);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &p, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this);
    area = area.marginsRemoved(textMargins());
    area.adjust(margemHorizontal, margemVertical, -margemHorizontal, -margemVertical);
    p.setClipRect(area);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(area, static_cast<int>(Alignment() | Qt::AlignVCenter), TextoExibido());
}
