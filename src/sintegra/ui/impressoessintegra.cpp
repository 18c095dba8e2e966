/*
 * Turns the results of a run into two paper or preview reports through TPrintFast. Each one asks
 * for the print choice, lets ConfiguraImpressao prepare the printer object, fills the page header,
 * then sends one text line per record while moving the gauge, and ends with a rule, NewPage and
 * EndDoc. The divergence list stops as soon as printing is declined, not configured or replaced by
 * a reprint. The inventory list goes on in those cases, because its rows are printed from inside
 * the callback of the routine that stores the prices.
 */
#include "sintegra/ui/impressoessintegra.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "platform/win1252.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/ui/telaimp.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/interfacessintegra.h"
#include "widgets/messageutil.h"

#include <QDate>

namespace {

// The dialog and ConfiguraImpressao both get this same key, so keep one constant for the two.
const QString kOpcao = QStringLiteral("SINTEGRA");

// The print dialog for the SINTEGRA printouts; its answer.
QString perguntaImpressao() {
    // The answer comes back through the global EscolhaImpressao, so it is read only after exec()
    // returns. The callers test it for "C" (no printing) and "V" (preview).
    TTelaImp& tela = TelaImp();
    tela.OpcaoMenu = kOpcao;
    tela.exec();
    return EscolhaImpressao.get();
}

// A title inside a column-title line: the line's own separators would cut it.
QString tituloDeColuna(QString texto) {
    // Header lines are written as "text,column;" entries. A title "Loja A, B" becomes "Loja A  B":
    // each separator turns into one blank, so the length stays the same.
    texto.replace(QLatin1Char(','), QLatin1Char(' '));
    texto.replace(QLatin1Char(';'), QLatin1Char(' '));
    return texto;
}

QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// A divergence as the printer can take it: a character it has no byte for
// (the message also gives its code) is printed as "?".
QString imprimivel(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const bool par = c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate();
        const char32_t codigo = par ? QChar::surrogateToUcs4(c, texto.at(i + 1)) : c.unicode();
        if (platform::byteWin1252(codigo) < 0)
            r += QLatin1Char('?');
        else
            r += c;
        if (par) ++i;
    }
    return r;
}

}  // namespace

void ImprimeDivergencias(TDMSintegra& dm, const QStringList& divergencias, IProgressoSintegra& progresso) {
    if (divergencias.isEmpty()) return;
    const int total = static_cast<int>(divergencias.size());
    progresso.gauge(0, total);
    progresso.texto(0, QStringLiteral("Foram encontradas divergências..."));

    TPrintFast p;
    const QString escolha = perguntaImpressao();
    if (escolha == QLatin1String("C")) return;
    p.SetPreview(escolha == QLatin1String("V"));
    if (!ConfiguraImpressao(p, kOpcao, dm.CnVeltrax())) return;  // said why
    // A reprint takes the place of the new list, so this run's divergences are not printed.
    if (p.ReprintMode) {
        p.Reprint();
        return;
    }
    p.SetPageHeader(true);
    p.PageWidth = 120;
    p.HeaderData.Left2 = NomeEmpresaRelatorio.get();
    p.HeaderData.Title3 = QStringLiteral("DIVERGÊNCIAS NA GERAÇÃO DO ARQUIVO SINTEGRA");
    p.HeaderData.ColHeader1 = tituloDeColuna(TituloJanelaPrincipal.get()) + QStringLiteral(",0;") +
                              QStringLiteral("EMISSÃO: ") + hoje() + QStringLiteral(",46");
    p.HeaderData.ColHeader2 = TPrintFast::Replicate(QLatin1Char('='), 120) + QStringLiteral(",0");
    p.HeaderData.ColHeader3 = QStringLiteral("MENSAGENS,0");
    for (int i = 0; i < total; ++i) {
        p.PrintText({}, imprimivel(divergencias[i]), 0, true);
        progresso.gauge(i + 1, total);
        progresso.processaEventos();
    }
    p.PrintText({}, TPrintFast::Replicate(QLatin1Char('='), 120), 0, true);
    p.NewPage();
    p.EndDoc();
}

void ImprimePrecoInventario(TDMSintegra& dm, IProgressoSintegra& progresso) {
    const TTabela74& tabela = dm.Tipo74;
    const int total = tabela.Quantidade();
    progresso.gauge(0, total);
    progresso.texto(0, QStringLiteral("Imprimindo/Gravando preços gravados para o invetário..."));

    const QString escolha = perguntaImpressao();
    TPrintFast p;
    bool imprime = false;
    // imprime stays false after "C", a failed configuration or a reprint; it only controls output
    // and must not guard the storing below.
    if (escolha.trimmed() != QLatin1String("C")) {
        p.SetPreview(escolha == QLatin1String("V"));
        imprime = ConfiguraImpressao(p, kOpcao, dm.CnVeltrax());
        if (imprime && p.ReprintMode) {
            p.Reprint();  // a saved report: the prices are still stored below
            imprime = false;
        }
    }
    if (imprime) {
        // The date comes from the first record. An empty table has none to read, and the null
        // QDate formats as empty text, leaving only the label.
        const QDate dataEstoque = tabela.Vazia() ? QDate() : tabela.begin()->DataInventario;
        p.SetPageHeader(true);
        p.PageWidth = 90;
        p.HeaderData.Left2 = NomeEmpresaRelatorio.get();
        p.HeaderData.Title1 = QStringLiteral("INVETÁRIO SINTEGRA.");
        p.HeaderData.Title2 = QStringLiteral("DATA DO ESTOQUE: ") + dataEstoque.toString(QStringLiteral("dd/MM/yyyy"));
        p.HeaderData.ColHeader1 = tituloDeColuna(TituloJanelaPrincipal.get()) + QStringLiteral(",0;") +
                                  QStringLiteral("EMISSAO: ") + hoje() + QStringLiteral(",0");
        p.HeaderData.ColHeader2 = TPrintFast::Replicate(QLatin1Char('='), 90) + QStringLiteral(",0");
        // The widths 14 + 14 + 18 + 14 + 30 fill the 90 columns. The rows and the total line use
        // the same first four, so change them together.
        p.HeaderData.ColHeader3 = BrancoDireita(QStringLiteral("Cod. Produto"), 14) +
                                  AlinhaDireita(QStringLiteral("Quantidade"), 14) +
                                  AlinhaDireita(QStringLiteral("Preço"), 18) + AlinhaDireita(QStringLiteral("Total"), 14) +
                                  Brancos(30) + QStringLiteral(",0");
    }

    QSqlDatabase conexao = dm.CnVeltrax();
    double soma = 0;
    int posicao = 0;
    try {
        GravaPrecosInventario(conexao, dm.CodEmpresa(), tabela, [&](const TRegistro74& r) {
            if (imprime) {
                p.PrintText({},
                            BrancoDireita(r.CodProd, 14) +
                                AlinhaDireita(FormataNumero(QStringLiteral("###,###,##0.000"), r.Quantidade), 14) +
                                AlinhaDireita(FormataNumero(QStringLiteral("###,###,##0.000000"), r.Preco), 18) +
                                AlinhaDireita(FormataNumero(QStringLiteral("###,###,##0.00"), r.ValorProduto), 14),
                            0, true);
            }
            ++posicao;
            progresso.gauge(posicao, total);
            progresso.processaEventos();
            // Each product is rounded before it is added: three items of 3 x 1.234 add 3.70 each
            // and give 11.10, while rounding only the sum 11.106 would give 11.11.
            soma += ArredondaPorMascara(r.Preco * r.Quantidade, 2);
        });
    } catch (const std::exception& e) {
        // An exception while storing or printing a row ends here as an alert; the total line and
        // EndDoc are then skipped, and the caller sees a normal return.
        TMessageUtil::Alerta(QStringLiteral("Problemas ao gravar o preço do inventário. \r") + mensagemDe(e));
        return;
    }

    if (!imprime) return;
    // The 28 blanks put the label under the price column and the sum under the total column.
    p.PrintText({},
                Brancos(14) + Brancos(14) + AlinhaDireita(QStringLiteral("TOTAL GERAL....:"), 18) +
                    AlinhaDireita(FormataNumero(QStringLiteral("###,###,##0.00"), soma), 14),
                0, true);
    p.PrintText({}, TPrintFast::Replicate(QLatin1Char('='), 90), 0, true);
    p.NewPage();
    p.EndDoc();
}
