// Gathering stages of TDMSintegra that are not built yet: each does nothing.
// A stage that gets its own source file loses its body here.

#include "sintegra/dmsintegra.h"

void TDMSintegra::VerificaEncerramentosECF() {}
void TDMSintegra::GeraNotasSaida() {}
void TDMSintegra::VerificaSequenciaNotas() {}
void TDMSintegra::VerificaCTeInutilizados() {}
void TDMSintegra::VerificaCTe() {}
void TDMSintegra::GeraRegistros60() {}
void TDMSintegra::GeraNotasEntrada() {}
void TDMSintegra::GeraConhecimentosFrete() {}
void TDMSintegra::VerificaInventario() {}
void TDMSintegra::VerificaInventarioSAPI() {}
void TDMSintegra::VerificaInventarioGAM() {}
void TDMSintegra::VerificaSemEntradas() {}
void TDMSintegra::VerificaSemSaidas() {}
void TDMSintegra::VerificaCodigoBarras() {}
void TDMSintegra::VerificaDevolucoes() {}
void TDMSintegra::VerificaEstoqueST() {}
void TDMSintegra::VerificaDecretoMG(const QString&) {}
