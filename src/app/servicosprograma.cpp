#include "app/servicosprograma.h"

#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "services/registroslogin.h"
#include "signon/core/globaislogin.h"
#include "signon/ui/servicostelasenha.h"
#include "sintegra/ui/configalertafiscalcontroller.h"
#include "widgets/registrorotina.h"

TServicosLogin ServicosLoginPrograma() {
    TServicosLogin s;
    s.RegistraRotina = [](const QString& rotina) { RegistraRotina(rotina); };
    PreencheServicosTelaSenha(s);
    s.RegistrosAposOk = [] {
        PRegistrosAposLogin(TMenuPrinConexoes::CnVeltrax(),
                            {NomeEmpresaGeral.get(), CodigoClienteKestro.get(), CodEmpresaLogada.get(),
                             UsuarioLogadoLogin.get(), CodigoSistemaAtual.get(), TextoVersao.get()});
    };
    // The monthly fiscal alert after a typed login.
    s.VerificaAlertaFiscal = [](const QString& codEmpresa) {
        TConfigAlertaFiscalController::VerificaAlerta(codEmpresa);
    };
    return s;
}
