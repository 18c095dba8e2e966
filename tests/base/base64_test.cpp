#include "base/base64.h"
#include "platform/win1252.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

TEST(Base64, VetoresDoPadrao) {
    const struct {
        const char* texto;
        const char* codificado;
    } casos[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"01$ANA", "MDEkQU5B"},
                 {"\xff\xfe", "//4="}};
    for (const auto& c : casos)
        EXPECT_EQ(CodificaBase64(QByteArray(c.texto)), QString::fromLatin1(c.codificado)) << c.texto;
}

TEST(Base64, TextoPelosBytesWindows1252) {
    EXPECT_EQ(CodificaBase64(QStringLiteral("ção")), "5+Nv");  // E7 E3 6F
    EXPECT_EQ(CodificaBase64(QStringLiteral("€")), "gA==");    // 80
    EXPECT_THROW(CodificaBase64(QStringLiteral("日")), platform::ErroCodificacao);
}
