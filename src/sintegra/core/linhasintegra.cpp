#include "sintegra/core/linhasintegra.h"

#include "base/funcoes.h"
#include "sintegra/core/divergencias.h"

#include <QLocale>
#include <cmath>

namespace {

bool ehControle(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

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

QString TLinhaSintegra::semControles(const QString& campo, const QString& valor) {
    bool achou = false;
    QString r = valor;
    for (QChar& c : r)
        if (ehControle(c)) {
            c = QLatin1Char(' ');
            achou = true;
        }
    if (achou)
        diverge(QStringLiteral("o campo %1 tem quebra de linha, tabulação ou outro caractere de controle; "
                               "foi gravado com espaços no lugar deles.")
                    .arg(campo));
    return r;
}

TLinhaSintegra& TLinhaSintegra::Texto(const QString& campo, const QString& valor, int largura) {
    const QString limpo = semControles(campo, valor);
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
    const QString limpo = semControles(campo, valor);
    if (limpo.size() > largura)
        diverge(QStringLiteral("o campo %1 (\"%2\") passa de %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, limpo)
                    .arg(largura));
    m_linha += AlinhaDireita(limpo, largura);
    return *this;
}

TLinhaSintegra& TLinhaSintegra::PreenchidoZeros(const QString& campo, const QString& valor, int largura) {
    const QString limpo = Apara(semControles(campo, valor));
    if (limpo.size() > largura)
        diverge(QStringLiteral("o campo %1 (\"%2\") não cabe em %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, limpo)
                    .arg(largura));
    m_linha += ZeroEsquerda(limpo, largura);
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
                    .arg(campo, semControles(campo, aparado), digitos));
    if (digitos.size() > largura)
        diverge(QStringLiteral("o campo %1 (%2) não cabe em %3 posições; foram gravadas as últimas %3.")
                    .arg(campo, digitos)
                    .arg(largura));
    m_linha += ZeroEsquerda(digitos, largura);
    return *this;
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
