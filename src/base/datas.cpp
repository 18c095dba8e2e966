/*
 * Completes, checks and rewrites dates held as text, cutting them by fixed positions: day at 1,
 * month at 4, year at 7. Completion works on the text alone and does not ask whether the day
 * exists, so "31/02/24" can come out as "31/02/2024"; ConverteData makes the calendar check, and
 * the time check relies on it for texts with a date. Completion takes its pivot as an argument
 * while ConverteData reads AnoBaseGlobal, so both choose the same century only when the pivots
 * match.
 */
#include "base/datas.h"

#include "base/funcoes.h"
#include "base/globais.h"

#include <QStringList>
#include <QTime>

namespace {

// Characters pos..pos+n-1 counted from 1; shorter (or empty) past the end.
QString copia(const QString& s, int pos, int n) { return s.mid(pos - 1, n); }

int paraInteiro(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

}  // namespace

QDateTime DataZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool EhDataZero(const QDateTime& data) { return !data.isValid() || data == DataZero(); }

QString FormataDataHoraSQL(const QDateTime& data) {
    return (data.isValid() ? data : DataZero()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QDateTime SegundosInteiros(const QDateTime& data) {
    if (!data.isValid()) return data;
    QDateTime r = data;
    r.setTime(QTime(data.time().hour(), data.time().minute(), data.time().second()));
    return r;
}

QString CompletaDataEm(const QString& texto, int anoBase, const QDate& hoje, bool levantaErro, bool* periodoInvalido) {
    QString s = texto;
    // Trimming first makes the trailing blanks of "05/03/    " count as no year.
    const QString anoDigitado = copia(s.trimmed(), 7, 4);

    // 1. No year typed: complete with today's month and year.
    if (anoDigitado.isEmpty()) {
        // A blank day means nothing to complete, so an empty date box comes back as it was.
        if (copia(s, 1, 2).trimmed().isEmpty()) return s;
        const QString ano = QString::number(hoje.year()).rightJustified(4, QLatin1Char('0'));
        if (!copia(s, 4, 2).trimmed().isEmpty()) {
            s = ZeroEsquerda(copia(s, 1, 2), 2) + QLatin1Char('/') + ZeroEsquerda(copia(s, 4, 2), 2) + QLatin1Char('/') + ano;
        } else {
            // In "5/" the slash comes second, so the day is one character; the blank in "5 " is
            // trimmed by ZeroEsquerda.
            const QString dia = copia(s, 2, 1) == QLatin1String("/") ? copia(s, 1, 1) : copia(s, 1, 2);
            s = ZeroEsquerda(dia, 2) + QLatin1Char('/') + QString::number(hoje.month()).rightJustified(2, QLatin1Char('0')) +
                QLatin1Char('/') + ano;
        }
        if (copia(s, 6, 1) != QLatin1String("/")) s = copia(s, 1, 5) + QLatin1Char('/') + copia(s, 6, 4);
    }

    // 2. A three-digit year gets the first digit of this year's.
    if (anoDigitado.size() == 3)
        s = copia(s, 1, 6) + QString::number(hoje.year()).left(1) + copia(s, 7, 3);

    // 3. The value compared with the pivot, taken before the blanks go.
    int v = 0;
    if (!copia(s, 7, 2).trimmed().isEmpty()) v = paraInteiro(copia(s, 7, 2));
    // In "05/03/  24" the first pair is blank, so v comes from the second pair, 24.
    if (v == 0 && !copia(s, 9, 2).trimmed().isEmpty()) v = paraInteiro(copia(s, 9, 2));

    // 4. No blanks in the year.
    QString semBrancos = s;
    semBrancos.remove(QLatin1Char(' '));
    s = copia(s, 1, 6) + copia(semBrancos, 7, 4);

    // 5. A year of three or four digits stays as it is.
    const QString aparado = s.trimmed();
    // A ninth character without a tenth means three year digits: "05/03/2 24" has become
    // "05/03/224" by now.
    const QString fim = copia(aparado, 9, 2);
    if (!fim.isEmpty()) {
        if (fim.size() == 1) {
            const QString mensagem = QStringLiteral("Período inválido.\r") + s;
            if (levantaErro) throw Erro(mensagem);
            // The flag is set here but never cleared, so the caller must start it at false.
            if (periodoInvalido) *periodoInvalido = true;
        }
        return s;
    }

    // 6. Two digits: the century by the pivot.
    if (copia(aparado, 7, 2).isEmpty()) return s;
    // With pivot 50, "05/03/24" gives 2024, "05/03/75" gives 1975 and "05/03/5" gives 2005.
    return copia(s, 1, 6) + (v < anoBase ? QStringLiteral("20") : QStringLiteral("19")) + ZeroEsquerda(copia(s, 7, 2), 2);
}

QString CompletaDataAnoBase(const QString& texto, int anoBase) {
    QString s = texto;
    // One character replaces one, so the positions still hold.
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    return CompletaDataEm(s, anoBase, QDate::currentDate(), true);
}

bool ConverteData(const QString& texto, QDate* data) {
    const QStringList partes = texto.trimmed().split(QLatin1Char('/'));
    if (partes.size() != 3) return false;
    int numeros[3];
    const int maximo[3] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) {
        const QString& p = partes[i];
        // The length limit also keeps toInt below from overflowing.
        if (p.isEmpty() || p.size() > maximo[i]) return false;
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > '9') return false;
        numeros[i] = p.toInt();
    }
    int ano = numeros[2];
    // The length typed decides, not the value: "24" gets a century, "024" stays year 24.
    if (partes[2].size() <= 2) ano += ano < AnoBaseGlobal.get() ? 2000 : 1900;
    const QDate d(ano, numeros[1], numeros[0]);
    // Rejects days such as 31/02; *data is written only on success.
    if (!d.isValid()) return false;
    if (data) *data = d;
    return true;
}

bool DataValida(const QString& texto) { return ConverteData(texto, nullptr); }

QString DataSQL(const QString& texto) {
    if (texto.isEmpty()) return texto;
    // Needs two-digit day and month; from the eleventh character on, the text is kept as typed.
    return copia(texto, 4, 2) + QLatin1Char('/') + copia(texto, 1, 2) + QLatin1Char('/') + copia(texto, 7, 4) + texto.mid(10);
}

bool ValidaHora(const QString& hora, QString& mensagem) {
    // mensagem stays untouched here and on success, so the caller should clear it beforehand.
    if (copia(hora, 1, 2).trimmed().size() < 2 || copia(hora, 4, 2).trimmed().size() < 2) return false;
    const QString t = hora.trimmed();
    for (const char* formato : {"H:m", "H:m:s"})
        if (QTime::fromString(t, QLatin1String(formato)).isValid()) return true;
    QDate data;
    const qsizetype espaco = t.indexOf(QLatin1Char(' '));
    // A date followed by a time passes too, as does a date alone in the branch below.
    if (espaco > 0 && ConverteData(t.left(espaco), &data)) {
        const QString resto = t.mid(espaco + 1).trimmed();
        for (const char* formato : {"H:m", "H:m:s"})
            if (QTime::fromString(resto, QLatin1String(formato)).isValid()) return true;
    } else if (ConverteData(t, &data)) {
        return true;
    }
    mensagem = QStringLiteral("Hora inválida");
    return false;
}
