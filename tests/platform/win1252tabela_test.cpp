// The Windows-1252 codec byte by byte against Qt's own converter (ICU's
// "windows-1252"): all 256 bytes decoded, and each character back to its
// byte. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// are our decision: the C1 control of the same code, as Windows does, so
// that any byte string survives a round trip; Qt's converter is not asked
// about them.

#include "platform/win1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

constexpr unsigned char kIndefinidos[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool indefinido(int b) {
    for (unsigned char i : kIndefinidos)
        if (i == b) return true;
    return false;
}

TEST(Win1252Tabela, OsDuzentosECinquentaESeisBytesContraOConversorDoQt) {
    QStringDecoder qtDecodifica("windows-1252");
    QStringEncoder qtCodifica("windows-1252");
    ASSERT_TRUE(qtDecodifica.isValid() && qtCodifica.isValid()) << "Qt sem o conversor windows-1252 (ICU)";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QByteArray byte(1, static_cast<char>(b));
        const QString nosso = platform::deWin1252(byte);
        ASSERT_EQ(nosso.size(), 1);
        EXPECT_EQ(platform::caractereWin1252(static_cast<unsigned char>(b)), nosso.at(0));
        EXPECT_EQ(platform::paraWin1252(nosso), byte);  // round trip, every byte
        EXPECT_EQ(platform::byteWin1252(nosso.at(0).unicode()), b);
        if (indefinido(b)) {
            EXPECT_EQ(nosso.at(0).unicode(), b);  // the C1 control of the same code
            continue;
        }
        const QString doQt = qtDecodifica.decode(byte);
        EXPECT_EQ(nosso, doQt);
        EXPECT_EQ(QByteArray(qtCodifica.encode(nosso)), byte);
    }
    EXPECT_FALSE(qtDecodifica.hasError());
    EXPECT_FALSE(qtCodifica.hasError());
}

TEST(Win1252Tabela, CaracteresSemByteRecusados) {
    // The whole table maps 256 characters; a character outside it has no byte.
    for (char32_t c : {char32_t(0x0100), char32_t(0x2023), char32_t(0x20AD), char32_t(0x1F600)}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(platform::byteWin1252(c), -1);
        EXPECT_FALSE(platform::cabeEmWin1252(QString::fromUcs4(&c, 1)));
    }
    EXPECT_EQ(platform::byteWin1252(0x20AC), 0x80);  // the euro sign
    EXPECT_EQ(platform::byteWin1252(0x2022), 0x95);  // the bullet
}

}  // namespace
