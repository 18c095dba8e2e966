/*
 * Fills models from result rows and reads their columns back as plain types. LeLinha walks the
 * model's property names, finds each one's column through the rules, normalises the value with
 * ValorDaColuna and stores it with definePropriedade. The typed getters then read it through
 * propriedade.
 */
#include "data/modelotabela.h"

#include "base/datas.h"
#include "base/erro.h"

QString TModeloTabela::texto(const QString& coluna) const { return propriedade(coluna).toString(); }
int TModeloTabela::inteiro(const QString& coluna) const { return propriedade(coluna).toInt(); }
double TModeloTabela::numero(const QString& coluna) const { return propriedade(coluna).toDouble(); }
bool TModeloTabela::logico(const QString& coluna) const { return propriedade(coluna).toBool(); }

QDateTime TModeloTabela::data(const QString& coluna) const {
    const QVariant v = propriedade(coluna);
    return v.isNull() ? QDateTime() : v.toDateTime();
}

QVariant ValorDaColuna(const QVariant& valor, QMetaType::Type tipo) {
    if (!valor.isValid() || valor.isNull()) return QVariant(QMetaType(tipo));
    switch (tipo) {
    case QMetaType::Bool:
        // Text gets no special treatment here: "S" reads as 0 and so gives false, although
        // converteValor would take it as true.
        return valor.toInt() == 1;
    case QMetaType::Int:
    case QMetaType::LongLong: {
        bool ok = false;
        qlonglong n = valor.toLongLong(&ok);
        // Text with a fraction is cut: "12.7" gives 12.
        if (!ok) {
            const double d = valor.toDouble(&ok);
            n = ok ? static_cast<qlonglong>(d) : 0;
        }
        return tipo == QMetaType::Int ? QVariant(static_cast<int>(n)) : QVariant(n);
    }
    case QMetaType::Double:
        return valor.toDouble();
    case QMetaType::QString:
        if (valor.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(valor.toByteArray());
        return valor.toString();
    case QMetaType::QDateTime: {
        QDateTime d = valor.metaType().id() == QMetaType::QDate ? valor.toDate().startOfDay() : valor.toDateTime();
        // Day 0 stands for "no date" in the tables, so it becomes a null date here.
        if (EhDataZero(d)) return QVariant(QMetaType(QMetaType::QDateTime));
        return d;
    }
    default:
        return valor;
    }
}

void LeLinha(TModelo& modelo, const QSqlRecord& linha, const std::vector<TRegraColuna>& regras) {
    for (const QString& nome : modelo.nomesPropriedades()) {
        const TRegraColuna* regra = nullptr;
        // The loop does not stop at a match, so the last rule for a property wins.
        for (const TRegraColuna& r : regras)
            if (nome.compare(QLatin1String(r.propriedade), Qt::CaseInsensitive) == 0) regra = &r;
        if (regra && !regra->lida) continue;
        const QString coluna = regra && regra->coluna ? QString::fromLatin1(regra->coluna) : nome;
        const int indice = linha.indexOf(coluna);
        if (indice < 0) {
            // A rule that gives only a name, such as {"Legenda"}, already makes the column
            // optional, because opcional starts as true. Without a rule the missing column raises
            // Erro.
            if (regra && regra->opcional) continue;
            throw Erro(QStringLiteral("Campo %1 não encontrado.").arg(coluna.toUpper()));
        }
        const QMetaType::Type tipo = modelo.tipoPropriedade(nome);
        modelo.definePropriedade(nome, ValorDaColuna(linha.value(indice), tipo));
    }
}
