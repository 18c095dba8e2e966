/*
 * Turns a user's rows in the database into an enabled menu and a list of window levels.
 * CarregaDireitos loads the rights, AplicaDireitos walks the menu tree with them and builds a
 * TResultadoDireitos, and RegistraAcessos copies that result to the access table and the session.
 * The walk itself touches neither the database nor the session, so the levels take effect only
 * once RegistraAcessos runs.
 */
#include "signon/core/direitosmenu.h"

#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"
#include "data/sessao.h"
#include "signon/core/consultaslogin.h"
#include "signon/core/usuariologin.h"

TDireitosUsuario CarregaDireitos(const QSqlDatabase& conexao, const QString& login, const QString& sistema) {
    TDireitosUsuario d;
    d.Login = login;
    const auto usuario = LeUsuarioLogin(conexao, login);
    // The tests run from cheapest to dearest: ACESSOMODULO is queried only when neither the login
    // nor the Alfa marker already gives total access.
    d.Total = LoginMestre(login) || (usuario && usuario->Alfa == QLatin1String(MarcadorAcessoTotal)) ||
              TipoAcessoModulo(conexao, sistema, login) == 1;
    // Niveis stays empty for a user with total access, which is why nivelDe tests Total before it
    // looks in the map.
    if (d.Total) return d;

    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("select OpcaoMenu, NivelAcess from Acessos")
            << QStringLiteral("where SistemaC = :PSistema and Usuario = :PUsuario");
    q.ParamByName(QStringLiteral("PSistema")) = sistema;
    q.ParamByName(QStringLiteral("PUsuario")) = login;
    q.Open();
    // Keys are kept as stored, while nivelDe searches with the item's name in capitals. Should two
    // rows share an option, the later one read wins.
    for (; !q.Eof(); q.Next())
        d.Niveis[q.FieldByName(QStringLiteral("OPCAOMENU")).toString()] = q.FieldByName(QStringLiteral("NIVELACESS")).toString();
    q.Close();
    return d;
}

namespace {

struct Passeio {
    const TDireitosUsuario& direitos;
    const std::function<void()>& aoRegistrar;
    TResultadoDireitos resultado;
    std::vector<QString> forms;  // the access table as it grows

    bool temForm(const QString& form) const {
        for (const QString& f : forms)
            if (f == form) return true;
        return false;
    }
    // The search list keeps 50 characters of the form, but the result keeps the whole name.
    void registra(const QString& form, const QString& nivel) {
        forms.push_back(form.left(50));
        resultado.Acessos.emplace_back(form, nivel);
    }

    // An empty result means no right. PREVENDA borrows the level of DAV only when it has no row of
    // its own: with PREVENDA "0" and DAV "3" the answer is "0".
    QString nivelDe(const QString& nomeMaiusculo) const {
        if (direitos.Total) return QStringLiteral("3");
        auto it = direitos.Niveis.find(nomeMaiusculo);
        if (it == direitos.Niveis.end() && nomeMaiusculo == QLatin1String("PREVENDA"))
            it = direitos.Niveis.find(QStringLiteral("DAV"));
        return it == direitos.Niveis.end() ? QString() : it->second.left(1);
    }

    void interrompe(const TItemMenu& item, const QString& texto) {
        resultado.Interrompido = true;
        resultado.Mensagem = QStringLiteral("O item de menu ") + item.Nome.toUpper() + QStringLiteral(": ") + item.Legenda + texto;
    }

    // True when at least one descendant of item was enabled.
    bool habilita(TItemMenu& item) {
        bool algum = false;
        for (TItemMenu& filho : item.Filhos) {
            filho.Habilitado = false;
            // A submenu is enabled only through its descendants; its own name, hint and level are
            // not examined.
            if (!filho.Filhos.empty()) {
                if (habilita(filho)) {
                    filho.Habilitado = item.Habilitado = algum = true;
                }
                // Flags already set to true are left behind here; AplicaDireitos clears the whole
                // tree after an interruption.
                if (resultado.Interrompido) return false;
                continue;
            }
            const QString nome = filho.Nome.toUpper();
            const QString nivel = nivelDe(nome);
            // The design checks below apply only from here on, so a badly designed item does not
            // stop a user who has no right to it.
            if (!nivel.isEmpty() && nivel != QLatin1String("0")) {
                if (nome.size() > 8) {
                    interrompe(filho, QStringLiteral(" possui mais de 8 caracteres.\rAltere esse item para iniciar o sistema."));
                    return false;
                }
                if (!filho.Dica.isEmpty()) {
                    if (filho.Dica != QLatin1String("Sair")) {
                        const QStringList pecas = filho.Dica.split(QLatin1Char(';'));
                        // Forms before the last are recorded without a search, the last only when
                        // new. The hint "A;B;A" records A and B, and the final A is skipped
                        // because the first step already added it.
                        for (int i = 0; i + 1 < pecas.size(); ++i) registra(pecas[i].toUpper(), nivel);
                        const QString ultima = pecas.last().toUpper();
                        if (!temForm(ultima.left(50))) registra(ultima, nivel);
                    }
                    filho.Habilitado = item.Habilitado = algum = true;
                    if (aoRegistrar) aoRegistrar();
                } else if (filho.Legenda != QLatin1String("-")) {
                    interrompe(filho, QStringLiteral(" Está sem o hint definido.\r Preencha o campo hint com o nome do form."));
                    return false;
                }
            }
            // This item is enabled whatever the rights, but does not count towards the parent: a
            // submenu holding nothing else usable stays disabled.
            if (filho.Dica == QLatin1String("Sair")) filho.Habilitado = true;
        }
        return algum;
    }
};

void desabilitaTudo(TItemMenu& item) {
    item.Habilitado = false;
    for (TItemMenu& f : item.Filhos) desabilitaTudo(f);
}

}  // namespace

TResultadoDireitos AplicaDireitos(TItemMenu& raiz, const TDireitosUsuario& direitos,
                                  const std::vector<QString>& formsExistentes,
                                  const std::function<void()>& aoRegistrar) {
    Passeio p{direitos, aoRegistrar, {}, formsExistentes};
    // Brings the given forms to the same shape as those added by registra, capitals and 50
    // characters, or temForm would miss them.
    for (QString& f : p.forms) f = f.toUpper().left(50);
    raiz.Habilitado = false;
    const bool algum = p.habilita(raiz);
    if (p.resultado.Interrompido) {
        desabilitaTudo(raiz);
        p.resultado.Acessos.clear();
        return p.resultado;
    }
    p.resultado.RaizHabilitada = algum;
    raiz.Habilitado = algum;
    return p.resultado;
}

void RegistraAcessos(const TResultadoDireitos& resultado) {
    TSessao& sessao = TSessao::getInstancia();
    // Emptied before the interruption test, so that an interrupted walk does not leave the levels
    // of an earlier login in force.
    sessao.limpaNiveisAcesso();
    if (resultado.Interrompido) return;
    for (const auto& [form, nivel] : resultado.Acessos) {
        TabelaAcessos::adiciona(form, nivel);
        sessao.setNivelAcesso(nivel, form);
    }
}
