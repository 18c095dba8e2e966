#include "support/validadorsintegra.h"

#include "platform/win1252.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace {

// One line of the file, numbered from 1, without its CR LF.
struct Linha {
    int numero = 0;
    QByteArray texto;

    QByteArray campo(int posicao, int largura) const { return texto.mid(posicao - 1, largura); }
    QString txt(int posicao, int largura) const { return platform::deWin1252(campo(posicao, largura)).trimmed(); }
};

// The record type: the two digits, with the sub-type for 60, 61 and 88.
QByteArray tipoDa(const QByteArray& linha) {
    static const char* const comSubtipo[] = {"60M",    "60A",    "60D",    "60I",      "60R",    "61R",   "88SP02",
                                             "88SP03", "88SP04", "88SP05", "88STITNF", "88STES", "88SME", "88SMS",
                                             "88EAN",  "88DV",   "88C",    "88D",      "88E",    "88Q"};
    for (const char* p : comSubtipo)
        if (linha.startsWith(p)) return QByteArray(p);
    return linha.left(2);
}

// An amount or a quantity in units of its last digit (cents, thousandths), as
// written: zero-filled, a minus sign just before the digits.
std::optional<qint64> numeroDe(QByteArray campo) {
    campo = campo.trimmed();
    const bool negativo = campo.contains('-');
    campo.replace("-", "");
    if (campo.isEmpty()) return std::nullopt;
    for (char c : campo)
        if (c < '0' || c > '9') return std::nullopt;
    return negativo ? -campo.toLongLong() : campo.toLongLong();
}

QString comDecimais(qint64 unidades, int casas) {
    qint64 divisor = 1;
    for (int i = 0; i < casas; ++i) divisor *= 10;
    const qint64 a = unidades < 0 ? -unidades : unidades;
    return QStringLiteral("%1%2,%3")
        .arg(unidades < 0 ? QStringLiteral("-") : QString())
        .arg(a / divisor)
        .arg(a % divisor, casas, 10, QLatin1Char('0'));
}
QString reais(qint64 centavos) { return comDecimais(centavos, 2); }
QString quantidade(qint64 milesimos) { return comDecimais(milesimos, 3); }

// Line numbers as "3, 7-12, 40": runs joined, at most ten pieces.
QString numeros(std::vector<int> ns) {
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    QStringList partes;
    for (size_t i = 0; i < ns.size();) {
        size_t j = i;
        while (j + 1 < ns.size() && ns[j + 1] == ns[j] + 1) ++j;
        partes << (j == i ? QString::number(ns[i]) : QStringLiteral("%1-%2").arg(ns[i]).arg(ns[j]));
        i = j + 1;
    }
    if (partes.size() > 10) {
        const qsizetype resto = partes.size() - 10;
        partes = partes.mid(0, 10);
        partes << QStringLiteral("… (+%1)").arg(resto);
    }
    return partes.join(QStringLiteral(", "));
}
QString linhas(const std::vector<int>& ns) {
    return (ns.size() == 1 ? QStringLiteral("linha ") : QStringLiteral("linhas ")) + numeros(ns);
}

// Sums of one group of lines, in cents (quantities in thousandths).
struct Soma {
    qint64 quantidade = 0, valor = 0, base = 0, icms = 0;
    std::vector<int> linhas;
};

// How far two sums may differ, in cents (thousandths for the quantity).
struct Tolerancia {
    qint64 valores = 0;   // quantity, value and base
    qint64 icms = 0;
};

// "valor 60D 10,00 ≠ 60I 9,50; …": the fields of two sums that differ by
// more than the tolerance.
QString diferencas(const Soma& a, const Soma& b, const QString& nomeA, const QString& nomeB, Tolerancia tolerancia,
                   bool comQuantidade, bool comIcms) {
    QStringList r;
    auto compara = [&](const char* nome, qint64 x, qint64 y, qint64 limite, bool milesimos) {
        if (std::abs(x - y) > limite)
            r << QStringLiteral("%1 %2 %3 ≠ %4 %5")
                     .arg(QLatin1String(nome), nomeA, milesimos ? quantidade(x) : reais(x), nomeB,
                          milesimos ? quantidade(y) : reais(y));
    };
    if (comQuantidade) compara("quantidade", a.quantidade, b.quantidade, tolerancia.valores, true);
    compara("valor", a.valor, b.valor, tolerancia.valores, false);
    compara("base", a.base, b.base, tolerancia.valores, false);
    if (comIcms) compara("ICMS", a.icms, b.icms, tolerancia.icms, false);
    return r.join(QStringLiteral("; "));
}

// A rate as four digits, or one of the codes of the situations without a
// rate: F, I, N and ISS; CANC and DESC for the day's totalizers (60A); CANC
// for a cancelled item (60I).
bool situacaoValida(const QString& codigo, const QByteArray& tipo) {
    if (codigo.size() == 4 && std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c.isDigit(); }))
        return true;
    static const QStringList produto = {QStringLiteral("F"), QStringLiteral("I"), QStringLiteral("N"),
                                        QStringLiteral("ISS")};
    return produto.contains(codigo) || (tipo == "60A" && codigo == u"DESC") ||
           ((tipo == "60A" || tipo == "60I") && codigo == u"CANC");
}

class Conferencia {
public:
    explicit Conferencia(const QByteArray& arquivo) {
        QList<QByteArray> partes = arquivo.split('\n');
        if (!partes.isEmpty() && partes.last().isEmpty()) partes.removeLast();
        for (qsizetype i = 0; i < partes.size(); ++i) {
            QByteArray t = partes[i];
            if (t.endsWith('\r')) t.chop(1);
            m_todas.push_back(Linha{static_cast<int>(i + 1), t});
            m_porTipo[tipoDa(t)].push_back(m_todas.back());
        }
    }

    std::vector<ViolacaoSintegra> confere() {
        cabecalho();
        produtos75();
        itens54();
        consumidor();
        cfopEstado();
        ecf60();
        ecf60GT();
        ecf60AD();
        ecf60DI();
        ecf60R();
        resumo61R();
        frete71();
        totais90();
        std::stable_sort(m_violacoes.begin(), m_violacoes.end(),
                         [](const ViolacaoSintegra& a, const ViolacaoSintegra& b) { return a.regra < b.regra; });
        return m_violacoes;
    }

private:
    std::vector<Linha> m_todas;
    std::map<QByteArray, std::vector<Linha>> m_porTipo;
    std::vector<ViolacaoSintegra> m_violacoes;
    QByteArray m_inicio, m_fim;   // the period of register 10, "yyyymmdd"
    QString m_uf;                 // the branch's state, of register 10

    const std::vector<Linha>& doTipo(const char* tipo) { return m_porTipo[QByteArray(tipo)]; }

    void viola(RegraSintegra regra, const QString& mensagem) { m_violacoes.push_back({regra, mensagem}); }

    // An amount or quantity field; one that is not a number is reported and read as 0.
    qint64 numero(const Linha& l, int posicao, int largura) {
        if (const auto n = numeroDe(l.campo(posicao, largura))) return *n;
        viola(RegraSintegra::Leitura, QStringLiteral("linha %1 (%2): posições %3-%4 \"%5\" não são um número")
                                          .arg(l.numero)
                                          .arg(QString::fromLatin1(tipoDa(l.texto)))
                                          .arg(posicao)
                                          .arg(posicao + largura - 1)
                                          .arg(l.txt(posicao, largura)));
        return 0;
    }

    void cabecalho() {
        const auto& r10 = doTipo("10");
        if (r10.size() != 1) {
            viola(RegraSintegra::Leitura,
                  QStringLiteral("o arquivo tem %1 registros 10; um só era esperado").arg(r10.size()));
            if (r10.empty()) return;
        }
        m_inicio = r10.front().campo(108, 8);
        m_fim = r10.front().campo(116, 8);
        m_uf = r10.front().txt(96, 2);
        if (r10.front().campo(124, 1) == "1")
            viola(RegraSintegra::Leitura,
                  QStringLiteral("linha %1 (10): arquivo no leiaute 1, que não é conferido").arg(r10.front().numero));
    }

    // Register 75 gives, for each product code the file uses, its description
    // and taxes for a validity period; that period lies within the file's.
    // Lines 991-999 of register 54 carry amounts, not products: they need a
    // 75 line only when they name a product.
    void produtos75() {
        std::set<QString> cadastrados;
        for (const Linha& l : doTipo("75")) {
            const QByteArray ini = l.campo(3, 8), fim = l.campo(11, 8);
            const QString codigo = l.txt(19, 14);
            cadastrados.insert(codigo);
            if (ini > fim || (!m_inicio.isEmpty() && (ini < m_inicio || fim > m_fim)))
                viola(
                    RegraSintegra::Produto75,
                    QStringLiteral("linha %1 (75): produto %2 válido de %3 a %4, fora do período do arquivo (%5 a %6)")
                        .arg(l.numero)
                        .arg(codigo, QString::fromLatin1(ini), QString::fromLatin1(fim), QString::fromLatin1(m_inicio),
                             QString::fromLatin1(m_fim)));
        }
        struct Uso {
            const char* tipo;
            int posicao;
        };
        static const Uso usos[] = {{"54", 38},       {"60D", 32},    {"60I", 43},  {"60R", 10}, {"61R", 10},
                                   {"74", 11},       {"88SP02", 15}, {"88C", 36},  {"88E", 32}, {"88Q", 12},
                                   {"88STITNF", 52}, {"88STES", 29}, {"88EAN", 8}, {"88DV", 39}};
        // Product -> register -> lines that use it without a 75 line.
        std::map<QString, std::map<QByteArray, std::vector<int>>> semCadastro;
        for (const Uso& u : usos)
            for (const Linha& l : doTipo(u.tipo)) {
                const QString codigo = l.txt(u.posicao, 14);
                if (codigo.isEmpty() && QByteArray(u.tipo) == "54" && l.campo(35, 3) > "990") continue;
                if (!cadastrados.count(codigo)) semCadastro[codigo][u.tipo].push_back(l.numero);
            }
        for (const auto& [codigo, porTipo] : semCadastro) {
            QStringList onde;
            for (const auto& [tipo, ns] : porTipo)
                onde << QStringLiteral("%1 (%2)").arg(linhas(ns), QString::fromLatin1(tipo));
            viola(RegraSintegra::Produto75,
                  (codigo.isEmpty() ? QStringLiteral("código de produto em branco, sem registro 75: ")
                                    : QStringLiteral("produto %1 sem registro 75: ").arg(codigo)) +
                      onde.join(QStringLiteral("; ")));
        }
    }

    // A document is its other party's CNPJ, model, series and number.
    static QString documento(const QString& cnpj, const QString& modelo, const QString& serie, const QString& numero) {
        return QStringLiteral("%1 modelo %2 série %3 número %4").arg(cnpj, modelo, serie, numero);
    }

    // Register 54 lists the items of the documents of register 50 (the manual
    // lets a document recorded in 51 or 53 carry them too). Items 001-990 add
    // value - discount + IPI; the lines 991 (freight), 992 (insurance), 993
    // (PIS/Cofins outside the items' value), 997 (complement of the value or
    // of the ICMS), 998 (services outside the ICMS) and 999 (other charges)
    // carry their amount in the discount/charges field and add it (and their
    // IPI, if any). No field of 54 carries the ICMS withheld by substitution,
    // which the document's total includes: register 53 carries it, and the
    // items plus the withheld ICMS of the document's 53 lines make its total.
    // Their sum is the document's total over all its 50 lines (one per CFOP
    // and rate), their bases its ICMS base, each within one cent per 54 line. Cancelled, denied and voided documents (situations S, X, 2
    // and 4) carry no items; a normal document of models 01, 1A, 04 or 55
    // carries at least one 54 line.
    void itens54() {
        struct Doc {
            std::vector<int> linhas50;
            std::set<QString> cfops;
            qint64 total = 0, base = 0;
            bool semItens = false;   // cancelled, denied or voided
            bool comItens = false;   // a model whose items register 54 lists
            Soma itens;
        };
        std::map<QString, Doc> docs;
        for (const Linha& l : doTipo("50")) {
            Doc& d = docs[documento(l.txt(3, 14), l.txt(41, 2), l.txt(43, 3), l.txt(46, 6))];
            d.linhas50.push_back(l.numero);
            d.cfops.insert(l.txt(52, 4));
            d.total += numero(l, 57, 13);
            d.base += numero(l, 70, 13);
            const QString situacao = l.txt(126, 1);
            if (situacao == u"S" || situacao == u"X" || situacao == u"2" || situacao == u"4") d.semItens = true;
            const QString modelo = l.txt(41, 2);
            if (modelo == u"01" || modelo == u"1A" || modelo == u"04" || modelo == u"55") d.comItens = true;
        }
        std::map<QString, std::set<QString>> cfops51, cfops53;   // 51 has no model
        for (const Linha& l : doTipo("51"))
            cfops51[QStringLiteral("%1 série %2 número %3").arg(l.txt(3, 14), l.txt(41, 3), l.txt(44, 6))].insert(
                l.txt(50, 4));
        std::map<QString, qint64> retido53;
        for (const Linha& l : doTipo("53")) {
            const QString doc = documento(l.txt(3, 14), l.txt(41, 2), l.txt(43, 3), l.txt(46, 6));
            cfops53[doc].insert(l.txt(52, 4));
            retido53[doc] += numero(l, 70, 13);
        }

        std::map<QString, std::vector<int>> semDocumento;
        std::map<std::pair<QString, QString>, std::pair<std::vector<int>, std::set<QString>>> cfopDiferente;
        for (const Linha& l : doTipo("54")) {
            const QString doc = documento(l.txt(3, 14), l.txt(17, 2), l.txt(19, 3), l.txt(22, 6));
            const QString cfop = l.txt(28, 4);
            const auto d = docs.find(doc);
            if (d == docs.end()) {
                const auto em51 =
                    cfops51.find(QStringLiteral("%1 série %2 número %3").arg(l.txt(3, 14), l.txt(19, 3), l.txt(22, 6)));
                const auto em53 = cfops53.find(doc);
                if (em51 == cfops51.end() && em53 == cfops53.end())
                    semDocumento[doc].push_back(l.numero);
                else if (!(em51 != cfops51.end() && em51->second.count(cfop)) &&
                         !(em53 != cfops53.end() && em53->second.count(cfop))) {
                    auto& [ns, cfops] = cfopDiferente[{doc, cfop}];
                    ns.push_back(l.numero);
                    if (em51 != cfops51.end()) cfops.insert(em51->second.begin(), em51->second.end());
                    if (em53 != cfops53.end()) cfops.insert(em53->second.begin(), em53->second.end());
                }
                continue;
            }
            if (!d->second.cfops.count(cfop)) {
                auto& [ns, cfops] = cfopDiferente[{doc, cfop}];
                ns.push_back(l.numero);
                cfops = d->second.cfops;
            }
            const bool despesa = l.campo(35, 3) > "990";
            const qint64 ipi = numero(l, 111, 12);
            Soma& s = d->second.itens;
            s.valor += (despesa ? numero(l, 75, 12) : numero(l, 63, 12) - numero(l, 75, 12)) + ipi;
            s.base += numero(l, 87, 12);
            s.linhas.push_back(l.numero);
        }
        for (const auto& [doc, ns] : semDocumento)
            viola(RegraSintegra::Itens54,
                  QStringLiteral("%1 (54): documento %2 sem registro 50, 51 ou 53").arg(linhas(ns), doc));
        for (const auto& [docCfop, linhasCfops] : cfopDiferente)
            viola(
                RegraSintegra::Itens54,
                QStringLiteral("%1 (54): documento %2 com CFOP %3, que o documento não tem (%4)")
                    .arg(linhas(linhasCfops.first), docCfop.first, docCfop.second,
                         QStringList(linhasCfops.second.begin(), linhasCfops.second.end()).join(QStringLiteral(", "))));
        for (const auto& [doc, d] : docs) {
            if (d.semItens) {
                if (!d.itens.linhas.empty())
                    viola(RegraSintegra::Itens54,
                          QStringLiteral("%1 (54): documento %2 cancelado, denegado ou inutilizado (%3 (50)) com itens")
                              .arg(linhas(d.itens.linhas), doc, linhas(d.linhas50)));
                continue;
            }
            if (d.itens.linhas.empty()) {
                if (d.comItens && d.total != 0)
                    viola(RegraSintegra::Itens54, QStringLiteral("%1 (50): documento %2 de %3 sem registro 54")
                                                      .arg(linhas(d.linhas50), doc, reais(d.total)));
                continue;
            }
            Soma notas;
            const auto retido = retido53.find(doc);
            notas.valor = d.total - (retido == retido53.end() ? 0 : retido->second);
            notas.base = d.base;
            const qint64 umCentavoPorLinha = static_cast<qint64>(d.itens.linhas.size());
            const QString dif = diferencas(notas, d.itens, QStringLiteral("50"), QStringLiteral("54"),
                                           {umCentavoPorLinha, umCentavoPorLinha}, false, false);
            if (!dif.isEmpty())
                viola(RegraSintegra::Itens54, QStringLiteral("documento %1, %2 (50) e %3 (54): %4")
                                                  .arg(doc, linhas(d.linhas50), linhas(d.itens.linhas), dif));
        }
    }

    // A consumer document (series D, NFC-e, ...) is summed by day in register
    // 61, its number within the day's range of its model, series and
    // sub-series; its items go to 61R. It has no register 50 or 54 line: a
    // line of the branch's own documents (issuer P) of that day and series
    // whose number lies in such a range carries a consumer document's number,
    // and so do the 54 lines of that document, and the 54 lines of no
    // document of 50, 51 or 53 whose series and number lie in a range of that
    // series. (A branch that numbers its invoices and its consumer documents
    // of one series apart on the same day would be listed too.)
    void consumidor() {
        struct Faixa {
            QString dia;
            qint64 inicial = 0, final = 0;
            int linha = 0;
            QString texto() const {
                return QStringLiteral("linha %1 (61) de %2, números %3 a %4").arg(linha).arg(dia).arg(inicial).arg(final);
            }
        };
        std::map<QString, std::vector<Faixa>> faixas;   // series -> the 61 lines
        for (const Linha& l : doTipo("61"))
            faixas[l.txt(41, 3)].push_back({l.txt(31, 8), numero(l, 46, 6), numero(l, 52, 6), l.numero});
        if (faixas.empty()) return;
        auto naFaixa = [&](const QString& serie, qint64 n, const QString& dia) -> const Faixa* {
            const auto it = faixas.find(serie);
            if (it == faixas.end()) return nullptr;
            for (const Faixa& f : it->second)
                if ((dia.isEmpty() || f.dia == dia) && n >= f.inicial && n <= f.final) return &f;
            return nullptr;
        };
        std::map<QString, const Faixa*> marcados;   // documents of 50 in a range
        std::set<QString> comDocumento;              // documents of 50 and 53; "cnpj série número" of 51
        for (const Linha& l : doTipo("50")) {
            const QString doc = documento(l.txt(3, 14), l.txt(41, 2), l.txt(43, 3), l.txt(46, 6));
            comDocumento.insert(doc);
            if (l.txt(56, 1) != u"P") continue;
            if (const Faixa* f = naFaixa(l.txt(43, 3), numero(l, 46, 6), l.txt(31, 8))) {
                marcados[doc] = f;
                viola(RegraSintegra::Consumidor, QStringLiteral("linha %1 (50): documento %2 com o número de um "
                                                                "documento ao consumidor (%3)")
                                                     .arg(l.numero)
                                                     .arg(doc, f->texto()));
            }
        }
        for (const Linha& l : doTipo("53"))
            comDocumento.insert(documento(l.txt(3, 14), l.txt(41, 2), l.txt(43, 3), l.txt(46, 6)));
        for (const Linha& l : doTipo("51"))
            comDocumento.insert(QStringLiteral("%1 série %2 número %3").arg(l.txt(3, 14), l.txt(41, 3), l.txt(44, 6)));
        std::map<QString, std::pair<std::vector<int>, const Faixa*>> itens;
        for (const Linha& l : doTipo("54")) {
            const QString doc = documento(l.txt(3, 14), l.txt(17, 2), l.txt(19, 3), l.txt(22, 6));
            const Faixa* f = nullptr;
            if (const auto m = marcados.find(doc); m != marcados.end())
                f = m->second;
            else if (!comDocumento.count(doc) &&
                     !comDocumento.count(
                         QStringLiteral("%1 série %2 número %3").arg(l.txt(3, 14), l.txt(19, 3), l.txt(22, 6))))
                f = naFaixa(l.txt(19, 3), numero(l, 22, 6), QString());
            if (!f) continue;
            auto& [ns, faixa] = itens[doc];
            ns.push_back(l.numero);
            faixa = f;
        }
        for (const auto& [doc, v] : itens)
            viola(RegraSintegra::Consumidor,
                  QStringLiteral("%1 (54): documento %2 com o número de um documento ao consumidor (%3)")
                      .arg(linhas(v.first), doc, v.second->texto()));
    }

    // The CFOP's first digit says where the operation takes place: 1 and 5
    // inside the branch's state, 2 and 6 in another state, 3 and 7 abroad
    // (entries and exits). On 50, 51 and 53 it agrees with the partner's
    // state (that of register 10 for inside, "EX" for abroad). Lines without
    // a CFOP of those digits (the voided numbers' 0000) or without a state
    // are not read.
    void cfopEstado() {
        if (m_uf.isEmpty()) return;
        static const char* const onde[] = {"dentro do estado", "fora do estado", "com o exterior"};
        auto local = [](QChar digito) {
            switch (digito.unicode()) {
                case u'1': case u'5': return 0;
                case u'2': case u'6': return 1;
                case u'3': case u'7': return 2;
                default: return -1;
            }
        };
        struct Uso {
            const char* tipo;
            int cfop;
        };
        for (const Uso u : {Uso{"50", 52}, Uso{"51", 50}, Uso{"53", 52}}) {
            // State and CFOP -> the lines.
            std::map<std::pair<QString, QString>, std::vector<int>> erradas;
            for (const Linha& l : doTipo(u.tipo)) {
                const QString cfop = l.txt(u.cfop, 4), uf = l.txt(39, 2);
                if (cfop.isEmpty() || uf.isEmpty()) continue;
                const int doCfop = local(cfop.front());
                if (doCfop < 0) continue;
                const int doParceiro = uf == u"EX" ? 2 : uf == m_uf ? 0 : 1;
                if (doCfop != doParceiro) erradas[{uf, cfop}].push_back(l.numero);
            }
            for (const auto& [ufCfop, ns] : erradas) {
                const int doParceiro = ufCfop.first == u"EX" ? 2 : ufCfop.first == m_uf ? 0 : 1;
                viola(RegraSintegra::CfopEstado,
                      QStringLiteral("%1 (%2): CFOP %3, de operação %4, com parceiro em %5 (operação %6; filial em %7)")
                          .arg(linhas(ns), QLatin1String(u.tipo), ufCfop.second,
                               QLatin1String(onde[local(ufCfop.second.front())]), ufCfop.first,
                               QLatin1String(onde[doParceiro]), m_uf));
            }
        }
    }

    static QString diaEcf(const Linha& l) { return QStringLiteral("dia %1 ECF %2").arg(l.txt(4, 8), l.txt(12, 20)); }

    // The grand total (GT) of a printer only grows: every sale adds to it and
    // nothing takes from it, so a day's 60M never carries less than the
    // printer's previous day in the file.
    void ecf60GT() {
        std::map<QString, std::pair<QString, std::pair<int, qint64>>> anterior;   // printer -> day, line, GT
        for (const Linha& l : doTipo("60M")) {
            const QString ecf = l.txt(12, 20), dia = l.txt(4, 8);
            const qint64 gt = numero(l, 74, 16);
            const auto a = anterior.find(ecf);
            if (a != anterior.end() && a->second.first <= dia && gt < a->second.second.second)
                viola(RegraSintegra::Ecf60GT,
                      QStringLiteral("linha %1 (60M): ECF %2 em %3 com totalizador geral %4, abaixo do de %5 (linha "
                                     "%6: %7)")
                          .arg(l.numero)
                          .arg(ecf, dia, reais(gt), a->second.first)
                          .arg(a->second.second.first)
                          .arg(reais(a->second.second.second)));
            if (a == anterior.end() || a->second.first <= dia) anterior[ecf] = {dia, {l.numero, gt}};
        }
    }

    // 60A sums a printer's day by rate or situation (with the day's
    // cancellations and discounts apart, CANC and DESC); 60D sums the same
    // day by product, each under its rate or situation. Where the file holds
    // 60D, a day's 60A of a rate or situation equals the sum of its 60D of
    // that rate, cent for cent, and each side has the other.
    void ecf60AD() {
        if (doTipo("60D").empty()) return;
        std::map<QString, Soma> a, d = soma60D([](const Linha& l) {
            return QStringLiteral("%1 situação %2").arg(diaEcf(l), l.txt(91, 4));
        });
        std::erase_if(d, [](const auto& k) { return !situacaoValida(k.first.section(QLatin1Char(' '), -1), "60D"); });
        for (const Linha& l : doTipo("60A")) {
            const QString situacao = l.txt(32, 4);
            // The day's totalizers apart; a code the layout does not know
            // is the other rule's to list.
            if (situacao == u"CANC" || situacao == u"DESC" || !situacaoValida(situacao, "60D")) continue;
            Soma& s = a[QStringLiteral("%1 situação %2").arg(diaEcf(l), situacao)];
            s.valor += numero(l, 36, 12);
            s.linhas.push_back(l.numero);
        }
        std::set<QString> chaves;
        for (const auto& [k, s] : a) chaves.insert(k);
        for (const auto& [k, s] : d) chaves.insert(k);
        for (const QString& k : chaves) {
            const auto ia = a.find(k), id = d.find(k);
            if (ia == a.end() || id == d.end()) {
                const bool faltaA = ia == a.end();
                viola(RegraSintegra::Ecf60AD, QStringLiteral("%1: %2 (%3) sem %4")
                                                  .arg(k, linhas(faltaA ? id->second.linhas : ia->second.linhas),
                                                       faltaA ? QStringLiteral("60D") : QStringLiteral("60A"),
                                                       faltaA ? QStringLiteral("60A") : QStringLiteral("60D")));
                continue;
            }
            if (ia->second.valor != id->second.valor)
                viola(RegraSintegra::Ecf60AD, QStringLiteral("%1, %2 (60A) e %3 (60D): valor 60A %4 ≠ soma dos 60D %5")
                                                  .arg(k, linhas(ia->second.linhas), linhas(id->second.linhas),
                                                       reais(ia->second.valor), reais(id->second.valor)));
        }
    }

    // Every 60A, 60D and 60I line belongs to the 60M of its day and printer
    // (serial number). The gross sale (venda bruta) of 60M is the sum of all
    // the day's 60A totalizers: the rates, F, I, N, ISS, and the
    // cancellations (CANC) and discounts (DESC) the printer records. Every
    // situation code is one the manual lists (situacaoValida). The gross sale
    // and grand total can be compared with the printer's own figures only in
    // the database.
    void ecf60() {
        std::map<QString, std::pair<Linha, qint64>> mestres;   // day and printer -> 60M, sum of 60A
        for (const Linha& l : doTipo("60M")) {
            const QString dia = diaEcf(l);
            if (mestres.count(dia))
                viola(RegraSintegra::Ecf60M, QStringLiteral("linhas %1 e %2 (60M): dois registros 60M do %3")
                                                 .arg(mestres.at(dia).first.numero)
                                                 .arg(l.numero)
                                                 .arg(dia));
            mestres.emplace(dia, std::make_pair(l, qint64(0)));
        }
        std::map<QString, std::vector<int>> analiticos;   // day and printer -> its 60A lines
        for (const char* tipo : {"60A", "60D", "60I"}) {
            std::map<QString, std::vector<int>> orfaos;
            std::map<QString, std::vector<int>> invalidos;
            const bool totalizador = QByteArray(tipo) == "60A";
            const int posSituacao = totalizador ? 32 : QByteArray(tipo) == "60D" ? 91 : 95;
            for (const Linha& l : doTipo(tipo)) {
                const QString dia = diaEcf(l);
                const QString situacao = l.txt(posSituacao, 4);
                if (!situacaoValida(situacao, tipo)) invalidos[situacao].push_back(l.numero);
                const auto m = mestres.find(dia);
                if (m == mestres.end()) {
                    orfaos[dia].push_back(l.numero);
                    continue;
                }
                if (totalizador) {
                    m->second.second += numero(l, 36, 12);
                    analiticos[dia].push_back(l.numero);
                }
            }
            for (const auto& [dia, ns] : orfaos)
                viola(RegraSintegra::Ecf60M,
                      QStringLiteral("%1 (%2): %3 sem registro 60M").arg(linhas(ns), QLatin1String(tipo), dia));
            for (const auto& [codigo, ns] : invalidos)
                viola(RegraSintegra::Ecf60M, QStringLiteral("%1 (%2): situação tributária \"%3\" não prevista")
                                                 .arg(linhas(ns), QLatin1String(tipo), codigo));
        }
        for (const auto& [dia, m] : mestres) {
            const qint64 vendaBruta = numero(m.first, 58, 16);
            if (vendaBruta != m.second)
                viola(RegraSintegra::Ecf60M,
                      QStringLiteral("linha %1 (60M): %2 venda bruta %3 ≠ soma dos 60A %4 (%5)")
                          .arg(m.first.numero)
                          .arg(dia, reais(vendaBruta), reais(m.second),
                               analiticos[dia].empty() ? QStringLiteral("nenhum") : linhas(analiticos[dia])));
        }
        std::map<QString, std::vector<int>> invalidos;
        for (const Linha& l : doTipo("60R"))
            if (!situacaoValida(l.txt(69, 4), "60R")) invalidos[l.txt(69, 4)].push_back(l.numero);
        for (const auto& [codigo, ns] : invalidos)
            viola(RegraSintegra::Ecf60M,
                  QStringLiteral("%1 (60R): situação tributária \"%2\" não prevista").arg(linhas(ns), codigo));
    }

    // The 60D lines summed under a key made from each line.
    template <typename Chave>
    std::map<QString, Soma> soma60D(Chave chave) {
        std::map<QString, Soma> r;
        for (const Linha& l : doTipo("60D")) {
            Soma& s = r[chave(l)];
            s.quantidade += numero(l, 46, 13);
            s.valor += numero(l, 59, 16);
            s.base += numero(l, 75, 16);
            s.icms += numero(l, 95, 13);
            s.linhas.push_back(l.numero);
        }
        return r;
    }

    // 60D sums a day's items of a printer by product and situation; 60I lists
    // them one by one with the net value of each item. Where the file holds
    // both, each 60D equals the sum of its 60I in quantity, value, base and
    // ICMS; cancelled items (CANC) are not sales and have no 60D.
    void ecf60DI() {
        if (doTipo("60D").empty() || doTipo("60I").empty()) return;
        std::map<QString, Soma> i,
            d = soma60D([](const Linha&l) {
                return QStringLiteral("%1 produto %2 situação %3").arg(diaEcf(l), l.txt(32, 14), l.txt(91, 4));
            });
        for (const Linha& l : doTipo("60I")) {
            if (l.txt(95, 4) == u"CANC") continue;
            Soma& s = i[QStringLiteral("%1 produto %2 situação %3").arg(diaEcf(l), l.txt(43, 14), l.txt(95, 4))];
            s.quantidade += numero(l, 57, 13);
            s.valor += numero(l, 70, 13);
            s.base += numero(l, 83, 12);
            s.icms += numero(l, 99, 12);
            s.linhas.push_back(l.numero);
        }
        comparaSomas(RegraSintegra::Ecf60DI, d, i, QStringLiteral("60D"), QStringLiteral("60I"), true);
    }

    // 60R sums the month's sales of a product and situation; where the file
    // holds 60D it equals the sum of the month's 60D (of every printer) in
    // quantity, value and base. Without 60D lines it cannot be compared from
    // the file.
    void ecf60R() {
        if (doTipo("60R").empty() || doTipo("60D").empty()) return;
        auto mes = [](const QString& mmaaaa, const QString& produto, const QString& situacao) {
            return QStringLiteral("mês %1 produto %2 situação %3").arg(mmaaaa, produto, situacao);
        };
        std::map<QString, Soma> r, mensal = soma60D([&](const Linha&l) {
                                       const QString dia = l.txt(4, 8);
                                       return mes(dia.mid(4, 2) + dia.left(4), l.txt(32, 14), l.txt(91, 4));
                                   });
        for (const Linha& l : doTipo("60R")) {
            Soma& s = r[mes(l.txt(4, 6), l.txt(10, 14), l.txt(69, 4))];
            s.quantidade += numero(l, 24, 13);
            s.valor += numero(l, 37, 16);
            s.base += numero(l, 53, 16);
            s.linhas.push_back(l.numero);
        }
        comparaSomas(RegraSintegra::Ecf60R, r, mensal, QStringLiteral("60R"), QStringLiteral("60D"), false);
    }

    // Each key of either side against the other. A printer records every
    // item in cents, so quantities, values and bases add up exactly; the ICMS
    // of a sum, taken on its base, may differ from the items' own amounts by
    // one cent per line of the detailed side (b).
    void comparaSomas(RegraSintegra regra, const std::map<QString, Soma>& a, const std::map<QString, Soma>& b,
                      const QString& nomeA, const QString& nomeB, bool comIcms) {
        std::set<QString> chaves;
        for (const auto& [k, s] : a) chaves.insert(k);
        for (const auto& [k, s] : b) chaves.insert(k);
        static const Soma vazia;
        for (const QString& k : chaves) {
            const auto ia = a.find(k), ib = b.find(k);
            const Soma& sa = ia == a.end() ? vazia : ia->second;
            const Soma& sb = ib == b.end() ? vazia : ib->second;
            if (ia == a.end() || ib == b.end()) {
                const bool faltaA = ia == a.end();
                viola(regra, QStringLiteral("%1: %2 (%3) sem %4")
                                 .arg(k, linhas(faltaA ? sb.linhas : sa.linhas), faltaA ? nomeB : nomeA,
                                      faltaA ? nomeA : nomeB));
                continue;
            }
            const QString dif =
                diferencas(sa, sb, nomeA, nomeB, {0, static_cast<qint64>(sb.linhas.size())}, true, comIcms);
            if (!dif.isEmpty())
                viola(regra, QStringLiteral("%1, %2 (%3) e %4 (%5): %6")
                                 .arg(k, linhas(sa.linhas), nomeA, linhas(sb.linhas), nomeB, dif));
        }
    }

    // 61R sums by month, product and rate the items of the documents that
    // register 61 sums by day (model, series, sub-series and number range).
    // 61 carries no items and a single rate per line, so the two meet only in
    // the month's totals: the ICMS base of the month's 61R lines equals that
    // of its 61 lines, within one cent per 61R line, and so does the value,
    // but for the documents' freight, insurance and other charges, which are
    // in their 61 total and in no product's line: the 61R value may fall
    // short of the 61 value, never exceed it.
    void resumo61R() {
        std::map<QString, Soma> dias, resumo;
        for (const Linha& l : doTipo("61")) {
            const QString d = l.txt(31, 8);
            Soma& s = dias[QStringLiteral("mês %1%2").arg(d.mid(4, 2), d.left(4))];
            s.valor += numero(l, 58, 13);
            s.base += numero(l, 71, 13);
            s.linhas.push_back(l.numero);
        }
        for (const Linha& l : doTipo("61R")) {
            Soma& s = resumo[QStringLiteral("mês %1").arg(l.txt(4, 6))];
            s.valor += numero(l, 37, 16);
            s.base += numero(l, 53, 16);
            s.linhas.push_back(l.numero);
        }
        std::set<QString> meses;
        for (const auto& [k, s] : dias) meses.insert(k);
        for (const auto& [k, s] : resumo) meses.insert(k);
        for (const QString& mes : meses) {
            const Soma& d = dias[mes];
            const Soma& r = resumo[mes];
            if (d.linhas.empty() || r.linhas.empty()) {
                viola(RegraSintegra::Resumo61R,
                      QStringLiteral("%1: %2 (%3) sem %4")
                          .arg(mes, linhas(d.linhas.empty() ? r.linhas : d.linhas),
                               d.linhas.empty() ? QStringLiteral("61R") : QStringLiteral("61"),
                               d.linhas.empty() ? QStringLiteral("61") : QStringLiteral("61R")));
                continue;
            }
            const qint64 umCentavoPorLinha = static_cast<qint64>(r.linhas.size());
            Soma semEncargos = d;
            semEncargos.valor = std::min(d.valor, r.valor);
            const QString dif = diferencas(semEncargos, r, QStringLiteral("61"), QStringLiteral("61R"),
                                           {umCentavoPorLinha, umCentavoPorLinha}, false, false);
            if (!dif.isEmpty())
                viola(RegraSintegra::Resumo61R,
                      QStringLiteral("%1, %2 (61) e %3 (61R): %4").arg(mes, linhas(d.linhas), linhas(r.linhas), dif));
        }
    }

    // Every 71 lists an invoice carried under a freight bill of register 70:
    // the same model, series, sub-series and number. The CNPJ of 70 is the
    // carrier's for a bill received and the contracting party's for one
    // issued, that of 71 always the contracting party's, so the CNPJ is not
    // part of the match.
    void frete71() {
        auto conhecimento = [](const Linha& l) {
            const QString subserie = l.txt(44, 2);
            return QStringLiteral("modelo %1 série %2%3 número %4")
                .arg(l.txt(41, 2), l.txt(43, 1),
                     subserie.isEmpty() ? QString() : QStringLiteral(" subsérie ") + subserie, l.txt(46, 6));
        };
        std::set<QString> conhecimentos;
        for (const Linha& l : doTipo("70")) conhecimentos.insert(conhecimento(l));
        std::map<QString, std::vector<int>> orfaos;
        for (const Linha& l : doTipo("71"))
            if (!conhecimentos.count(conhecimento(l))) orfaos[conhecimento(l)].push_back(l.numero);
        for (const auto& [c, ns] : orfaos)
            viola(RegraSintegra::Frete71,
                  QStringLiteral("%1 (71): conhecimento %2 sem registro 70").arg(linhas(ns), c));
    }

    // Register 90 repeats the CNPJ and state registration of register 10,
    // counts the lines of every type 50 to 88 (two-digit types; 10, 11 and 90
    // not counted) and, in its pair 99, every line of the file; position 126
    // of each 90 line is the number of 90 lines.
    void totais90() {
        const auto& r90 = doTipo("90");
        if (r90.empty()) {
            viola(RegraSintegra::Totais90, QStringLiteral("o arquivo não tem registro 90"));
            return;
        }
        std::map<QByteArray, qint64> declarados, contados;
        std::map<QByteArray, std::vector<int>> onde;
        for (const Linha& l : m_todas) {
            const QByteArray t = l.texto.left(2);
            if (t != "10" && t != "11" && t != "90") ++contados[t];
        }
        const auto& r10 = doTipo("10");
        for (const Linha& l : r90) {
            if (!r10.empty() && l.campo(3, 28) != r10.front().campo(3, 28))
                viola(RegraSintegra::Totais90,
                      QStringLiteral("linha %1 (90): CNPJ e inscrição \"%2\" diferentes dos do registro 10 \"%3\"")
                          .arg(l.numero)
                          .arg(l.txt(3, 28), r10.front().txt(3, 28)));
            if (l.campo(126, 1) != QByteArray::number(static_cast<qsizetype>(r90.size())))
                viola(RegraSintegra::Totais90,
                      QStringLiteral("linha %1 (90): posição 126 \"%2\", o arquivo tem %3 registros 90")
                          .arg(l.numero)
                          .arg(l.txt(126, 1))
                          .arg(r90.size()));
            for (int p = 31; p + 10 <= 126; p += 10) {
                const QByteArray par = l.campo(p, 10);
                if (par.trimmed().isEmpty()) break;
                declarados[par.left(2)] += numero(l, p + 2, 8);
                onde[par.left(2)].push_back(l.numero);
            }
        }
        if (!declarados.count("99"))
            viola(RegraSintegra::Totais90,
                  QStringLiteral("linha %1 (90): sem o total de linhas (99)").arg(r90.back().numero));
        else if (declarados["99"] != static_cast<qint64>(m_todas.size()))
            viola(RegraSintegra::Totais90, QStringLiteral("%1 (90): total de linhas %2, o arquivo tem %3")
                                               .arg(linhas(onde["99"]))
                                               .arg(declarados["99"])
                                               .arg(m_todas.size()));
        declarados.erase("99");
        std::set<QByteArray> tipos;
        for (const auto& [t, n] : declarados) tipos.insert(t);
        for (const auto& [t, n] : contados) tipos.insert(t);
        for (const QByteArray& t : tipos)
            if (declarados[t] != contados[t])
                viola(RegraSintegra::Totais90,
                      QStringLiteral("%1 (90): tipo %2 declara %3 linhas, o arquivo tem %4")
                          .arg(linhas(onde.count(t) ? onde[t] : std::vector<int>{r90.back().numero}),
                               QString::fromLatin1(t))
                          .arg(declarados[t])
                          .arg(contados[t]));
    }
};

}   // namespace

std::vector<ViolacaoSintegra> ConfereRegistrosSintegra(const QByteArray& arquivo) {
    return Conferencia(arquivo).confere();
}

QString NomeRegraSintegra(RegraSintegra regra) {
    switch (regra) {
        case RegraSintegra::Leitura:
            return QStringLiteral("leitura");
        case RegraSintegra::Produto75:
            return QStringLiteral("produtos x 75");
        case RegraSintegra::Itens54:
            return QStringLiteral("54 x 50");
        case RegraSintegra::Consumidor:
            return QStringLiteral("50/54 x 61");
        case RegraSintegra::CfopEstado:
            return QStringLiteral("CFOP x UF");
        case RegraSintegra::Ecf60M:
            return QStringLiteral("60A/60D/60I x 60M");
        case RegraSintegra::Ecf60GT:
            return QStringLiteral("GT do 60M");
        case RegraSintegra::Ecf60AD:
            return QStringLiteral("60A x 60D");
        case RegraSintegra::Ecf60DI:
            return QStringLiteral("60D x 60I");
        case RegraSintegra::Ecf60R:
            return QStringLiteral("60R x 60D");
        case RegraSintegra::Resumo61R:
            return QStringLiteral("61R x 61");
        case RegraSintegra::Frete71:
            return QStringLiteral("71 x 70");
        case RegraSintegra::Totais90:
            return QStringLiteral("90");
    }
    return QString();
}

QString ResumoViolacoes(const std::vector<ViolacaoSintegra>& violacoes, int exemplosPorRegra) {
    std::map<RegraSintegra, std::vector<const ViolacaoSintegra*>> porRegra;
    for (const ViolacaoSintegra& v : violacoes) porRegra[v.regra].push_back(&v);
    QString r;
    for (const auto& [regra, vs] : porRegra) {
        r += QStringLiteral("[%1] %2 violação(ões)\n").arg(NomeRegraSintegra(regra)).arg(vs.size());
        for (size_t i = 0; i < vs.size() && i < static_cast<size_t>(exemplosPorRegra); ++i)
            r += QStringLiteral("  %1\n").arg(vs[i]->mensagem);
        if (vs.size() > static_cast<size_t>(exemplosPorRegra))
            r += QStringLiteral("  … e mais %1\n").arg(vs.size() - static_cast<size_t>(exemplosPorRegra));
    }
    return r;
}
