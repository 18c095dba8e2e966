/*
 * Works out the codes that the fiscal printer stages and the register 60 writer share, and reads
 * the printers' closings of the period. The text functions hold no state: each trims what it is
 * given where blanks matter and maps it to a register code. NormalizaCodigo60 tries CodigoValido60
 * first and falls back on CodigoTotalizador60. DiasEncerramentos asks LeChavesECF how the tables
 * are laid out, queries ENCERRA accordingly and keeps the result in the data module's run cache.
 */
#include "sintegra/core/ecf.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "base/criptografia.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

namespace sintegra {

QString NumeroMaquina(const QString& maquina) {
    const QString m = Apara(maquina);
    // Only three characters after the first are kept, so "00012" also gives "001", and numbers
    // that differ only in their first character give the same result.
    return m.size() > 3 ? m.mid(1, 3) : m;
}

QString DecodificaSerie(const QString& codificado, const QString& maquina) {
    const QString codigo = Apara(codificado);
    try {
        // The key is the number of three-digit groups: nine digits give 3. It depends on the
        // length, so the blanks must be trimmed before it is computed.
        return Apara(DecodificaSenha(codigo, static_cast<quint16>(codigo.size() / 3)));
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("O número de série do ECF %1 no cadastro dos ECFs (PDVFISC) não está "
                                  "codificado como o sistema o grava: %2")
                       .arg(Apara(maquina), mensagemDe(e)));
    }
}

QString CodigoAliquotaECF(const QString& tipoProd, const QString& tipoAliqZero, double aliqIcms) {
    if (Apara(tipoProd) == QLatin1String("S")) return QStringLiteral("ISS");
    const QString zero = Apara(tipoAliqZero);
    // The kind of zero rate is tested before the rate itself, so "1" gives "N" even when aliqIcms
    // is 18.
    if (zero == QLatin1String("1")) return QStringLiteral("N");
    if (zero == QLatin1String("2")) return QStringLiteral("F");
    if (zero == QLatin1String("3")) return QStringLiteral("I");
    if (aliqIcms != 0) return FormataValor(4, 0, aliqIcms * 100);
    return QStringLiteral("I");
}

bool AliquotaTributada(const QString& codigo) {
    const QString c = Apara(codigo);
    for (const char* t : {"N", "ISS", "F", "I", "CANC", "DESC"})
        if (c == QLatin1String(t)) return false;
    return !c.isEmpty();
}

QString CodigoTotalizador60(const QString& totalizador) {
    const QString aparado = Apara(totalizador);
    const QString maiusculo = aparado.toUpper();
    // These must leave before the last line, which would turn "AT" into "A" and "OP" into "O".
    if (maiusculo == QLatin1String("AT") || maiusculo == QLatin1String("OP") || maiusculo == QLatin1String("OPNF"))
        return QString();
    // Tested on the text as given, not on the capitals, so "s01" is no service here and ends as
    // "S".
    if (totalizador.contains(QLatin1Char('S'))) return QStringLiteral("ISS");
    if (maiusculo == QLatin1String("CAN-T")) return QStringLiteral("CANC");
    if (aparado == QLatin1String("DT")) return QStringLiteral("DESC");   // in capitals only
    if (maiusculo.startsWith(QLatin1Char('T'))) return maiusculo.mid(1, 4);   // T1800: the rate
    return maiusculo.left(1);
}

namespace {

bool ehAliquota(const QString& c) {
    if (c.size() != 4) return false;
    for (QChar ch : c)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

bool CodigoValido60(const QString& codigo, TRegistroECF registro) {
    if (ehAliquota(codigo)) return true;
    for (const char* c : {"F", "I", "N", "ISS"})
        if (codigo == QLatin1String(c)) return true;
    if (codigo == QLatin1String("CANC")) return registro == TRegistroECF::R60A || registro == TRegistroECF::R60I;
    if (codigo == QLatin1String("DESC")) return registro == TRegistroECF::R60A;
    return false;
}

QString NormalizaCodigo60(const QString& codigo) {
    const QString maiusculo = Apara(codigo).toUpper();
    // The 60A set is the widest of the four, so it accepts whatever another register allows. The
    // test must come before the totalizer reading, which would turn "1800" into "1", "CANC" into
    // "C" and "DESC", for its capital S, into "ISS".
    if (CodigoValido60(maiusculo, TRegistroECF::R60A)) return maiusculo;
    // Gets the stored text, not the capitals, because the "S" and "DT" tests depend on case.
    const QString totalizador = CodigoTotalizador60(codigo);
    return totalizador.isEmpty() ? Apara(codigo) : totalizador;
}

TChavesECF LeChavesECF(TDMSintegra& dm) {
    TChavesECF c;
    c.porFilial = dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("PDVFISC"), QStringLiteral("CODEMPRESA"));
    c.comCancelamento =
        c.porFilial && dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("ENCERRA"), QStringLiteral("CANCELADO"));
    return c;
}

}  // namespace sintegra

const std::vector<sintegra::TDiaEncerramentos>& TDMSintegra::DiasEncerramentos() {
    if (!m_dados->diasEncerramentos) {
        const bool porFilial = sintegra::LeChavesECF(*this).porFilial;
        firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
            "SELECT MAQUINA, DT_MOVIMENTO, MIN(CUPOM), MAX(CUPOM), COUNT(*) FROM ENCERRA "
            "WHERE DT_MOVIMENTO BETWEEN ? AND ?%1 GROUP BY MAQUINA, DT_MOVIMENTO ORDER BY MAQUINA, DT_MOVIMENTO")
                                                           .arg(porFilial ? QStringLiteral(" AND CODEMPRESA = ?") : QString()));
        q.Liga(0, DataInicialData()).Liga(1, DataFinalData());
        // The third placeholder exists only when the branch condition was put into the statement,
        // so both must follow the same flag.
        if (porFilial) q.Liga(2, CodEmpresa());
        q.Executa();
        std::vector<sintegra::TDiaEncerramentos> dias;
        while (q.Proxima()) dias.push_back({q.Texto(0), q.Nulo(0), q.Data(1), q.Texto(2), q.Texto(3), q.Inteiro(4)});
        // Stored only after the whole read, so a failure midway leaves the cache unset and the
        // next call queries again. A period without closings is kept as an empty list and not
        // queried twice.
        m_dados->diasEncerramentos = std::move(dias);
    }
    return *m_dados->diasEncerramentos;
}
