#include "signon/core/sessaologin.h"

#include "base/datas.h"
#include "base/globais.h"
#include "data/sessao.h"
#include "signon/core/globaislogin.h"

void PreencheSessao() {
    TSessao& sessao = TSessao::getInstancia();
    sessao.setFilialLogada(CodEmpresaLogada.get());
    sessao.setColFiliais();
    sessao.setEmpresa(NomeEmpresaGeral.get());
    QDate data;
    if (!ConverteData(DataMovimentoTexto.get(), &data)) data = QDate::currentDate();
    sessao.setDataMovimento(data.startOfDay());
    sessao.setUsuarioLogado(UsuarioLogadoLogin.get());
    sessao.setSistema(CodigoSistemaAtual.get());
    sessao.setVersao(QString::fromLatin1(VersaoPrograma));
}
