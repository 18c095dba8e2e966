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
    const sintegra::TEstadoCadastro* e = Cadastros().Estado(uf);
    return e ? e->Aliqicm : 0;   // null: 0
}

bool TDMSintegra::ICMSFreteNoEstado() {
    if (!m_icmsFreteNoEstado) {
        QSqlQuery q = Prepara(m_cnVeltraxLocal, QStringLiteral("SELECT ICMSFRETEESTADO FROM PARATLM"));
        Executa(q);
        m_icmsFreteNoEstado = q.next() && Apara(Texto(q, QStringLiteral("ICMSFRETEESTADO"))) == QLatin1String("S");
    }
    return *m_icmsFreteNoEstado;
}
