// Invoice utilities of the gathering stages: the outgoing item in the
// product's standard unit, the NF-e that hides its IPI, the CFOP against the
// partner's state, the relieved ICMS of an outgoing invoice, short invoice
// numbers and the supplier's own number of an incoming invoice, the position
// of a product in an incoming invoice, and the charges of an incoming invoice
// spread as one register 54 item 999.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/funcoesgerais.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/etapanotassaida.h"

#include <QSqlQuery>

#include <algorithm>
#include <optional>

using namespace sintegra;

namespace {

QString campo(const QSqlRecord& r, const char* nome) { return Apara(r.value(QLatin1String(nome)).toString()); }

// The error again, with a line break and the kind of error after its message.
[[noreturn]] void relanca(const std::exception& e) {
    const char* classe = dynamic_cast<const ErroConversao*>(&e) ? "ErroConversao"
                         : dynamic_cast<const Erro*>(&e)        ? "Erro"
                                                                : "std::exception";
    throw Erro(mensagemDe(e) + QStringLiteral("\r") + QLatin1String(classe));
}

}  // namespace

QString NumeroNotaSeisDigitos(const QString& numero) { return Direita(Apara(numero), 6); }

// ---- Outgoing invoices ---------------------------------------------------------------

bool TDMSintegra::IPINaoDestacado(const QSqlRecord& nota) {
    TCabecalhoNotaSaida c;
    c.IpiNfNaoDestaca = campo(nota, "IPINFNaoDestaca");
    c.Modelo = campo(nota, "Modelo");
    c.DevCmp = campo(nota, "DevCmp");
    c.TpOperacao = campo(nota, "TPOPERACAO");
    return sintegra::IPINaoDestacado(c);
}

QString TDMSintegra::VerificaNaturezaEstado(const QString& cfop, const QString& uf, const QString& numero,
                                           const QString& serie) {
    QString corrigido = cfop;
    const QString nota = QStringLiteral("Nota Fiscal ") + numero + QStringLiteral(", Serie ") + serie;
    auto troca = [this, &nota, &corrigido](QChar de, QChar para, const QString& aviso) {
        if (!corrigido.startsWith(de)) return;
        AdicionaMensagem(nota + aviso);
        corrigido[0] = para;
    };
    if (Apara(UFEmpresa) != Apara(uf)) {
        const QString aviso = QStringLiteral(" com natureza de operação dentro do estado para cliente fora do estado");
        troca(QLatin1Char('1'), QLatin1Char('2'), aviso);
        troca(QLatin1Char('5'), QLatin1Char('6'), aviso);
    } else {
        const QString aviso = QStringLiteral(" com natureza de operação fora do estado para cliente dentro do estado");
        troca(QLatin1Char('2'), QLatin1Char('1'), aviso);
        troca(QLatin1Char('6'), QLatin1Char('5'), aviso);
    }
    return corrigido;
}

namespace {
// A text without its trailing blanks: the database compares texts so.
QStringView semBrancosFinais(const QString& texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == QLatin1Char(' ')) --n;
    return QStringView(texto).left(n);
}
}  // namespace

QString TDMSintegra::ChaveNotaEntrada(const QString& numeroNf, const QString& codFornec) {
    QString chave = semBrancosFinais(numeroNf).toString();
    chave += QLatin1Char('\x1f');
    chave += semBrancosFinais(codFornec);
    return chave;
}

qint64 TDMSintegra::PosicaoNaNota(const QStringList& itens, const QString& codProd) {
    const qsizetype i = itens.indexOf(codProd);
    return i < 0 ? itens.size() : i + 1;
}

QHash<QString, QStringList> TDMSintegra::ItensNotasEntrada(const QString& codEmpresa, const QSet<QString>& notas) {
    QHash<QString, QStringList> itens;
    if (notas.isEmpty()) return itens;
    // The items of the invoices' numbers, some hundreds of numbers bound to
    // each statement (the index by number finds them; each invoice's items
    // keep the order the database gives them), those of other suppliers
    // dropped as they come.
    QStringList numeros;
    for (const QString& chave : notas) numeros << chave.section(QLatin1Char('\x1f'), 0, 0);
    numeros.removeDuplicates();
    constexpr qsizetype kPorComando = 500;
    for (qsizetype de = 0; de < numeros.size(); de += kPorComando) {
        const qsizetype n = std::min(kPorComando, numeros.size() - de);
        QString marcas = QStringLiteral("?");
        for (qsizetype i = 1; i < n; ++i) marcas += QStringLiteral(", ?");
        firebird::TConsultaLeitor q = LeitorLocal().Prepara(
            QStringLiteral("SELECT NUMERONF, CODFORNEC, CODPROD FROM NFENTRI WHERE CODEMPRESA = ? AND NUMERONF IN (%1)")
                .arg(marcas));
        q.Liga(0, codEmpresa);
        for (qsizetype i = 0; i < n; ++i) q.Liga(static_cast<int>(i + 1), numeros[de + i]);
        q.Executa();
        while (q.Proxima()) {
            const QString chave = ChaveNotaEntrada(q.Texto(0), q.Texto(1));
            if (notas.contains(chave)) itens[chave].append(q.Texto(2));
        }
    }
    return itens;
}

QString TDMSintegra::CodigoFornecedorPorCNPJ(const QString& cnpj) const {
    if (!m_dados->fornecedoresPorCnpj) {
        // Every supplier once per run, keyed by the digits of its CNPJ or
        // CPF, as the file writes them.
        QHash<QString, QString> porCnpj;
        QSqlQuery q = Prepara(CnVeltrax(), QStringLiteral("SELECT CODFORNEC, CGCCPF FROM FORNECE"));
        Executa(q);
        while (q.next()) {
            const QString digitos = SomenteNumeros(Texto(q, QStringLiteral("CGCCPF")));
            if (digitos.isEmpty()) continue;
            const QString chave = ZeroEsquerda(digitos, 14);
            if (!porCnpj.contains(chave)) porCnpj.insert(chave, Texto(q, QStringLiteral("CODFORNEC")));
        }
        m_dados->fornecedoresPorCnpj = std::move(porCnpj);
    }
    const QString digitos = SomenteNumeros(cnpj);
    return digitos.isEmpty() ? QString() : m_dados->fornecedoresPorCnpj->value(ZeroEsquerda(digitos, 14));
}

qint64 TDMSintegra::NumeroNotaOriginal(const QString& numeroNfOriginal, const QString& documento) {
    const QString original = Apara(numeroNfOriginal);
    if (original.isEmpty()) return 0;
    bool algarismos = true;
    for (QChar c : original) algarismos = algarismos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!algarismos) {
        Divergencias.Adiciona(QStringLiteral("%1: o número original \"%2\" não é só de algarismos; vai no arquivo o "
                                             "número da nota.")
                                  .arg(documento, original));
        return 0;
    }
    return NumeroNotaSeisDigitos(original).toLongLong();
}

// ---- Charges of an incoming invoice per CFOP -----------------------------------------------

void TDMSintegra::LimpaCfop() { m_dados->despesasCfop.clear(); }

void TDMSintegra::AcumulaCfop(const QString& cfop, const QString& cst, double valor) {
    for (TDados::TDespesaCfop& d : m_dados->despesasCfop)
        if (d.Cfop == cfop) {
            d.Valor += valor;
            d.Cst = cst;
            return;
        }
    m_dados->despesasCfop.push_back({cfop, valor, cst});
}

void TDMSintegra::GravaDespesasCfop(const QString& cnpj, const QString& modelo, const QString& serie, qint64 numero,
                                    const QString& origem, qint64 numeroOriginal) {
    try {
        if (m_dados->despesasCfop.empty()) return;
        double total = 0;
        const TDados::TDespesaCfop* maior = &m_dados->despesasCfop.front();
        for (const TDados::TDespesaCfop& d : m_dados->despesasCfop) {
            total += d.Valor;
            if (d.Valor > maior->Valor) maior = &d;   // the first of equals stays
        }
        if (maior->Valor <= 0) return;
        TRegistro54 item;
        item.CNPJ = cnpj;
        item.Modelo = modelo;
        item.Serie = serie;
        item.Numero = numero;
        item.CFOP = maior->Cfop;
        item.CST = maior->Cst;
        item.Item = 999;
        item.Quantidade = 1;
        item.ValorTotal = total;
        item.NumeroOriginal = numeroOriginal;
        AdicionaRegistro54(item, origem);
    } catch (const std::exception& e) {
        relanca(e);
    }
}
