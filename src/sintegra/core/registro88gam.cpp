// Register 88 of the GAM-57 (fuels): 88C (items with substitution tax), 88D
// (their documents), 88E (the tax office's code of each product) and 88Q
// (the stock), each table in its order, one line per row. 88D has 127
// positions (61 blanks at its end); the others 126.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"
#include "sintegra/core/registro88.h"

using namespace sintegra;

namespace {

// The model is put into its marker before the text of DocumentoNota is joined on, so a percent
// sign in that text cannot be taken for a marker.
QString documento(const QString& modelo, qint64 numero, const QString& serie, const QString& cnpj) {
    return QStringLiteral("modelo %1 ").arg(modelo.trimmed()) + DocumentoNota(numero, serie, cnpj);
}

// The table's sub-series is not written.
void grava88C(TEscritorSintegra& e, const TRegistro88CGam& r) {
    // The product is added to the document's description because items of one document share its
    // model, number, series and CNPJ. The lambda holds r by reference, so it may run only while
    // the row exists.
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("88C"), [&] {
        return documento(r.Modelo, r.Numero, r.Serie, r.CNPJ) + QStringLiteral(", produto ") + r.CodProd.trimmed();
    });
    // The code's 3 positions, 95 of data and 28 blanks make 126. A change of any width has to be
    // made good in the closing blanks.
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, 3)
        .Numero(QStringLiteral("Número"), r.Numero, 6)
        .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
        .Numero(QStringLiteral("Número do item"), r.Item, 3)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Base de cálculo da substituição"), r.BaseST, 12)
        .Centavos(QStringLiteral("ICMS retido a repassar"), r.IcmsStRepassar, 12)
        .Centavos(QStringLiteral("ICMS retido a complementar"), r.IcmsStComplementar, 12)
        .Brancos(28);
    e.Grava(l);
}

void grava88D(TEscritorSintegra& e, const TRegistro88DGam& r) {
    // The length is passed because 3 positions of code, 63 of fields (eight for each date) and 61
    // blanks make 127. The other three writers here leave the argument out and take the builder's
    // usual length.
    TLinhaSintegra l =
        e.NovaLinha(QStringLiteral("88D"), [&] { return documento(r.Modelo, r.Numero, r.Serie, r.CNPJ); }, kTamanho88D);
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .UF(QStringLiteral("UF"), r.UF)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, 3)
        .Texto(QStringLiteral("Subsérie"), r.SubSerie, 2)
        .Numero(QStringLiteral("Número"), r.Numero, 6)
        .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
        .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Data(QStringLiteral("Data de entrada"), r.DataEntrada)
        .Brancos(61);
    e.Grava(l);
}

void grava88E(TEscritorSintegra& e, const TRegistro88EGam& r) {
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("88E"), [&] { return QStringLiteral("produto ") + r.CodProd.trimmed(); });
    // Four fields of 14 positions make 56; with 3 for the code and 67 blanks the line has 126.
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Texto(QStringLiteral("Código do produto na SEF"), r.CodSef, 14)
        .Brancos(67);
    e.Grava(l);
}

void grava88Q(TEscritorSintegra& e, const TRegistro88QGam& r) {
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("88Q"), [&] {
        // Both values go in one arg call, which fills the markers in a single pass: a product code
        // that itself holds %2 is left as it is.
        return QStringLiteral("produto %1 em %2")
            .arg(r.CodProd.trimmed(), r.DataEstoque.toString(QStringLiteral("dd/MM/yyyy")));
    });
    l.Data(QStringLiteral("Data do estoque"), r.DataEstoque)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
        .Texto(QStringLiteral("Código de posse"), r.CodPosse, 1)
        .Brancos(74);
    e.Grava(l);
}

}  // namespace

// Relies on its caller for Inicia and Finaliza: it only changes the text shown, while gravaTabela
// advances one step per row within the count already started.
void GravaRegistro88GAM(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    e.Andamento().Texto(0, QStringLiteral("Gravando Registro 88 (GAM)"));
    // The order of these four calls is the order of the blocks in the file. Each writer must take
    // the row type of the table beside it, and an empty table adds no line and no step.
    sintegra::gravaTabela(e, dm.Tipo88CGam, &grava88C);
    sintegra::gravaTabela(e, dm.Tipo88DGam, &grava88D);
    sintegra::gravaTabela(e, dm.Tipo88EGam, &grava88E);
    sintegra::gravaTabela(e, dm.Tipo88QGam, &grava88Q);
}
