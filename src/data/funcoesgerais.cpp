/*
 * Offers stateless helpers as class functions, several of them plain calls into the base and
 * platform layers. The longer ones do their work here: series numbers are converted between digit
 * and letter forms, properties are reached by name, and masks and accents are handled character by
 * character. No result is kept between calls; only constant tables are static, and the internet
 * host and provider lists are asked of configuracao on each call. Failures follow two styles:
 * resource extraction, the server date and, on request, the internet test raise Erro, while the
 * property setter leaves the object as it was.
 */
#include "data/funcoesgerais.h"

#include "base/configuracao.h"
#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/modelo.h"
#include "data/querybdedbexpress.h"
#include "platform/copiapastas.h"
#include "platform/pastaprograma.h"
#include "platform/rede.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QSaveFile>

// ---- Formatters --------------------------------------------------------------

QString TFuncoesGerais::ZeroEsquerda(const QString& texto, int tamanho) { return ::ZeroEsquerda(texto, tamanho); }
// The leading :: reaches the free function; without it the name would resolve to this member,
// which would call itself without end.
QString TFuncoesGerais::AlinhaDireita(const QString& texto, int tamanho) { return ::AlinhaDireita(texto, tamanho); }
QString TFuncoesGerais::Brancos(int n) { return ::Brancos(n); }
// Both values are evaluated before the call, so neither may depend on the condition to be valid.
QVariant TFuncoesGerais::IIf(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso) {
    return ::IIf(condicao, seVerdadeiro, seFalso);
}

// ---- Internet ----------------------------------------------------------------

QString TFuncoesGerais::mensagemSemInternet(int brancos) {
    return QStringLiteral("Não foi encontrada conexão com a internet!") + QString(brancos, QLatin1Char(' ')) +
           QStringLiteral("\rVerifique as configurações de seus adaptadores de rede \rou seu provedor de acesso à internet.");
}

bool TFuncoesGerais::VerificaConexaoInternet(bool levantaErro, int msLimite) {
    const QString alvo = configuracao::valor("HostInternet", QStringLiteral("8.8.8.8:443")).trimmed();
    const qsizetype p = alvo.lastIndexOf(QLatin1Char(':'));
    const QString host = p > 0 ? alvo.left(p) : alvo;
    const quint16 porta = p > 0 ? alvo.mid(p + 1).toUShort() : 443;
    if (platform::alcancavel(host, porta, msLimite)) return true;
    if (levantaErro) throw Erro(mensagemSemInternet(13));
    return false;
}

// ---- Resources -----------------------------------------------------------------

void TFuncoesGerais::ExtraiRecurso(const QString& nomeRecurso, const QString& nomeArquivo, int tipo, const QString& pasta) {
    static const char* const tipos[] = {"TEXT", "EXEFILE", "DLLFILE", "RCDATA"};
    const QString destino =
        QDir(pasta.isEmpty() ? platform::pastaGravacao(platform::Gravacao::Dados) : pasta).filePath(nomeArquivo);
    // An existing file wins and is never overwritten. As this test comes first, a wrong tipo or a
    // missing resource goes unnoticed while the file is there.
    if (QFileInfo::exists(destino)) return;
    // Keeps the index inside the four entries of tipos.
    if (tipo < 0 || tipo > 3) return;
    QFile recurso(QStringLiteral(":/%1/%2").arg(QLatin1String(tipos[tipo]), nomeRecurso));
    if (!recurso.open(QIODevice::ReadOnly)) throw Erro(QStringLiteral("Recurso %1 não encontrado.").arg(nomeRecurso));
    const QByteArray dados = recurso.readAll();
    // QSaveFile puts the content in place only at commit, so a failed write leaves no partial file
    // that the existence test would accept on the next call.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(destino));
}

// ---- Properties by name ----------------------------------------------------------

namespace {

// Inherited properties are searched too, base classes first, and the first name that matches in
// any case gives the index; -1 means none.
int indicePropriedade(const QObject* objeto, const QString& nome) {
    const QMetaObject* mo = objeto->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (nome.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

void TFuncoesGerais::SetValorPropriedade(QObject* objeto, const QString& nomePropriedade, const QVariant& valor) {
    if (!objeto) return;
    try {
        // A TModelo resolves the name itself, so it must be tested before the Qt meta-object
        // search, which serves the other objects.
        if (auto* modelo = qobject_cast<TModelo*>(objeto)) {
            modelo->definePropriedade(nomePropriedade, valor);
            return;
        }
        const int i = indicePropriedade(objeto, nomePropriedade);
        if (i < 0) return;
        QMetaProperty p = objeto->metaObject()->property(i);
        if (!p.isWritable() || (p.metaType().flags() & QMetaType::PointerToQObject)) return;
        QVariant convertido;
        if (p.isEnumType()) {
            convertido = valor;  // QMetaProperty::write takes numbers and key names
        } else if (!converteValor(valor, static_cast<QMetaType::Type>(p.metaType().id()), &convertido)) {
            return;
        }
        p.write(objeto, convertido);
    } catch (...) {
        // a value that cannot be given to the property leaves it as it was
    }
}

QVariant TFuncoesGerais::GetValorPropriedade(const QObject* objeto, const QString& nomePropriedade) {
    if (!objeto) return {};
    if (auto* modelo = qobject_cast<const TModelo*>(objeto)) {
        // UnknownType is how a model tells that it has no such property, which keeps that case
        // apart from a property holding null.
        if (modelo->tipoPropriedade(nomePropriedade) == QMetaType::UnknownType) return {};
        return modelo->propriedade(nomePropriedade);
    }
    const int i = indicePropriedade(objeto, nomePropriedade);
    if (i < 0) return {};
    const QMetaProperty p = objeto->metaObject()->property(i);
    const QVariant v = p.read(objeto);
    // Flag sets must be tested before enumerations, because isEnumType is also true for them; a
    // combination comes back as its key names joined by "|".
    if (p.isFlagType()) return QString::fromLatin1(p.enumerator().valueToKeys(v.toInt()));
    if (p.isEnumType() || (p.metaType().flags() & QMetaType::IsEnumeration)) return v.toInt();
    return v;
}

// ---- Accents ----------------------------------------------------------------------

QString TFuncoesGerais::RemoveAcentos(const QString& texto) {
    // The rows are Windows-1252 characters.
    static const QString acentuados = platform::deWin1252(QByteArray(
        "\xe0\xe1\xe2\xe3\xe4\xe5\xe8\xe9\xea\xeb\xec\xed\xee\xef\xf2\xf3\xf4\xf5\xf6\xf9\xfa\xfb\xfc\xe7\xfd\xff\xf1"
        "\xc0\xc1\xc2\xc3\xc4\xc5\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd2\xd3\xd4\xd5\xd6\xd9\xda\xdb\xdc\xc7\xdd\x9f\xd1\x80"));
    static const QString simples = QStringLiteral("aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC");
    static const QString descartados = platform::deWin1252(QByteArray(
        "\x26\x3b\xd8\xf8\xd0\xde\xfe\xf0\xc6\xdf\xe6\xbc\xbd\xa1\xbe\xa3\xa9\xa5\xae\xa7\xaa\xa4\xb2\xa6\xb3\xab"
        "\xb9\xac\xaf\xb5\xba\xb6\xb4\xb7\xa8\xb0\xb1\xb8\xbb\xbf\xd7\xa2\xf7\x5e\x3b\xba\xaa\x60\x7e"));
    QString r;
    const QString t = Apara(texto);
    r.reserve(t.size());
    for (QChar c : t) {
        // The position in acentuados selects the replacement in simples, so both rows must keep
        // the same length and order. Characters in neither row pass unchanged.
        const qsizetype i = acentuados.indexOf(c);
        if (i >= 0) c = simples[i];
        // The text was trimmed before the loop, so dropping a final symbol can leave a space at
        // the end: "Ação &" gives "Acao ".
        if (!descartados.contains(c)) r += c;
    }
    return r;
}

QString TFuncoesGerais::getNomeComputador() { return platform::nomeComputador(); }

// ---- E-mail providers -------------------------------------------------------------

namespace {

QString dominio(const QString& email) {
    const qsizetype arroba = email.indexOf(QLatin1Char('@'));
    return arroba < 0 ? QString() : email.mid(arroba);
}

}  // namespace

bool TFuncoesGerais::EmailDeDominioListado(const QString& email) {
    const QString d = dominio(email);
    // The domain is sought inside the setting's text. An empty one would be found in any text,
    // hence the test before it.
    return !d.isEmpty() &&
           configuracao::valor("DominiosEmailProvedor",
                               QStringLiteral("@hotmail.com.br @outlook.com.br @live.com.br @msn.com.br"))
               .contains(d);
}

// Searches the other way round from the e-mail tests: each configured word is sought in texto, so
// "smtp.live.com" matches through "live".
bool TFuncoesGerais::ServidorDeProvedorListado(const QString& texto) {
    const QStringList palavras =
        configuracao::valor("PalavrasServidorProvedor", QStringLiteral("outlook live")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : palavras)
        if (texto.contains(p)) return true;
    return false;
}

bool TFuncoesGerais::EmailDeDominioEspecial(const QString& email) {
    const QString d = dominio(email);
    return !d.isEmpty() && configuracao::valor("DominioEmailEspecial", QStringLiteral("@yahoo.com.br")).contains(d);
}

// ---- Grid ---------------------------------------------------------------------------

// ---- Fiscal series --------------------------------------------------------------------

namespace {

// Writes valor only on success, so callers keep their starting 0 when the text is no number.
bool comoInteiro(const QString& s, int* valor) {
    bool ok = false;
    const int v = s.toInt(&ok);
    if (ok && valor) *valor = v;
    return ok && !s.isEmpty();
}

}  // namespace

// A letter A to G stands for 91 to 97 in NormalizaSerie, so "A0" is 910 and already above the
// limit; "909" is not, "910" is.
bool TFuncoesGerais::SerieMaiorQue909(const QString& serie) {
    int v = 0;
    if (comoInteiro(serie, &v)) return v > 909;
    for (QChar c : QStringLiteral("ABCDEFG"))
        if (serie.contains(c)) return true;
    return false;
}

// Brings a series to its short or three-digit form. Texts of four or more characters after
// trimming return as given, spaces included. Leading zeros go first, so "001" becomes "1" and then
// "01", and "010" becomes "10". A single letter returns as it is.
QString TFuncoesGerais::NormalizaSerie(const QString& serie, bool paraLetra, bool letraMenos900) {
    if (Apara(serie).size() >= 4) return serie;
    QString s = Apara(serie);
    int v = 0;
    if (comoInteiro(s, &v)) s = QString::number(v);

    if (s.size() == 1) return s[0].isDigit() ? ::ZeroEsquerda(s, 2) : s;

    int valor = 0;
    const bool numerica = comoInteiro(s, &valor);
    // Two-digit numbers end here, so a numeric series that goes on has at least three digits.
    if (numerica && (s.size() == 2 || valor < 80)) return s;

    if (paraLetra) {
        // Replaces 91 to 97 by A to G wherever the pair stands: "911" becomes "A1" and "925"
        // becomes "B5".
        for (int i = 1; i <= 7; ++i)
            s.replace(QString::number(90 + i), QString(QChar(u'A' + i - 1)), Qt::CaseInsensitive);
        return s;
    }
    if (numerica) return ::ZeroEsquerda(s, 3);
    QString t = s;
    // The reverse mapping: "B5" becomes "925". The inserted digits contain no letters, so one
    // replacement cannot disturb the next.
    for (int i = 0; i < 7; ++i) t.replace(QChar(u'A' + i), QString::number(91 + i), Qt::CaseInsensitive);
    int n = 0;
    if (!comoInteiro(Apara(t), &n)) n = 0;  // a text that is still no number counts as 0
    // From 910 up the 900 is taken off, so "B5" ends as "25"; without letraMenos900 it stays
    // "925".
    if (letraMenos900 && n >= 910) return ::ZeroEsquerda(QString::number(n - 900), 2);
    return ::ZeroEsquerda(QString::number(n), 3);
}

void TFuncoesGerais::CopiaItensPasta(const QString& origem, const QString& destino, const QString& filtro) {
    platform::copiaItensPasta(origem, destino, filtro);
}

// ---- Windows ---------------------------------------------------------------------------

// ---- Server date ------------------------------------------------------------------------

QString TFuncoesGerais::getDataServidor(const QSqlDatabase& conexao) {
    try {
        TQueryBdeDbExpress q(conexao);
        // RDB$DATABASE is Firebird's one-row system table, used here so that the expression yields
        // a single row.
        q.SQL() << QStringLiteral("SELECT CAST('NOW' AS DATE) DATASERVIDOR FROM RDB$DATABASE");
        q.Open();
        QString r;
        if (!q.IsEmpty()) r = q.FieldByName(QStringLiteral("DATASERVIDOR")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        q.Close();
        return r;
    } catch (const std::exception& e) {
        // The class name becomes the last line of the message, telling the program's own errors
        // from other exceptions.
        const char* classe = dynamic_cast<const Erro*>(&e) ? "Erro" : "std::exception";
        throw Erro(QStringLiteral("Não foi possível buscar a data do servidor de Dados.\r") + mensagemDe(e) +
                   QStringLiteral("\r") + QLatin1String(classe));
    }
}

// ---- Documents ----------------------------------------------------------------------------

QString TFuncoesGerais::FormataCNPJCPF(const QString& documento) {
    // The length alone chooses the mask, so documento must come without punctuation: "12345678901"
    // gives "123.456.789-01".
    const QString mascara = documento.size() < 12 ? QStringLiteral("000.000.000-00") : QStringLiteral("00.000.000/0000-00");
    QString r;
    qsizetype i = 0;
    for (QChar m : mascara) {
        // Each 0 of the mask takes the next character, or a space once they run out, so the result
        // has the mask's full length; characters beyond the mask are dropped.
        if (m == QLatin1Char('0')) r += i < documento.size() ? documento[i++] : QLatin1Char(' ');
        else r += m;
    }
    return r;
}

// ---- Dates ------------------------------------------------------------------------------------

QString TFuncoesGerais::CompletaData(const QString& texto, int anoBase) { return CompletaDataAnoBase(texto, anoBase); }

bool TFuncoesGerais::ValidaHora(const QString& hora, QString& mensagem) { return ::ValidaHora(hora, mensagem); }
