#pragma once
// Builds one record of the SINTEGRA file, field by field, in the forms the
// file uses, and reports to the divergence list every value it could not
// write as it was (naming the register, the field and the document):
//
//   Texto            first width characters, trimmed, blanks on the right;
//                    a longer value is cut and listed; a line break, tab or
//                    other control character becomes a blank and is listed;
//                    a character the file's code page (Windows-1252) has no
//                    byte for becomes "?" and is listed
//   AlinhadoDireita  rightmost width characters, blanks on the left
//   UF               a state: text of 2; a value that is not one of the 27
//                    states' codes or "EX" (abroad) is listed (a blank is
//                    written as such: no state given)
//   Numerico         digits only, zeros on the left; any other character is
//                    dropped and listed; more digits than fit keep the
//                    rightmost and are listed
//   Numero           an integer, zeros on the left (negative or too long: listed)
//   Centavos         an amount in whole cents, halves away from zero
//   Milesimos        a quantity in thousandths
//   Inteiro          a value rounded to whole units
//   Data             "yyyymmdd" (no date: zeros, listed)
//   Brancos, Constante
//
// An amount that is negative or does not fit is written as the common
// formatter gives it and listed. The record type ("10", "60M", "88SME") is
// written first by the constructor; every record has the length it is
// built for (126, or the longer lengths of some 88 records), checked when
// it is written.
//
// The record is built straight in the file's bytes (Windows-1252): a value
// that fits is written without any intermediate text, and the texts of the
// divergence list (the document's name among them, when given as a
// function) are made only when a value does not fit.
//
//   TLinhaSintegra l(QStringLiteral("50"), &divergencias, QStringLiteral("NF 123 série 1"));
//   l.Numerico(QStringLiteral("CNPJ"), r.CGC, 14).Data(QStringLiteral("Data de emissão"), r.DataEmissao) ...

#include "sintegra/core/codigo.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>

class TDivergenciasSintegra;

class TLinhaSintegra {
public:
    static constexpr int TamanhoPadrao = 126;

    // registro: the record type, written in the first columns; divergencias:
    // where the values that did not fit go (none: not listed); documento:
    // what names the row in those messages.
    TLinhaSintegra(const QString& registro, TDivergenciasSintegra* divergencias, const QString& documento = QString(),
                   int tamanho = TamanhoPadrao);
    // The same, with the document's name made only when a message needs it.
    TLinhaSintegra(const QString& registro, TDivergenciasSintegra* divergencias, std::function<QString()> documento,
                   int tamanho = TamanhoPadrao);

    TLinhaSintegra& Texto(const QString& campo, const QString& valor, int largura);
    // A code as its text, from the Windows-1252 bytes kept with it.
    TLinhaSintegra& Texto(const QString& campo, TCodigo valor, int largura);
    TLinhaSintegra& AlinhadoDireita(const QString& campo, const QString& valor, int largura);
    TLinhaSintegra& UF(const QString& campo, const QString& valor);
    TLinhaSintegra& Numerico(const QString& campo, const QString& valor, int largura);
    TLinhaSintegra& Numerico(const QString& campo, TCodigo valor, int largura);
    TLinhaSintegra& Numero(const QString& campo, qint64 valor, int largura);
    TLinhaSintegra& Centavos(const QString& campo, double valor, int largura);
    TLinhaSintegra& Milesimos(const QString& campo, double valor, int largura);
    TLinhaSintegra& Inteiro(const QString& campo, double valor, int largura);
    TLinhaSintegra& Data(const QString& campo, const QDate& data);
    TLinhaSintegra& Brancos(int largura);
    TLinhaSintegra& Constante(const QString& texto);

    const QString& Registro() const { return m_registro; }
    const QString& Documento() const;
    int Tamanho() const { return m_tamanho; }
    // The record so far (a character that only Constante could have put
    // there with no Windows-1252 form shows as "?").
    QString Conteudo() const;
    // Its length in characters (UTF-16 units, as a QString counts them).
    int Comprimento() const { return static_cast<int>(m_usados); }
    // The column the next field starts at (from 1).
    int Posicao() const { return Comprimento() + 1; }

    // The record in Windows-1252, one byte per character.
    const char* Bytes() const { return m_bytes.constData(); }
    // The first character of the record with no Windows-1252 form (given by
    // Constante): its position from 0 and the character (a pair of
    // surrogates whole); position -1 when there is none.
    qsizetype PosicaoInvalida() const { return m_posicaoInvalida; }
    const QString& CaractereInvalido() const { return m_caractereInvalido; }

private:
    TLinhaSintegra& valor(const QString& campo, double valor, int largura, int decimais);
    // The value as the file can hold it: control characters as blanks,
    // characters with no Windows-1252 byte as "?"; both listed.
    QString paraArquivo(const QString& campo, const QString& valor);
    void diverge(const QString& texto);
    // Appends a text as its Windows-1252 bytes; a character with no such
    // form becomes one "?" per UTF-16 unit and is remembered for Grava.
    void acrescenta(const QString& texto);
    void acrescentaRepetido(char c, qsizetype n);
    // Appends characters that have one Windows-1252 byte each.
    void acrescentaSimples(const QChar* d, qsizetype n);
    void acrescentaBytes(const char* b, qsizetype n);
    // The integer (of that many digits; none for 0) zero-filled to largura.
    void escreveInteiro(unsigned long long valor, int algarismos, int largura);
    // Room for n more bytes at the end of the record: where they go.
    char* abre(qsizetype n) {
        const qsizetype de = m_usados;
        if (de + n > m_bytes.size()) m_bytes.resize(std::max(de + n, 2 * m_bytes.size()));
        m_usados = de + n;
        return m_bytes.data() + de;
    }

    QString m_registro;
    TDivergenciasSintegra* m_divergencias;
    mutable QString m_documento;
    mutable std::function<QString()> m_fazDocumento;
    int m_tamanho;
    QVarLengthArray<char, 256> m_bytes;  // the record in its first m_usados bytes, room after them
    qsizetype m_usados = 0;
    qsizetype m_posicaoInvalida = -1;
    QString m_caractereInvalido;
};
