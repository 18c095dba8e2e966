#pragma once
// Common text functions: the fixed-width field formatters used by the SINTEGRA
// file and the fixed-column reports, the money rounding rules, and the small
// text helpers around them.
//
// Widths and positions count characters of the Windows-1252 form of the text.
// Every character that Windows-1252 can hold is a single UTF-16 unit, so for
// such text they equal QString lengths; a character with no Windows-1252 form
// is refused where the text leaves the program (platform/win1252.h).

#include <QFlags>
#include <QString>
#include <QVariant>

// ---- Number separators ------------------------------------------------------
// Program-wide decimal and thousand separators used when numbers are written
// or read as text. Default: Brazilian usage (',' decimal, '.' thousands).
QChar SeparadorDecimal();
QChar SeparadorMilhar();
void DefineSeparadores(QChar decimal, QChar milhar);

// ---- Fixed-width fields ------------------------------------------------------

// Numeric field: trims; a longer text keeps its rightmost tamanho characters;
// a shorter one is filled on the left with "0". Letters and signs are not
// checked ('-5', 4 -> '00-5').
QString ZeroEsquerda(const QString& texto, int tamanho);

// Alphanumeric field: first tamanho characters, trimmed, filled on the right
// with blanks.
QString BrancoDireita(const QString& texto, int tamanho);

// Rightmost tamanho characters (no trimming), filled on the left with blanks.
// tamanho <= 0 places no limit: the text comes back unchanged.
QString AlinhaDireita(const QString& texto, int tamanho);

// The value rounded to decimais places (half away from zero, decided on its
// 18-significant-digit decimal expansion), without thousand separators,
// zero-filled on the left and cut to its rightmost tamanho characters.
// A value that does not fit loses its leading digits and a negative value
// keeps its '-' behind the filling zeros: callers that must not write such a
// value use FormataValorVerificado.
QString FormataValor(int tamanho, int decimais, double valor);

// False when FormataValor(tamanho, decimais, valor) would cut digits off, when
// the value is not a finite number, or when it is negative after rounding and
// aceitaNegativo is false.
bool CabeNoCampo(int tamanho, int decimais, double valor, bool aceitaNegativo = false);

// FormataValor, telling through *cabe (when given) whether the value fits
// (CabeNoCampo).
QString FormataValorVerificado(int tamanho, int decimais, double valor, bool* cabe,
                               bool aceitaNegativo = false);

// ---- Number formatting and rounding -----------------------------------------

// Formats the value with a format mask: "0" and "#" are digit placeholders,
// "." marks the decimal separator, a "," asks for thousand separators, text in
// quotes and other characters are copied, ";" separates the sections for
// positive, negative and zero values. Rounding as in FormataValor. The result
// is filled on the left with blanks up to the length of the mask.
// An unsupported mask (scientific notation) raises Erro.
QString FormataNumeroMascara(const QString& mascara, double valor);

// The mask formatting alone, without the filling (used by the functions above).
QString FormataNumero(const QString& mascara, double valor);

// Rounds half away from zero at casas decimal places (negative casas: tens,
// hundreds...) after normalising valor x 10^casas to 15 significant digits, so
// (2.675, 2) gives 2.68 and (0.285, 2) gives 0.29. Raises Erro for a value that
// is not a finite number.
double Arredonda(double valor, int casas);

// Rounds through the mask formatting ("########0." and casas "0") and reads the
// text back: the 18-digit rule of FormataValor applies, so (2.675, 2) gives
// 2.67. Raises Erro for a value that is not a finite number.
double ArredondaPorMascara(double valor, int casas);

// dividendo / divisor; 0 when the divisor is 0 or the quotient is not finite.
double Divide(double dividendo, double divisor);

// Whether parcelas doubles whose exact sum is soma (somaAbsoluta: the sum of
// their absolute values) round to the same cents however they are added up
// in doubles, in any order and each product behind them off by a unit in its
// last place: true when no sum so made can stand on the other side of a
// half cent (rounding half away from zero, on the binary value or on its
// decimal expansion, as the writer and ArredondaPorMascara do).
bool MesmosCentavosEmQualquerOrdem(long double soma, long double somaAbsoluta, qint64 parcelas);

QVariant IIf(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

// ---- Text helpers -------------------------------------------------------------

// Removes the characters of code 32 or less from both ends.
QString Apara(const QString& texto);
// The same, seen in place (no copy).
QStringView VistaAparada(QStringView texto);

// Rightmost n characters; the whole text when n >= its length; empty when n <= 0.
QString Direita(const QString& texto, int n);
QString Brancos(int n);
QString Replica(const QString& texto, int n);

// Appends caractere until the length reaches tamanho, then keeps the first
// tamanho characters (a longer text is cut).
QString CompletaDireita(const QString& texto, int tamanho, QChar caractere);

// Adds preenchimento once for each character that texto lacks to reach
// tamanho, in front (aEsquerda) or behind. A text of tamanho or more comes back
// unchanged.
QString PreencheTexto(const QString& texto, const QString& preenchimento, int tamanho, bool aEsquerda);

QString SomenteNumeros(const QString& texto);
bool EstaVazio(const QString& texto);
// True when procurado occurs in texto (an empty procurado never does).
bool ContemTexto(const QString& procurado, const QString& texto);

// Replaces every occurrence of antigo by novo, last occurrence first, and goes
// on while the result still holds antigo ('aab', 'ab' -> 'b' gives 'b'). When
// novo holds antigo each occurrence of the given text is replaced once.
// With mantemTamanho the text keeps its length: a shorter novo is followed by
// blanks up to the length of antigo, a longer one overwrites the characters
// after the occurrence (and the text is cut back to its length).
QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo,
                       bool mantemTamanho = false);

// Windows-1252 code (0..255) of the first character; 0 for an empty text;
// -1 for a character that Windows-1252 cannot hold.
int CodigoCaractere(const QString& texto);

// Modulus-11 check digit (weights 2..9 from the right). Raises Erro on a
// character that is not a digit.
QString DigitoModulo11(const QString& digitos);

// Checks the two check digits of a CNPJ (tipo "J") or of a CPF (any other
// tipo). The document must be given as plain digits.
bool ValidaCPFCNPJ(const QString& documento, const QString& tipo);

// ---- Font styles ----------------------------------------------------------------

enum class EstiloFonte { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(EstilosFonte, EstiloFonte)
Q_DECLARE_OPERATORS_FOR_FLAGS(EstilosFonte)

// Parses '[fsBold,fsItalic]' into the set of styles; unknown names are ignored.
EstilosFonte TextoParaEstiloFonte(const QString& texto);
