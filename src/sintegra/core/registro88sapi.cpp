// Register 88 of the SAPI (the tax office's system for the refund of
// substitution tax): 88SP02 (the stock at the inventory date), 88SP03
// (documents by entry date), 88SP04 (freight bills) and 88SP05 (documents of
// CFOP 1603), each table in its order, one line per row. 88SP02, 88SP03 and
// 88SP04 are longer than the other records (157, 144 and 147 positions);
// 88SP05 has 126.
//
// GravaRegistro88 writes these lines and then the GAM-57 ones
// (registro88gam.cpp) under one count.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"
#include "sintegra/core/registro88.h"

using namespace sintegra;

namespace {

// Describes a stock row by product and date, the pair that tells apart two rows of the same
// product. An invalid date leaves the text ending after "em", since toString then gives an empty
// string.
QString documentoProduto(const QString& codProd, const QDate& data) {
    return QStringLiteral("produto %1 em %2").arg(codProd.trimmed(), data.toString(QStringLiteral("dd/MM/yyyy")));
}

void grava88SP02(TEscritorSintegra& e, const TRegistro88SP02& r) {
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("88SP02"), [&] { return documentoProduto(r.CodProd, r.DataEstoque); },
                                   kTamanho88SP02);
    // There are no closing blanks to absorb a change: 6 positions of code and 151 of fields, the
    // date counting eight, give exactly 157. Widening a field therefore means changing
    // kTamanho88SP02 too.
    l.Data(QStringLiteral("Data do estoque"), r.DataEstoque)
        .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
        .Texto(QStringLiteral("Descrição"), r.Descricao, 53)
        .Texto(QStringLiteral("Unidade"), r.Unidade, 6)
        .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
        .Centavos(QStringLiteral("Valor unitário"), r.Valor, 13)
        .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
        .Texto(QStringLiteral("Código de posse"), r.CodPosse, 1)
        .Numerico(QStringLiteral("CNPJ do possuidor"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual do possuidor"), r.Inscricao, 14)
        .UF(QStringLiteral("UF do possuidor"), r.UF);
    e.Grava(l);
}

void grava88SP03(TEscritorSintegra& e, const TRegistro88SP03& r) {
    // The third argument gives this line its own length; without it the builder would take the
    // usual one, too short for these fields.
    TLinhaSintegra l = e.NovaLinha(
        QStringLiteral("88SP03"), [&] { return DocumentoNota(r.Numero, r.Serie, r.CNPJ); }, kTamanho88SP03);
    // Six positions of code and 138 of fields make 144, with no blanks at the end. The two dates
    // are different fields and must not be swapped: the entry date stands at 35 to 42, the
    // emission date at 136 to 143.
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .Data(QStringLiteral("Data de entrada"), r.DataEntrada)
        .UF(QStringLiteral("UF"), r.UF)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, 3)
        .Numero(QStringLiteral("Número"), r.Numero, 6)
        .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
        .Texto(QStringLiteral("Emitente"), r.Emitente, 1)
        .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 13)
        .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 13)
        .Centavos(QStringLiteral("Isenta ou não tributada"), r.Isenta, 13)
        .Centavos(QStringLiteral("Outras"), r.Outras, 13)
        .Centavos(QStringLiteral("Alíquota"), r.AliqICMS, 4)
        .Texto(QStringLiteral("Situação"), r.Situacao, 1)
        .Texto(QStringLiteral("Benefício"), r.Beneficio, 1)
        .Centavos(QStringLiteral("Alíquota interna"), r.AliqInterna, 4)
        .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Texto(QStringLiteral("Microempresa"), r.MicroEmp, 1);
    e.Grava(l);
}

// The emission date stands twice; the table's entry date is not written.
void grava88SP04(TEscritorSintegra& e, const TRegistro88SP04& r) {
    TLinhaSintegra l = e.NovaLinha(
        QStringLiteral("88SP04"),
        [&] { return QStringLiteral("conhecimento %1 série %2 de %3").arg(r.Numero).arg(r.Serie.trimmed(), r.CNPJ.trimmed()); },
        kTamanho88SP04);
    // Six positions of code and 141 of fields make 147. The series has one position here against
    // three in 88SP03 and 88SP05, and is followed by a sub-series of two. The total has 13
    // positions but the four amounts after it have 14, so the widths cannot be copied from the
    // other documents. The emission date falls at 35 to 42 and again at 139 to 146.
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .UF(QStringLiteral("UF"), r.UF)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, 1)
        .Texto(QStringLiteral("Subsérie"), r.SubSerie, 2)
        .Numero(QStringLiteral("Número"), r.Numero, 6)
        .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
        .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 14)
        .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 14)
        .Centavos(QStringLiteral("Isenta ou não tributada"), r.Isenta, 14)
        .Centavos(QStringLiteral("Outras"), r.Outras, 14)
        .Texto(QStringLiteral("Modalidade do frete"), r.ciffob, 1)
        .Texto(QStringLiteral("Situação"), r.Situacao, 1)
        .Centavos(QStringLiteral("Alíquota"), r.AliqICMS, 4)
        .Centavos(QStringLiteral("Alíquota interna"), r.AliqInterna, 4)
        .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .Texto(QStringLiteral("Microempresa"), r.MicroEmp, 1);
    e.Grava(l);
}

// The refund code is always "0" and the date of the visa is the entry date
// (the gathering fills the table's fields with the same values).
void grava88SP05(TEscritorSintegra& e, const TRegistro88SP05& r) {
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("88SP05"), [&] { return DocumentoNota(r.Numero, r.Serie, r.CNPJ); });
    // Six positions of code, 62 of fields and 58 blanks make 126, so no length is passed to
    // NovaLinha. The constant stands at position 60 and the second date at 61 to 68; both are
    // written without reading the row's own fields for them.
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .Data(QStringLiteral("Data de entrada"), r.DataEntrada)
        .UF(QStringLiteral("UF"), r.UF)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, 3)
        .Numero(QStringLiteral("Número"), r.Numero, 6)
        .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
        .Constante(QStringLiteral("0"))
        .Data(QStringLiteral("Data do visto"), r.DataEntrada)
        .Brancos(58);
    e.Grava(l);
}

}  // namespace

// Writes only the SAPI half and neither starts nor ends the progress. It has to run between the
// Inicia and Finaliza of GravaRegistro88, whose total already includes the rows gravaTabela steps
// through here.
void GravaRegistro88SAPI(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    e.Andamento().Texto(0, QStringLiteral("Gravando Registro 88 (SAPI)"));
    // The tables are written one after the other, not merged by date or document, so all the
    // 88SP02 lines come before the first 88SP03 line.
    sintegra::gravaTabela(e, dm.Tipo88SP02, &grava88SP02);
    sintegra::gravaTabela(e, dm.Tipo88SP03, &grava88SP03);
    sintegra::gravaTabela(e, dm.Tipo88SP04, &grava88SP04);
    sintegra::gravaTabela(e, dm.Tipo88SP05, &grava88SP05);
}

// Joins the two halves under one progress run: count first, then the SAPI tables, then the GAM-57
// ones, and Finaliza once at the end. With all the tables empty it starts a count of 0 and writes
// no line.
void GravaRegistro88(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    // The sum must cover exactly the tables the two calls below walk, since gravaTabela advances
    // once per row. With 3 rows in Tipo88SP02, 2 in Tipo88DGam and none elsewhere, the total is 5
    // and five steps follow. A table added to either half has to be added here as well.
    const int total = dm.Tipo88SP02.Quantidade() + dm.Tipo88SP03.Quantidade() + dm.Tipo88SP04.Quantidade() +
                      dm.Tipo88SP05.Quantidade() + dm.Tipo88CGam.Quantidade() + dm.Tipo88DGam.Quantidade() +
                      dm.Tipo88EGam.Quantidade() + dm.Tipo88QGam.Quantidade();
    TAndamento& andamento = e.Andamento();
    // Must come before both halves, which advance the progress without starting it. Each of them
    // then sets a text of its own.
    andamento.Inicia(QStringLiteral("Gravando Registro 88 (SAPI)"), total);
    GravaRegistro88SAPI(e);
    GravaRegistro88GAM(e);
    andamento.Finaliza();
}
