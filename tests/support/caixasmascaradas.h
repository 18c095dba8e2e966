#pragma once
// Checks that every date and time box of a window takes what is typed from
// its first position while it holds only the empty mask, even when the caret
// was left right of the mask (a click there): a date box gets "31/01/2024"
// from the keys 31012024, a time box "09:30" from 0930.

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

inline void ConfereCaixasMascaradas(QWidget* janela, int esperadas) {
    int conferidas = 0;
    for (QLineEdit* caixa : janela->findChildren<QLineEdit*>()) {
        const bool data = caixa->inputMask().startsWith(QLatin1String("99/99/9999"));
        const bool hora = caixa->inputMask().startsWith(QLatin1String("99:99"));
        if ((!data && !hora) || !caixa->isVisible() || !caixa->isEnabled()) continue;
        SCOPED_TRACE(caixa->objectName().toStdString());
        caixa->clear();
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(caixa->width() - 3, caixa->height() / 2));
        QTest::keyClicks(caixa, hora ? QStringLiteral("0930") : QStringLiteral("31012024"));
        EXPECT_EQ(caixa->text().toStdString(), hora ? "09:30" : "31/01/2024");
        ++conferidas;
    }
    EXPECT_EQ(conferidas, esperadas);
}
