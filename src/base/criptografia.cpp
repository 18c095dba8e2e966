#include "base/criptografia.h"

#include "base/configuracao.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "platform/win1252.h"

namespace {

// Defaults of the cipher settings. Texts stored by this program can be read
// back only with the values they were written with: a deployment that shares
// texts with other modules sets the same values in every one of them.
constexpr const char* kChaveCifraPadrao = "Pv3Kq8";
constexpr const char* kChaveServicoPadrao = "Sx7mT2wQ9rLb";
constexpr int kModuloDeslocamentoPadrao = 21;
constexpr int kMultiplicadorEstadoPadrao = 40503;
constexpr int kModuloEstadoPadrao = 65521;

constexpr char kAlfabeto[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int valorDigito(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'Z') return u - u'A' + 10;
    return 0;
}

// Accepted ranges of the numeric settings: past them the state would index
// past the digit alphabet, divide by zero or stop changing.
constexpr int kModuloDeslocamentoMaximo = 21;
constexpr int kMultiplicadorEstadoMaximo = 65535;
constexpr int kModuloEstadoMaximo = 65536;

QString invalida(const char* configuracao, const QString& motivo) {
    return QStringLiteral("A configuração %1 é inválida: %2").arg(QLatin1String(configuracao), motivo);
}

QString faixa(int maximo) { return QStringLiteral("deve ser um número inteiro entre 1 e %1.").arg(maximo); }

ParametrosCifra parametros(const char* nomeChave, const char* chavePadrao) {
    ParametrosCifra p;
    QByteArray chave;
    if (!platform::tentaWin1252(configuracao::valor(nomeChave, QString::fromLatin1(chavePadrao)), &chave))
        throw Erro(invalida(nomeChave, QStringLiteral("tem um caractere sem forma em Windows-1252.")));
    if (chave.isEmpty()) throw Erro(invalida(nomeChave, QStringLiteral("está vazia.")));
    p.chave = chave;
    p.moduloDeslocamento = configuracao::valorInteiro(configuracao::ModuloDeslocamento, kModuloDeslocamentoPadrao, 1,
                                                      kModuloDeslocamentoMaximo);
    p.multiplicadorEstado = configuracao::valorInteiro(configuracao::MultiplicadorEstado, kMultiplicadorEstadoPadrao,
                                                       1, kMultiplicadorEstadoMaximo);
    p.moduloEstado = configuracao::valorInteiro(configuracao::ModuloEstado, kModuloEstadoPadrao, 1, kModuloEstadoMaximo);
    return p;
}

// Checks settings given directly (CifraCom, DecifraCom) before use.
void confere(const ParametrosCifra& p) {
    if (p.chave.isEmpty()) throw Erro(QStringLiteral("A chave da cifra está vazia."));
    if (p.moduloDeslocamento < 1 || p.moduloDeslocamento > kModuloDeslocamentoMaximo)
        throw Erro(invalida(configuracao::ModuloDeslocamento, faixa(kModuloDeslocamentoMaximo)));
    if (p.multiplicadorEstado < 1 || p.multiplicadorEstado > kMultiplicadorEstadoMaximo)
        throw Erro(invalida(configuracao::MultiplicadorEstado, faixa(kMultiplicadorEstadoMaximo)));
    if (p.moduloEstado < 1 || p.moduloEstado > kModuloEstadoMaximo)
        throw Erro(invalida(configuracao::ModuloEstado, faixa(kModuloEstadoMaximo)));
}

// State step after the n-th byte (n counted from 1).
quint16 passo(const ParametrosCifra& p, quint16 estado, qsizetype n) {
    const quint32 k = static_cast<unsigned char>(p.chave[n % p.chave.size()]);
    return static_cast<quint16>(((k + estado) * static_cast<quint32>(p.multiplicadorEstado))
                                % static_cast<quint32>(p.moduloEstado));
}

QByteArray bytesDoTexto(const QString& texto) {
    QByteArray bytes;
    qsizetype posicao = 0;
    if (!platform::tentaWin1252(texto, &bytes, &posicao))
        throw Erro(QStringLiteral("O texto a cifrar tem, na posição %1, um caractere que não existe em Windows-1252.")
                       .arg(posicao + 1));
    return bytes;
}

// StrToInt as the three-digit code was always read: leading blanks, an
// optional sign and decimal digits.
int inteiro(const QString& texto) {
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == QLatin1Char(' ')) ++i;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == QLatin1Char('+') || texto[i] == QLatin1Char('-')))
        negativo = texto[i++] == QLatin1Char('-');
    if (i == texto.size()) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    int valor = 0;
    for (; i < texto.size(); ++i) {
        const char16_t u = texto[i].unicode();
        if (u < u'0' || u > u'9') throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
        valor = valor * 10 + (u - u'0');
    }
    return negativo ? -valor : valor;
}

}  // namespace

ParametrosCifra ParametrosCifraPrincipal() { return parametros(configuracao::ChaveCifra, kChaveCifraPadrao); }
ParametrosCifra ParametrosCifraServico() { return parametros(configuracao::ChaveServico, kChaveServicoPadrao); }

QString CifraCom(const ParametrosCifra& p, const QString& texto, int tamanho) {
    confere(p);
    QByteArray bytes = bytesDoTexto(texto);
    if (bytes.size() < tamanho) bytes.append(QByteArray(tamanho - bytes.size(), '\0'));
    QString r;
    r.reserve(bytes.size() * 2);
    quint16 estado = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint32 c = static_cast<unsigned char>(bytes[i]);
        const quint32 b = (estado >> 8) % static_cast<quint32>(p.moduloDeslocamento);
        const quint32 x = (c ^ estado) & 255;
        r += QLatin1Char(kAlfabeto[b + (x & 15)]);
        r += QLatin1Char(kAlfabeto[b + (x >> 4)]);
        estado ^= c;
        estado = passo(p, estado, i + 1);
    }
    return r;
}

QString DecifraCom(const ParametrosCifra& p, const QString& texto) {
    confere(p);
    QByteArray bytes;
    quint16 estado = 0;
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); i += 2) {
        quint8 byte = 0;
        if (i + 1 < texto.size()) {
            const int b = (estado >> 8) % p.moduloDeslocamento;
            const int valor = (valorDigito(texto[i]) - b) + 16 * (valorDigito(texto[i + 1]) - b);
            byte = static_cast<quint8>((valor ^ estado) & 255);
        }
        bytes.append(static_cast<char>(byte));
        estado ^= byte;
        estado = passo(p, estado, ++n);
    }
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return platform::deWin1252(bytes);
}

QString Cifra(const QString& texto, int tamanho) { return CifraCom(ParametrosCifraPrincipal(), texto, tamanho); }
QString Decifra(const QString& texto) { return DecifraCom(ParametrosCifraPrincipal(), texto); }
QString DecifraServico(const QString& texto) { return DecifraCom(ParametrosCifraServico(), texto); }

QString CodificaSenha(const QString& texto, quint16 tamanho) {
    QByteArray bytes = bytesDoTexto(texto);
    if (tamanho < 10 && bytes.size() <= 10) bytes.append(QByteArray(11 - bytes.size(), ' '));
    QString r;
    r.reserve(tamanho * 3);
    for (int p = tamanho; p >= 1; --p) {
        const int codigo = p <= bytes.size() ? static_cast<unsigned char>(bytes[p - 1]) : 0;
        r += ZeroEsquerda(QString::number(codigo), 3);
    }
    return r;
}

QString DecodificaSenha(const QString& codigo, quint16 tamanho) {
    QByteArray bytes;
    bytes.reserve(tamanho);
    for (int i = 0; i < tamanho; ++i) {
        const qsizetype inicio = (tamanho - i) * 3 - 3;   // 0-based start of the group
        bytes.append(static_cast<char>(inteiro(codigo.mid(inicio, 3)) & 0xFF));
    }
    return platform::deWin1252(bytes);
}

QString TCriptografia::Decifra(const QString& texto) const { return ::Decifra(texto); }

QString TCriptografia::DecodificaSenha(const QString& codigo, quint16 tamanho) const {
    return ::DecodificaSenha(codigo, tamanho);
}
