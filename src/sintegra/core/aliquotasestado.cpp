// Look-ups of the invoice stages about the states: the internal ICMS rate of
// a state and whether the freight's ICMS is computed per state. Both are
// read once per run.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

double TDMSintegra::AliquotaInternaEstado(const QString& estado) {
    const QString uf = Apara(estado);
    if (uf.isEmpty()) return 0;
    if (const auto it = m_aliquotasEstado.constFind(uf); it != m_aliquotasEstado.constEnd()) return it.value();
    QSqlQuery q = Prepara(m_cnVeltraxLocal, QStringLiteral("SELECT ALIQICM FROM ESTADOS WHERE ESTADO = :PEstado"));
    q.bindValue(QStringLiteral(":PEstado"), uf);
    Executa(q);
    const double aliquota = q.next() ? Numero(q, QStringLiteral("ALIQICM")) : 0;   // null: 0
    m_aliquotasEstado.insert(uf, aliquota);
    return aliquota;
}

bool TDMSintegra::ICMSFreteNoEstado() {
    if (!m_icmsFreteNoEstado) {
        QSqlQuery q = Prepara(m_cnVeltraxLocal, QStringLiteral("SELECT ICMSFRETEESTADO FROM PARATLM"));
        Executa(q);
        m_icmsFreteNoEstado = q.next() && Apara(Texto(q, QStringLiteral("ICMSFRETEESTADO"))) == QLatin1String("S");
    }
    return *m_icmsFreteNoEstado;
}
