#include "base/globais.h"

const char* const VersaoPrograma = "v.29.06da0(QZ)";

ValorGlobal<QString> CodigoSistemaAtual;
ValorGlobal<QString> CodEmpresaLogada;
ValorGlobal<QString> UsuarioLogadoLogin;
ValorGlobal<QString> NomeEmpresaGeral;
ValorGlobal<QString> NomeEmpresaRelatorio;
ValorGlobal<QString> TituloJanelaPrincipal;
ValorGlobal<int> AnoBaseGlobal;
ValorGlobal<QString> UrlDataAnalytics;
ValorGlobal<QString> TokenDataAnalytics;
ValorGlobal<QString> TextoVersao;
ValorGlobal<bool> EncerramentoPedido;

void LimpaGlobais() {
    for (ValorGlobal<QString>* v : {&CodigoSistemaAtual, &CodEmpresaLogada, &UsuarioLogadoLogin, &NomeEmpresaGeral,
                                    &NomeEmpresaRelatorio, &TituloJanelaPrincipal, &UrlDataAnalytics,
                                    &TokenDataAnalytics, &TextoVersao})
        v->limpa();
    AnoBaseGlobal.limpa();
    EncerramentoPedido.limpa();
}
