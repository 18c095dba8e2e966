#include "data/chatkestro.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "data/sessao.h"
#include "data/cadusua.h"
#include "data/parametros.h"
#include "data/parametrosbo.h"

#include <QUrl>

TChatKestroBO& TChatKestroBO::getInstancia() {
    static TChatKestroBO* instancia = new TChatKestroBO();
    return *instancia;
}

QString TChatKestroBO::montaLink(const QString& modelo, const QString& nome, const QString& codigoCliente) {
    QString link = modelo;
    QString n = nome;
    n.replace(QLatin1Char(' '), QStringLiteral("%20"));
    link.replace(QStringLiteral("$nome"), n, Qt::CaseInsensitive);
    link.replace(QStringLiteral("$codcliente"), ZeroEsquerda(codigoCliente, 8), Qt::CaseInsensitive);
    return link;
}

QString TChatKestroBO::getLink() const {
    const auto parafat = TParametrosBO::getInstancia()->getParafat();
    if (!parafat) throw Erro(QStringLiteral("Parâmetros de faturamento não encontrados."));
    QString modelo;
    switch (parafat->MudarChat()) {
    case 1: modelo = parafat->LinkChatKestro1(); break;
    case 2: modelo = parafat->LinkChatKestro2(); break;
    default: modelo = parafat->LinkChatKestro(); break;
    }
    const TSessao& sessao = TSessao::getInstancia();
    const auto usuario = sessao.getUsuarioLogado();
    if (!usuario) throw Erro(QStringLiteral("Usuário logado não definido."));
    const QString nome = usuario->Nome().trimmed().isEmpty() ? usuario->Usuario() : usuario->Nome();
    return montaLink(modelo, nome, sessao.getCodigoCliente());
}
