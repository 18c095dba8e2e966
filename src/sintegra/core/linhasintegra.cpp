#include "sintegra/core/linhasintegra.h"

#include "base/funcoes.h"
#include "platform/win1252.h"
#include "sintegra/core/divergencias.h"

#include <QLocale>
#include <QSet>
#include <cmath>

namespace {

bool ehControle(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

// A character for the divergence list: the character itself (a pair of
// surrogates is one character) and its code; half of a pair, alone, has
// nothing to show but its code.
QString descreveCaractere(char32_t c) {
    const QString codigo = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    if (QChar::isSurrogate(c)) return codigo;
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&c, 1), codigo);
}

// The value as a divergence message quotes it: control characters as blanks.
QString exibivel(QString valor) {
    for (QChar& c : valor)
        if (ehControle(c)) c = QLatin1Char(' ');
    return valor;
}

// The states' codes, and "EX" for abroad.
bool ehEstado(const QString& uf) {
    static const QSet<QString> estados = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO"), QStringLiteral("EX")};
    return estados.contains(uf);
}

QString valorExibido(double valor, int decimais) {
    if (!std::isfinite(valor)) return QStringLiteral("inválido");
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', decimais);
}

}  // namespace

TLinhaSintegra::TLinhaSintegra(const QString& registro, TDivergenciasSintegra* divergencias, const QString& documento,
                               int tamanho)
    : m_registro(registro), m_divergencias(divergencias), m_documento(documento), m_tamanho(tamanho) {
    m_linha.reserve(tamanho);
    m_linha += registro;
}

void TLinhaSintegra::diverge(const QString& texto) {
    if (!m_divergencias) return;
    QString prefixo = QStringLiteral("Registro ") + m_registro;
    if (!m_documento.isEmpty()) prefixo += QStringLiteral(", ") + m_documento;
    m_divergencias->Adiciona(prefixo + QStringLiteral(": ") + texto);
}

QString TLinhaSintegra::paraArquivo(const QString& campo, const QString& valor) {
    bool controle = false;
    QStringList foraDoArquivo;   // each character once, in the order met
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (ehControle(c)) {
            r += QLatin1Char(' ');
            controle = true;
            continue;
        }
        char32_t caractere = c.unicode();
        const bool par = c.isHighSurrogate() && i + 1 < valor.size() && valor[i + 1].isLowSurrogate();
        if (par) caractere = QChar::surrogateToUcs4(c, valor[i + 1]);
        if (platform::byteWin1252(caractere) < 0) {
            r += QLatin1Char('?');
            const QString descrito = descreveCaractere(caractere);
            if (!foraDoArquivo.contains(descrito)) foraDoArquivo << descrito;
        } else {
            r += c;
        }
        if (par) ++i;
    }
    if (controle)
        diverge(QStringLiteral("o campo %1 tem quebra de linha, tabulação ou outro caractere de controle; "
                               "foi gravado com espaços no lugar deles.")
                    .arg(campo));
    if (!foraDoArquivo.isEmpty())
        diverge(QStringLiteral("o campo %1 tem caractere que o arquivo (Windows-1252) não comporta: %2; "
                               "foi gravado \"?\" no lugar.")
                    .arg(campo, foraDoArquivo.join(QStringLiteral(", "))));
    return r;
}

TLinhaSintegra& TLinhaSintegra::Texto(const QString& campo, const QString& valor, int largura) {
    const QString limpo = paraArquivo(campo, valor);
    const QString campoGravado = BrancoDireita(limpo, largura);
    const QString inteiro = Apara(limpo);
    if (Apara(campoGravado) != inteiro)
        diverge(QStringLiteral("o campo %1 (\"%2\") passa de %3 posições; foi gravado \"%4\".")
                    .arg(campo, inteiro)
                    .arg(largura)
                    .arg(Apara(campoGravado)));
    m_linha += campoGravado;
    return *this;
}

TLinhaSintegra& TLinhaSintegra::AlinhadoDireita(const QString& campo, const QString& valor, int largura) {
    const QString limpo = paraArquivo(campo, valor);
    if (limpo.size() > largura)
        diverge(QStringLiteral("o campo %1 (\"%2\") passa de %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, limpo)
                    .arg(largura));
    m_linha += AlinhaDireita(limpo, largura);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Numerico(const QString& campo, const QString& valor, int largura) {
    const QString aparado = Apara(valor);
    QString digitos;
    digitos.reserve(aparado.size());
    for (QChar c : aparado)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    if (digitos.size() != aparado.size())
        diverge(QStringLiteral("o campo %1 (\"%2\") deveria ter só algarismos; foram gravados os algarismos \"%3\".")
                    .arg(campo, exibivel(aparado), digitos));
    if (digitos.size() > largura)
        diverge(QStringLiteral("o campo %1 (%2) não cabe em %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, digitos)
                    .arg(largura));
    m_linha += ZeroEsquerda(digitos, largura);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::UF(const QString& campo, const QString& valor) {
    const QString uf = Apara(valor);
    if (!uf.isEmpty() && !ehEstado(uf))
        diverge(QStringLiteral("o campo %1 (\"%2\") não é a sigla de um estado nem \"EX\".").arg(campo, exibivel(uf)));
    return Texto(campo, valor, 2);
}

TLinhaSintegra& TLinhaSintegra::Numero(const QString& campo, qint64 valor, int largura) {
    if (valor < 0) {
        diverge(QStringLiteral("o campo %1 tem valor negativo (%2), que o registro não comporta.").arg(campo).arg(valor));
        m_linha += ZeroEsquerda(QString::number(valor), largura);
        return *this;
    }
    return Numerico(campo, QString::number(valor), largura);
}

TLinhaSintegra& TLinhaSintegra::valor(const QString& campo, double valor, int largura, int decimais) {
    if (!std::isfinite(valor)) {
        diverge(QStringLiteral("o campo %1 não tem um valor numérico válido; foram gravados zeros.").arg(campo));
        m_linha += QString(largura, QLatin1Char('0'));
        return *this;
    }
    const double escalado = valor * std::pow(10.0, decimais);
    bool cabe = true;
    const QString texto = FormataValorVerificado(largura, 0, escalado, &cabe);
    if (!cabe) {
        if (escalado < 0 && CabeNoCampo(largura, 0, escalado, true))
            diverge(QStringLiteral("o campo %1 tem valor negativo (%2), que o registro não comporta.")
                        .arg(campo, valorExibido(valor, decimais)));
        else
            diverge(QStringLiteral("o campo %1 (%2) não cabe em %3 posições; foram gravadas as últimas %3.")
                        .arg(campo, valorExibido(valor, decimais))
                        .arg(largura));
    }
    m_linha += texto;
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Centavos(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 2);
}

TLinhaSintegra& TLinhaSintegra::Milesimos(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 3);
}

TLinhaSintegra& TLinhaSintegra::Inteiro(const QString& campo, double v, int largura) {
    return valor(campo, v, largura, 0);
}

TLinhaSintegra& TLinhaSintegra::Data(const QString& campo, const QDate& data) {
    if (!data.isValid()) {
        diverge(QStringLiteral("o campo %1 não tem uma data válida; foram gravados zeros.").arg(campo));
        m_linha += QStringLiteral("00000000");
        return *this;
    }
    m_linha += data.toString(QStringLiteral("yyyyMMdd"));
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Brancos(int largura) {
    m_linha += QString(qMax(largura, 0), QLatin1Char(' '));
    return *this;
}

TLinhaSintegra& TLinhaSintegra::Constante(const QString& texto) {
    m_linha += texto;
    return *this;
}
