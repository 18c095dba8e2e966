#include "sintegra/core/ecf.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "base/criptografia.h"
#include "sintegra/core/dmsintegra.h"

namespace sintegra {

QString NumeroMaquina(const QString& maquina) {
    const QString m = Apara(maquina);
    return m.size() > 3 ? m.mid(1, 3) : m;
}

QString DecodificaSerie(const QString& codificado, const QString& maquina) {
    const QString codigo = Apara(codificado);
    try {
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

TChavesECF LeChavesECF(TDMSintegra& dm) {
    TChavesECF c;
    c.porFilial = dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("PDVFISC"), QStringLiteral("CODEMPRESA"));
    c.comCancelamento =
        c.porFilial && dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("ENCERRA"), QStringLiteral("CANCELADO"));
    return c;
}

}  // namespace sintegra
