#pragma once
// What a text report sends to a port: its lines as the tests write them, the
// bytes an Epson 9-pin printer gets for them, and the comparison with what
// was printed, the emission time of the header masked.

#include "print/printfast.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// A line of a report: each text at its column (appended when the line is
// already past it).
inline QString LinhaRelatorio(std::initializer_list<std::pair<int, QString>> partes) {
    QString l;
    for (const auto& [coluna, texto] : partes) {
        if (l.size() < coluna) l += QString(coluna - l.size(), QLatin1Char(' '));
        l += texto;
    }
    return l;
}

// The bytes of one page of these lines on an Epson 9-pin printer with no
// model set: every mode off, nothing on, each line ended by CR LF, then the
// form feed.
inline QByteArray PaginaEpson9(const QStringList& linhas) {
    QByteArray esperado = QByteArray::fromHex("12" "1B50" "1B50" "1B46" "1B5700" "1B32");
    for (const QString& l : linhas) esperado += TPrintFast::ConvertAccents(l) + "\r\n";
    esperado += '\x0C';
    return esperado;
}

// The printed bytes equal the expected ones, where the expected ones write
// the header's emission time as "dd/mm/aaaa hh:mm:ss" and the printed ones
// carry a real date and time there.
inline void ComparaImpressoComHora(QByteArray impresso, const QByteArray& esperado) {
    const qsizetype inicio = esperado.indexOf("dd/mm/aaaa");
    ASSERT_GE(inicio, 0);
    ASSERT_GT(impresso.size(), inicio + 19);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromLatin1(impresso.mid(inicio, 19)))
                    .hasMatch());
    impresso.replace(inicio, 19, "dd/mm/aaaa hh:mm:ss");
    EXPECT_EQ(impresso, esperado);
}
