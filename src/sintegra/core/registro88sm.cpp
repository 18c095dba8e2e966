// Registers 88SME and 88SMS: a month without incoming (88SME) or outgoing
// (88SMS) documents. The gathering gives each table one row at most.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

namespace {

void grava(TEscritorSintegra& e, const QString& registro, const TTabela88SM& tabela) {
    if (tabela.Vazia()) return;
    e.Andamento().Texto(0, QStringLiteral("Gravando Registro 88 (%1)").arg(registro.mid(2)));
    for (const TRegistro88SM& r : tabela) {
        TLinhaSintegra l = e.NovaLinha(registro, QStringLiteral("filial %1").arg(e.DM().CodEmpresa()));
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14).Texto(QStringLiteral("Mensagem"), r.Mensagem, 34).Brancos(73);
        e.Grava(l);
    }
}

}  // namespace

void GravaRegistro88SME(TEscritorSintegra& e) { grava(e, QStringLiteral("88SME"), e.DM().Tipo88SME); }

void GravaRegistro88SMS(TEscritorSintegra& e) { grava(e, QStringLiteral("88SMS"), e.DM().Tipo88SMS); }
