// Look-up of the invoice stages about the states: the internal ICMS rate of
// a state, read once per run.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"

using namespace sintegra;

double TDMSintegra::AliquotaInternaEstado(const QString& estado) {
    const QString uf = Apara(estado);
    if (uf.isEmpty()) return 0;
    const sintegra::TEstadoCadastro* e = Cadastros().Estado(uf);
    return e ? e->Aliqicm : 0;   // null: 0
}
