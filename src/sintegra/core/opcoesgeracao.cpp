/*
 * Turns a "name=value" string into an assignment to one field of the options. A table maps each
 * accepted name to a setter bound to a member pointer, and the setter for the field's type parses
 * the value and reports whether it took it. DefineOpcao splits the string, looks up the name and
 * passes on the setter's answer, so an unknown name and a refused value both come back as false.
 */
#include "sintegra/core/opcoesgeracao.h"

#include <QRegularExpression>
#include <functional>
#include <map>

namespace {

using Atribui = std::function<bool(TOpcoesGeracao&, const QString&)>;

// The returned setter keeps only the member pointer and receives the options object at each call,
// so one table serves any instance.
Atribui logico(bool TOpcoesGeracao::*campo) {
    return [campo](TOpcoesGeracao& o, const QString& v) {
        const QString s = v.toLower();
        // An empty value counts as true, which lets a bare "ckECF" set the flag; case is ignored,
        // so "SIM" works too.
        if (s.isEmpty() || s == QLatin1String("1") || s == QLatin1String("sim") || s == QLatin1String("s")) {
            o.*campo = true;
            return true;
        }
        if (s == QLatin1String("0") || s == QLatin1String("nao") || s == QLatin1String("n")) {
            o.*campo = false;
            return true;
        }
        // Any other word is refused and the flag keeps its earlier value.
        return false;
    };
}

Atribui inteiro(int TOpcoesGeracao::*campo) {
    return [campo](TOpcoesGeracao& o, const QString& v) {
        bool ok = false;
        // An empty text does not convert, so an integer option named without a value is refused.
        o.*campo = v.toInt(&ok);
        return ok;
    };
}

Atribui texto(QString TOpcoesGeracao::*campo) {
    return [campo](TOpcoesGeracao& o, const QString& v) {
        o.*campo = v;
        return true;
    };
}

// A date option; empty (or the empty mask of a date box) when not used.
Atribui data(QString TOpcoesGeracao::*campo) {
    return [campo](TOpcoesGeracao& o, const QString& v) {
        // With the slashes and blanks gone, an unfilled mask such as "  /  /    " is empty and
        // passes; "01/02/24" is refused before the field is touched.
        if (!QString(v).remove(QLatin1Char('/')).trimmed().isEmpty() && !DataComAnoDeQuatroAlgarismos(v)) return false;
        o.*campo = v;
        return true;
    };
}

const std::map<QString, Atribui>& camposOpcoes() {
    using O = TOpcoesGeracao;
    // Built on the first call and shared afterwards. Names match exactly, including case, and a
    // field without an entry, such as DataInicial, cannot be set by name.
    static const std::map<QString, Atribui> campos = {
        {QStringLiteral("DataEstoque"), data(&O::DataEstoque)},
        {QStringLiteral("DataInventarioSapi"), data(&O::DataInventarioSapi)},
        {QStringLiteral("dataMudancaST"), data(&O::dataMudancaST)},
        {QStringLiteral("ckECF"), logico(&O::ckECF)},
        {QStringLiteral("ckNfSaidC"), logico(&O::ckNfSaidC)},
        {QStringLiteral("ckNfEntrC"), logico(&O::ckNfEntrC)},
        {QStringLiteral("GeraInventario"), logico(&O::GeraInventario)},
        {QStringLiteral("GeraSAPI"), logico(&O::GeraSAPI)},
        {QStringLiteral("CkSAPIEst"), logico(&O::CkSAPIEst)},
        {QStringLiteral("GeraGAM"), logico(&O::GeraGAM)},
        {QStringLiteral("GeraRestituicaoST"), logico(&O::GeraRestituicaoST)},
        {QStringLiteral("GNRE"), logico(&O::GNRE)},
        {QStringLiteral("AjustaCentavos"), logico(&O::AjustaCentavos)},
        {QStringLiteral("Gera60D"), logico(&O::Gera60D)},
        {QStringLiteral("Gera60I"), logico(&O::Gera60I)},
        {QStringLiteral("MostraMensagens"), logico(&O::MostraMensagens)},
        {QStringLiteral("EstAtualOuEmData"), inteiro(&O::EstAtualOuEmData)},
        {QStringLiteral("PrecoInventario"), inteiro(&O::PrecoInventario)},
        {QStringLiteral("TipoCusto"), inteiro(&O::TipoCusto)},
        {QStringLiteral("reg88SME"), logico(&O::reg88SME)},
        {QStringLiteral("reg88SMS"), logico(&O::reg88SMS)},
        {QStringLiteral("reg88EAN"), logico(&O::reg88EAN)},
        {QStringLiteral("reg88DV"), logico(&O::reg88DV)},
        {QStringLiteral("reg88STETSTITNF"), logico(&O::reg88STETSTITNF)},
        {QStringLiteral("SerieUEmBranco"), logico(&O::SerieUEmBranco)},
        {QStringLiteral("ConverterUnidadeNF"), logico(&O::ConverterUnidadeNF)},
        {QStringLiteral("UsaRefFabricanteCodBarra"), logico(&O::UsaRefFabricanteCodBarra)},
        {QStringLiteral("GeraDecreto47547"), logico(&O::GeraDecreto47547)},
        {QStringLiteral("Gera60R"), logico(&O::Gera60R)},
        {QStringLiteral("AjustaPreco60I"), logico(&O::AjustaPreco60I)},
        {QStringLiteral("ConsideraProdDesativado"), texto(&O::ConsideraProdDesativado)},
        {QStringLiteral("ConsideraNotasInutilizadas"), texto(&O::ConsideraNotasInutilizadas)},
    };
    return campos;
}

}  // namespace

bool DataComAnoDeQuatroAlgarismos(const QString& texto) {
    static const QRegularExpression forma(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    // Only the shape is checked, not the calendar: "1/2/2024" passes, and so does "31/02/2024".
    return forma.match(texto.trimmed()).hasMatch();
}

bool DefineOpcao(TOpcoesGeracao& opcoes, const QString& opcao) {
    // The first "=" splits: in "DataEstoque=31/01/2024" it is at 11, so the name is the first 11
    // characters and the value starts at 12. Later "=" signs stay in the value.
    const qsizetype igual = opcao.indexOf(QLatin1Char('='));
    const auto it = camposOpcoes().find(igual < 0 ? opcao : opcao.left(igual));
    return it != camposOpcoes().end() && it->second(opcoes, igual < 0 ? QString() : opcao.mid(igual + 1));
}
