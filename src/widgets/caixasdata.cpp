#include "widgets/caixasdata.h"

#include "base/globais.h"
#include "widgets/messageutil.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QString capitaliza(const QString& nome) { return nome.left(1).toUpper() + nome.mid(1).toLower(); }

bool caixaDesabilitada(const QLineEdit* edit) { return edit && !edit->isEnabled(); }

// The warning box of the date checks, with the caption "Alerta".
void alerta(const QString& mensagem) { TMessageUtil::Alerta(mensagem, nullptr, QStringLiteral("Alerta")); }

}  // namespace

QString CompletaData(const QString& texto) {
    bool periodoInvalido = false;
    const QString r = CompletaDataEm(texto, AnoBaseGlobal.get(), QDate::currentDate(), false, &periodoInvalido);
    if (periodoInvalido) alerta(QStringLiteral("Período inválido.\r") + r);
    return r;
}

QString TextoCaixaData(const QLineEdit* edit) {
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
}

void MostraPaginaDe(QWidget* controle) {
    QWidget* pagina = controle ? controle->parentWidget() : nullptr;
    auto* pilha = pagina ? qobject_cast<QStackedWidget*>(pagina->parentWidget()) : nullptr;
    auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
    if (abas && abas->indexOf(pagina) >= 0) abas->setCurrentWidget(pagina);
}

bool ValidaData(QLineEdit* edit, const QString& nome, bool permiteVazio) {
    if (caixaDesabilitada(edit)) return true;
    QDate data;
    try {
        edit->setText(CompletaData(TextoCaixaData(edit)));
        if (!ConverteData(TextoCaixaData(edit), &data)) throw ErroConversao(QStringLiteral("data inválida"));
        edit->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    } catch (const ErroConversao&) {
        const QString texto = TextoCaixaData(edit);
        if (!permiteVazio && texto == kDataVazia) {
            alerta(nome + QStringLiteral(" não pode ficar em branco."));
            MostraPaginaDe(edit);
            TMessageUtil::focaControle(edit);
            return false;
        }
        if (texto != kDataVazia) {
            alerta(nome + QStringLiteral(" inválida.  "));
            MostraPaginaDe(edit);
            edit->clear();
            TMessageUtil::focaControle(edit);
            return false;
        }
        return true;
    }
}

namespace {

// Completes the text of a period box; false when it does not make a date.
bool completaCaixa(QLineEdit* edit, int anoBase, QDate* data) {
    try {
        edit->setText(CompletaDataAnoBase(TextoCaixaData(edit), anoBase));
    } catch (const ErroConversao&) {
        return false;
    }
    return ConverteData(TextoCaixaData(edit), data);
}

bool recusaCaixa(QLineEdit* edit, const QString& nome) {
    const bool vazia = TextoCaixaData(edit) == kDataVazia;
    alerta(capitaliza(nome) + (vazia ? QStringLiteral(" não pode ficar em branco.") : QStringLiteral(" inválida.")));
    MostraPaginaDe(edit);
    if (!vazia) edit->clear();
    TMessageUtil::focaControle(edit);
    return false;
}

}  // namespace

bool ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                   const QString& campo, const QString& /*reservado*/, int anoBase, bool verificaOrdem) {
    if (caixaDesabilitada(edInicio) || caixaDesabilitada(edFim)) return true;
    QDate inicio, fim;
    const bool inicioOk = completaCaixa(edInicio, anoBase, &inicio);
    const bool fimOk = completaCaixa(edFim, anoBase, &fim);
    if (!inicioOk) return campo == QLatin1String("Ini") ? recusaCaixa(edInicio, nomeInicio) : true;
    if (!fimOk) return campo == QLatin1String("Fim") ? recusaCaixa(edFim, nomeFim) : true;

    if (campo == QLatin1String("Ini") && verificaOrdem && fim < inicio) {
        alerta(capitaliza(nomeInicio) + (QStringLiteral(" não pode ser maior que ") + nomeFim).toLower() + QLatin1Char('.'));
        MostraPaginaDe(edInicio);
        edInicio->clear();
        TMessageUtil::focaControle(edInicio);
        return false;
    }
    if (campo == QLatin1String("Fim") && fim < inicio) {
        alerta(capitaliza(nomeFim) + (QStringLiteral(" não pode ser menor que ") + nomeInicio).toLower() + QLatin1Char('.'));
        MostraPaginaDe(edFim);
        edFim->clear();
        TMessageUtil::focaControle(edFim);
        return false;
    }
    return true;
}

