// The accumulators: how a gathered document, item or stock line becomes (or
// folds into) a line of its register table.
//
// Shared rules: amounts that fold are rounded to two decimals before they
// are added (ArredondaPorMascara); a blank state registration is stored as
// "ISENTO"; a material code carries "M" in front, so that products and
// materials with the same code stay apart; every item register feeds the
// product register 75.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/datas.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>
#include <algorithm>

using namespace sintegra;

namespace {

const QString kProduto = QStringLiteral("Produto");
const QString kMateriais = QStringLiteral("Materiais");

double arredonda(double valor) { return ArredondaPorMascara(valor, 2); }

// A blank state registration is "ISENTO".
TCodigo regraIE(TCodigo ie) {
    static const TCodigo isento(QStringLiteral("ISENTO"));
    return ie.EmBranco() ? isento : ie;
}

// Material codes carry "M" in front, so that they stay apart from products.
TCodigo codigoRegistro(TCodigo codigo, const QString& origem) {
    if (origem == kProduto || codigo.EmBranco()) return codigo;
    return QLatin1Char('M') + codigo;
}

// The description with a blank in place of each character the file's
// readers take for a separator: the registration's own text when it has
// none, else a new text kept with the registrations'.
sintegra::TTextoCadastro semSeparadores(sintegra::TCadastrosSintegra& cadastros, sintegra::TTextoCadastro descricao) {
    const auto separador = [](char c) { return c == ',' || c == '`' || c == '"'; };
    const QByteArrayView bytes = descricao.Bytes();
    if (std::none_of(bytes.begin(), bytes.end(), separador)) return descricao;
    QByteArray trocados = bytes.toByteArray();
    std::replace_if(trocados.begin(), trocados.end(), separador, ' ');
    return cadastros.Guarda(trocados, false);
}

// "2" when the partner's state differs from the branch's, else "0".
QString foraDoEstado(const QString& uf, const QString& ufEmpresa) {
    return VistaAparada(uf) != VistaAparada(ufEmpresa) ? QStringLiteral("2") : QStringLiteral("0");
}

// Locates the line with the locate key of the document: found, it is
// changed by aplica(line, false) (which may touch key fields); not found, a
// copy of the document is given to aplica(copy, true), which starts its
// amounts from 0, and appended.
template <class Tabela, class F>
void acumula(Tabela& tabela, const typename Tabela::Linha& documento, F aplica) {
    if (auto* linha = tabela.Localiza(documento)) {
        tabela.Edita(*linha, [&](typename Tabela::Linha& l) { aplica(l, false); });
        return;
    }
    typename Tabela::Linha nova = documento;
    aplica(nova, true);
    tabela.Adiciona(std::move(nova));
}

}  // namespace

void TDMSintegra::AdicionaRegistro50(const TRegistro50& d) {
    const bool canceladaMG = Apara(UFEmpresa) == QLatin1String("MG") && Apara(d.Modelo) == QLatin1String("55") &&
                             Apara(d.Situacao) == QLatin1String("2");
    acumula(Tipo50, d, [&](TRegistro50& l, bool nova) {
        if (nova) l.ValorTotal = l.BaseICMS = l.ValorICMS = l.Isenta = l.Outras = 0;
        l.Inscricao = regraIE(d.Inscricao);
        l.UF = d.UF;
        l.Modelo = d.Modelo;
        l.Emitente = d.Emitente;
        l.Situacao = d.Situacao;
        if (canceladaMG) {
            // A cancelled NF-e of a branch in Minas Gerais carries no values.
            l.ValorTotal = l.BaseICMS = l.ValorICMS = l.Isenta = l.Outras = 0;
            l.AliqICMS = 0;
            return;
        }
        l.ValorTotal += arredonda(d.ValorTotal);
        l.BaseICMS += arredonda(d.BaseICMS);
        l.ValorICMS += arredonda(d.ValorICMS);
        l.Isenta += arredonda(d.Isenta);
        l.Outras += arredonda(d.Outras);
        l.AliqICMS = d.AliqICMS;
    });
}

void TDMSintegra::AdicionaRegistro51(const TRegistro51& d) {
    acumula(Tipo51, d, [&](TRegistro51& l, bool nova) {
        if (nova) l.ValorTotal = l.ValorIPI = l.Isenta = l.Outras = 0;
        l.Inscricao = regraIE(d.Inscricao);
        l.UF = d.UF;
        l.Situacao = d.Situacao;
        l.ValorTotal += arredonda(d.ValorTotal);
        l.ValorIPI += arredonda(d.ValorIPI);
        l.Isenta = std::max(0.0, l.Isenta + arredonda(d.Isenta));
        l.Outras = std::max(0.0, l.Outras + arredonda(d.Outras));
    });
}

void TDMSintegra::AdicionaRegistro53(const TRegistro53& d) {
    acumula(Tipo53, d, [&](TRegistro53& l, bool nova) {
        if (nova) l.BaseST = l.ValorST = l.Despesas = 0;
        l.Inscricao = regraIE(d.Inscricao);
        l.UF = d.UF;
        l.Modelo = d.Modelo;
        l.Emitente = d.Emitente;
        l.Situacao = d.Situacao;
        l.BaseST += arredonda(d.BaseST);
        l.ValorST += arredonda(d.ValorST);
        l.Despesas += arredonda(d.Despesas);
    });
}

void TDMSintegra::AdicionaRegistro54(const TRegistro54& item, const QString& origem) {
    TRegistro54 m = item;
    m.CodProd = codigoRegistro(item.CodProd, origem);

    // Items with a product keep a line each; the charge lines of an invoice
    // (no product) fold into one per item number. A product's line never has
    // a charge line's key (its code is not blank), so only charge lines are
    // kept for the look-up.
    const bool despesa = item.CodProd.EmBranco();
    TRegistro54* linha = despesa ? m_dados->despesas54.Acha(TRegistro54::Localiza(m)) : nullptr;
    if (linha) {
        linha->Quantidade = m.Quantidade;
        linha->ValorTotal += m.ValorTotal;
        linha->Desconto += m.Desconto;
        linha->BaseICMS += m.BaseICMS;
        linha->BaseST += m.BaseST;
        linha->ValorIPI += m.ValorIPI;
        linha->AliqICMS = m.AliqICMS;
    } else if (despesa) {
        m_dados->despesas54.Insere(&Tipo54.Adiciona(std::move(m)));
    } else {
        Tipo54.Entrega(m);   // a product's line is finished: it leaves memory
    }
    AdicionaRegistro75(item.CodProd, origem);
}

void TDMSintegra::AdicionaRegistro61(const TRegistro61& d, qint64 numero) {
    TRegistro61 m;
    m.DataEmissao = d.DataEmissao;
    m.Modelo = d.Modelo;
    m.Serie = d.Serie;
    m.SubSerie = d.SubSerie;
    m.NfInic = 999999;   // "99999999" kept to the field's six digits
    m.NfFim = 0;
    TRegistro61& l = *Tipo61.LocalizaOuAdiciona(std::move(m)).first;
    if (numero < l.NfInic) l.NfInic = numero;
    if (l.NfFim < numero) l.NfFim = numero;
    l.ValorTotal += arredonda(d.ValorTotal);
    l.BaseICMS += arredonda(d.BaseICMS);
    l.ValorICMS += arredonda(d.ValorICMS);
    l.Isenta += arredonda(d.Isenta);
    l.Outras += arredonda(d.Outras);
    l.AliqICMS = 0;
}

void TDMSintegra::AdicionaRegistro61R(const TRegistro61R& linha) {
    TRegistro61R m;
    m.MesAno = linha.MesAno;
    // The whole code, as register 75 lists the product: the record has 14
    // positions for it, and products whose codes share their first
    // characters keep their own lines.
    m.CodProd = linha.CodProd;
    m.AliqICMS = linha.AliqICMS;
    TRegistro61R& l = *Tipo61R.LocalizaOuAdiciona(std::move(m)).first;
    l.ValorBruto += arredonda(linha.ValorBruto);
    l.BaseICMS += arredonda(linha.BaseICMS);
    l.Quantidade += arredonda(linha.Quantidade);
    AdicionaRegistro75(linha.CodProd, kProduto);
}

void TDMSintegra::AdicionaRegistro70(const TRegistro70& linha) {
    // The first bill wins; bills of other issuers with the same date and
    // number are documents of their own.
    if (Tipo70.Existe(linha)) return;
    Tipo70.Adiciona(linha);
}

void TDMSintegra::AdicionaRegistro71(const TRegistro71& linha) {
    Tipo71.LocalizaOuAdiciona(linha);  // the first wins
}

void TDMSintegra::AdicionaRegistro74(const QDate& dataInventario, const QString& codProd, const QString& origem,
                                     double quantidade, double preco) {
    if (!dataInventario.isValid()) throw ErroConversao(QStringLiteral("Data do inventário inválida."));
    TRegistro74 l;
    l.DataInventario = dataInventario;
    l.CodProd = codigoRegistro(codProd, origem);
    l.Preco = preco;
    l.Quantidade = quantidade;
    l.ValorProduto = arredonda(preco * quantidade);
    l.CodPosse = QStringLiteral("1");
    Tipo74.Entrega(l);  // no stage looks a line up again
    AdicionaRegistro75(codProd, origem);
}

// Products and materials are looked up by their whole code: a code longer
// than six characters is another product than its first six characters.
void TDMSintegra::AdicionaRegistro75(TCodigo codProd, const QString& origem) {
    // The frequent case first: a product already listed (a blank code never is).
    if (origem != kMateriais && m_dados->listado75(codProd)) return;
    if (codProd.EmBranco()) return;
    TRegistro75 l;
    const auto periodo = [this, &l] {
        l.DtInic = DataInicialData();
        l.DtFim = UltimoDiaMes(l.DtInic);
    };

    if (origem == kMateriais) {
        l.CodProd = QLatin1Char('M') + codProd;
        if (m_dados->listado75(l.CodProd) || m_dados->materiaisAusentes.contains(codProd)) return;
        const sintegra::TMaterialCadastro* material = Cadastros().Material(codProd);
        if (!material) {
            m_dados->materiaisAusentes.insert(codProd);
            AdicionaMensagem(QStringLiteral("Material ") + codProd + QStringLiteral(" Nao Encontrado !!!"));
            return;
        }
        periodo();
        l.Descricao = semSeparadores(Cadastros(), material->Descricao);
        l.Unidade = material->UnidadeSaida.Texto();
        l.CST = QStringLiteral("000");
        entrega75(l);
        return;
    }

    l.CodProd = codProd;
    if (m_dados->produtosAusentes.contains(codProd)) return;
    const sintegra::TProdutoCadastro* produto = Cadastros().Produto(codProd);
    if (!produto) {
        m_dados->produtosAusentes.insert(codProd);
        AdicionaMensagem(QStringLiteral("Produto ") + codProd + QStringLiteral(" Não Encontrado !!!"));
        return;
    }
    const sintegra::TProdutoCadastro& p = *produto;
    periodo();
    const QString cst = Apara(p.CodTribut00);
    l.CST = cst.isEmpty() ? QStringLiteral("000") : cst;
    const QString cst3 = ZeroEsquerda(l.CST, 3);
    if (cst3.endsWith(QLatin1String("20")) || cst3.endsWith(QLatin1String("70")))
        l.ReducaoBase = std::max(0.0, 100 - p.BaseICMSReg00);
    if (p.PercBaseSubsTribSaida > 0) l.BaseST = p.PercBaseSubsTribSaida * p.Preco;
    if (codProd.startsWith(QLatin1Char('P'))) {
        l.Descricao = Cadastros().Guarda("PRODUTO AVULSO", false);
        l.Unidade = QStringLiteral("UND");
    } else if (codProd.startsWith(QLatin1Char('S'))) {
        l.Descricao = Cadastros().Guarda("SERVICO AVULSO", false);
        l.Unidade = QStringLiteral("UND");
    } else {
        l.Descricao = semSeparadores(Cadastros(), p.Descricao);
        l.Unidade = p.UnidadeSaida.Texto();
    }
    l.CodNCM = Apara(p.CodigoNCM);
    l.AliqIPI = p.AliqIPI;
    l.AliqICMS = p.AliqICMSReg00;
    entrega75(l);
}

// A 75 line is final as made: it waits in the table's file.
void TDMSintegra::entrega75(const TRegistro75& linha) {
    Tipo75.Entrega(linha);
    m_dados->lista75(linha.CodProd);
}

void TDMSintegra::AdicionaRegistro88CGam(const TRegistro88CGam& linha) { Tipo88CGam.Adiciona(linha); }

void TDMSintegra::AdicionaRegistro88DGam(const TRegistro88DGam& linha) {
    Tipo88DGam.LocalizaOuAdiciona(linha);  // the first document wins
}

void TDMSintegra::AdicionaRegistro88EGam(const TRegistro88EGam& linha) {
    TRegistro88EGam l = linha;
    if (VistaAparada(l.CodSef).isEmpty()) l.CodSef = QStringLiteral("00000");
    Tipo88EGam.LocalizaOuAdiciona(std::move(l));  // one line per product
}

void TDMSintegra::AdicionaRegistro88SP03(const TRegistro88SP03& d) {
    const QString fora = foraDoEstado(d.UF, UFEmpresa);
    acumula(Tipo88SP03, d, [&](TRegistro88SP03& l, bool nova) {
        if (nova) l.ValorTotal = l.BaseICMS = l.ValorICMS = l.Isenta = l.Outras = 0;
        l.Inscricao = regraIE(d.Inscricao);
        l.UF = d.UF;
        l.Modelo = d.Modelo;
        l.Emitente = d.Emitente;
        l.Situacao = d.Situacao;
        l.DataEmissao = d.DataEntrada;
        l.Beneficio = fora;
        l.MicroEmp = fora;
        l.ValorTotal += arredonda(d.ValorTotal);
        l.BaseICMS += arredonda(d.BaseICMS);
        l.ValorICMS += arredonda(d.ValorICMS);
        l.Isenta += arredonda(d.Isenta);
        l.Outras += arredonda(d.Outras);
    });
    if (Apara(d.CFOP) == QLatin1String("1603")) {
        TRegistro88SP05 sp05;
        sp05.CNPJ = d.CNPJ;
        sp05.Inscricao = d.Inscricao;
        sp05.DataEntrada = d.DataEntrada;
        sp05.UF = d.UF;
        sp05.Modelo = d.Modelo;
        sp05.Serie = d.Serie;
        sp05.Numero = d.Numero;
        sp05.CFOP = d.CFOP;
        AdicionaRegistro88SP05(sp05);
    }
}

void TDMSintegra::AdicionaRegistro88SP04(const TRegistro88SP04& d) {
    TRegistro88SP04 l = d;
    l.DataEntrada = d.DataEmissao;
    l.MicroEmp = foraDoEstado(d.UF, UFEmpresa);
    Tipo88SP04.Adiciona(std::move(l));
}

void TDMSintegra::AdicionaRegistro88SP05(const TRegistro88SP05& d) {
    TRegistro88SP05 l = d;
    l.Inscricao = regraIE(d.Inscricao);
    l.Ressarcimento = QStringLiteral("0");
    l.DataVisto = d.DataEntrada;
    Tipo88SP05.LocalizaOuAdiciona(std::move(l));  // the first document wins
}

void TDMSintegra::AdicionaRegistro88STITNF(const TRegistro88STITNF& item) { Tipo88stitnf.Adiciona(item); }

QDate TDMSintegra::UltimoDiaMes(const QDate& data) {
    return QDate(data.year(), data.month(), 1).addMonths(1).addDays(-1);
}
