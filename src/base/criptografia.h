#pragma once
// Reversible encodings of the credentials that the suite keeps in INI files,
// tables and on the command line it hands over. Every module of the suite
// must write and read exactly the same texts:
//
// - the string cipher: each Windows-1252 byte becomes two base-36 digits under
//   a running 16-bit state stepped with a key. Main key (ChaveCifra) for Cifra,
//   Decifra and TCriptografia::Decifra; service key (ChaveServico) for
//   DecifraServico;
// - the three-digit code: each character as its three-digit decimal code,
//   last character first (CodificaSenha / DecodificaSenha).
//
// The keys and the state constants are settings (common/configuracao.h).

#include <QByteArray>
#include <QString>

// Values of the cipher settings; the same for writing and for reading.
struct ParametrosCifra {
    QByteArray chave;            // Windows-1252 bytes of the key, not empty
    int moduloDeslocamento = 0;  // 1..21
    int multiplicadorEstado = 0; // 1..65535
    int moduloEstado = 0;        // 1..65536
};

// The settings with the main key and with the service key. Raise Erro naming
// the setting ("A configuração ModuloEstado é inválida: ...") when a key is
// empty or has a character without a Windows-1252 form, or when a number is
// not a whole number in its range; no value ever appears in the message.
ParametrosCifra ParametrosCifraPrincipal();
ParametrosCifra ParametrosCifraServico();

// The cipher itself, for any settings. CifraCom pads texto with NUL bytes to
// tamanho (a longer text is not cut); DecifraCom never fails: characters
// outside "0".."9", "A".."Z" count as 0 and the result stops at its first NUL.
// A clear character with no Windows-1252 form raises Erro.
QString CifraCom(const ParametrosCifra& parametros, const QString& texto, int tamanho);
QString DecifraCom(const ParametrosCifra& parametros, const QString& texto);

QString Cifra(const QString& texto, int tamanho);   // main key
QString Decifra(const QString& texto);              // main key
QString DecifraServico(const QString& texto);       // service key

// Three-digit code of the first tamanho characters, last first. A tamanho
// below 10 pads a text of at most 10 characters with blanks to 11. Positions
// beyond the text are written "000". A character with no Windows-1252 form
// raises Erro.
QString CodificaSenha(const QString& texto, quint16 tamanho);

// Reverses CodificaSenha. A group that is not a decimal number raises Erro
// naming that text ("'ab1' não é um valor inteiro válido").
QString DecodificaSenha(const QString& codigo, quint16 tamanho);

// The connection settings' copy of the operations; no data of its own.
class TCriptografia {
public:
    QString Decifra(const QString& texto) const;
    QString DecodificaSenha(const QString& codigo, quint16 tamanho) const;
};
