#pragma once
// TNumEdit: the one-line box for numbers (amounts, quantities, rates,
// counts of lines) of every window.
//
// While it has the focus the box holds the plain number: digits, at most one
// decimal separator and a leading minus, the separators being the program's
// own (SeparadorDecimal / SeparadorMilhar of base/funcoes.h). The keys are
// filtered so that nothing else can be typed, with at most Decimals() digits
// after the separator. When the focus leaves, the value is checked against
// an optional range and then drawn formatted, with thousand separators when
// ShowSeparator() is set, aligned as Alignment() says. text() always holds
// the plain number; what is drawn without the focus is TextoExibido().
//
// The value is read and written as a double through Value() / setValue():
//
//   auto* quantidade = new TNumEdit(this);
//   quantidade->setObjectName(QStringLiteral("Quantidade"));
//   quantidade->setDecimals(3);
//   quantidade->setMinValue(0.001);
//   quantidade->setMaxValue(99999);
//   connect(quantidade, &TNumEdit::OnOutOfRange, this, [this] { ... });
//   quantidade->setValue(12.5);     // text "12,500"; drawn "12,500"
//   double q = quantidade->Value();
//
// Typing (each typed character; keys without a character, such as the
// arrows, Delete, Home and End, and Enter, Tab and Esc, are left to the
// line edit and to the window):
//   - "," and "." both stand for the decimal separator;
//   - accepted: the digits, "-", the separator, Backspace, Ctrl+C, Ctrl+V and
//     Ctrl+X; anything else is refused with a beep;
//   - nothing can be typed in front of the minus sign, except "-";
//   - the separator is refused when Decimals() is 0;
//   - "-" toggles the sign (unless the whole text is selected, which it then
//     replaces); a zero value is left alone;
//   - the separator typed again moves the caret right behind the one the
//     text holds; typed where there is none, it cuts the text to the caret
//     plus Decimals() characters and goes in at the caret;
//   - a digit typed behind the separator when the decimals are complete
//     replaces the last digit (caret before the end) or is refused (caret at
//     the end), so the number of decimals never grows.
//
// Leaving: when MinValue() and MaxValue() are both 0 or the value lies
// within them, the focus leaves as usual (editingFinished). Otherwise
// OnOutOfRange is emitted when something is connected to it, else the box
// beeps; all text is selected and the focus stays in the box.
//
// Entering: the text becomes the value with Decimals() places and all of it
// is selected, by keyboard and by mouse alike.

#include <QLineEdit>

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The number of the text (see ValorDoTexto); setting it writes the text
    // with Decimals() places, without thousand separators, selects it all
    // when the box has the focus, and repaints. Setting it emits
    // textChanged like any change of the text.
    double Value() const;
    void setValue(double valor);

    // Decimal places shown and accepted (0 to 18; default 2). Setting it
    // writes the value again, so the text is rounded or padded.
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimais);

    // Thousand separators in the drawn value (default true).
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool mostra);

    // The range checked on leaving; both 0 (the default) means no range.
    double MinValue() const { return m_minValue; }
    void setMinValue(double valor) { m_minValue = valor; }
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double valor) { m_maxValue = valor; }

    // Horizontal alignment of the drawn value and of the typed text: left,
    // right (the default) or centre (always centred vertically).
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alinhamento);

    // What the box draws without the focus: the value with Decimals() places,
    // with thousand separators when ShowSeparator() is set.
    QString TextoExibido() const;
    // Whether Value lies in the range (always, without a range).
    bool DentroDaFaixa() const;

    // The number a text stands for: its digits and its first decimal
    // separator, everything else skipped, negative when the text begins with
    // "-" ('1.234,50' gives 1234.5, '-12' gives -12, '12-' gives 12, '-' and
    // '' give 0).
    static double ValorDoTexto(const QString& texto);
    // The value with the given places, rounded half away from zero, in the
    // program's separators, with or without thousand separators.
    static QString TextoDoValor(double valor, int decimais, bool separadorMilhar);

signals:
    // The focus tried to leave with the value outside the range.
    void OnOutOfRange();
    // A key was refused, or the range was broken with nothing connected to
    // OnOutOfRange (the box beeped).
    void Bipe();

protected:
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void bipe();
    // True when the typed character was handled here (or refused).
    bool filtraCaractere(QChar c);

    int m_decimals = 2;
    bool m_showSeparator = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_entrouPeloMouse = false;
};
