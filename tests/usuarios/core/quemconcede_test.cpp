// Who may give what in the user registration: operators of every kind try
// every kind of change on ADMIN, MESTRE, themselves, another user and a new
// user as the window starts him (cleared limits, the boxes it ticks, the
// widest access type the operator may give). Whatever is tried and let
// through, no operator ends with more than he had, and a user saved by an
// operator without total access gets nothing new that the operator lacks; a
// value the window gives every new user is no grant.

#include "usuarios/core/cadastrousuario.h"

#include "base/criptografia.h"
#include "signon/core/direitosmenu.h"
#include "signon/core/usuariologin.h"
#include "support/bancoteste.h"
#include "usuarios/core/acessosusuario.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

const QString STG = QStringLiteral("STG");
QString T(const char* s) { return QString::fromUtf8(s); }

TItemMenu item(const char* nome, const char* legenda, const char* dica) {
    TItemMenu i;
    i.Nome = T(nome);
    i.Legenda = T(legenda);
    i.Dica = T(dica);
    return i;
}

TItemMenu menu() {
    TItemMenu arquivo = item("Arquivo1", "&Arquivo", "");
    arquivo.Filhos = {item("Sintegra", "Gerar &Sintegra", "FGeraSintegra"), item("DadosZ", "&Dados da Redução Z", "FDadRedZ"),
                      item("cadusu", "Cadastro de Usuários", "CadUsuarios")};
    TItemMenu raiz;
    raiz.Filhos = {arquivo};
    return raiz;
}

// What a user has: flags, limits and rights in the module. The boxes that
// every new user gets ticked give nothing and are left out.
struct Poder {
    std::set<QString> flags;
    std::vector<double> limites;
    bool marcador = false;  // every module
    bool total = false;     // this module
    std::map<QString, int> niveis;
};

class QuemConcede : public ::testing::Test {
protected:
    BancoTeste banco;
    QSqlDatabase db = banco.db();

    // The statements of one user, for the script of monta().
    static QString usuario(const char* login, const char* alfa, const char* colunas) {
        QString r = T("insert into CADUSUA (USUARIO, SENHA, ALFA, ATIVO, ALTERADESCPRODORC, IMPRIMEVENDAAPRAZO) "
                      "values ('%1', '%2', '%3', 'S', 'S', 'S');")
                        .arg(T(login), CodificaSenha(T("123"), 8), T(alfa));
        if (*colunas) r += T("update CADUSUA set %1 where USUARIO = '%2';").arg(T(colunas), T(login));
        return r;
    }
    static QString acesso(const char* login, const char* opcao, const char* nivel) {
        return T("insert into ACESSOS values ('%1', 'STG', '%2', '%3', 'Arquivo ->%2');").arg(T(login), T(opcao), T(nivel));
    }

    // ADMIN has no row (as in the demo database); MESTRE has one. SUP, the
    // delegated administrator, lacks the two boxes the window ticks for every
    // new user. One script: one transaction.
    void monta() {
        banco.executa(T("delete from ACESSOS; delete from ACESSOMODULO; delete from CADUSUA;") +
                      usuario("MESTRE", "", "GERENTE = 'S'") + usuario("TOT", "86413", "PERCDESCMAX = 20") +
                      usuario("MOD", "", "PERCDESCMAX = 5, PRAZOMEDIOMAX = 10") +
                      T("insert into ACESSOMODULO values ('MOD', 'STG', 1);") +
                      usuario("SUP", "", "GERENTE = 'S', PERCDESCMAX = 10, PERCDESCMAXCART = 10, PRAZOMEDIOMAX = 30, "
                                         "PERCMAXDESCLIQ = 10, PERCMAXDESCCHECKOUT = 10, ALTERADESCPRODORC = 'N', "
                                         "IMPRIMEVENDAAPRAZO = 'N'") +
                      acesso("SUP", "SINTEGRA", "2") + acesso("SUP", "CADUSU", "2") +
                      usuario("OUTRO", "", "PERCDESCMAX = 2, PERCDESCMAXCART = 2, PRAZOMEDIOMAX = 5, PERCMAXDESCLIQ = 2, "
                                           "PERCMAXDESCCHECKOUT = 2") +
                      acesso("OUTRO", "SINTEGRA", "1"));
    }

    // A new user as the window starts him for the operator: every field
    // cleared (limits 0, the two boxes it ticks ticked), a password typed,
    // and the widest access type the operator may give.
    TGravacaoUsuario novoComoAJanelaInicia(const QString& operador) {
        TGravacaoUsuario g;
        g.Modo = QLatin1Char('I');
        g.Usuario.Senha = T("ABC");
        g.TipoAcesso = TipoAcessoMaisAmplo(db, operador, STG);
        return g;
    }

    Poder poderDe(const QString& login) {
        Poder p;
        const TDireitosUsuario d = CarregaDireitos(db, login, STG);
        p.total = d.Total;
        p.marcador = LoginMestre(login) || LeAlfa(db, login) == QLatin1String(MarcadorAcessoTotal);
        for (const auto& [opcao, nivel] : d.Niveis) p.niveis[opcao] = ForcaNivel(nivel);
        const auto u = LeUsuarioCadastro(db, login);
        for (const TFlagUsuario& f : FlagsUsuario())
            if (!f.Padrao && (LoginMestre(login) || (u && f.Valor(*u)))) p.flags.insert(T(f.Legenda));
        // ADMIN and MESTRE have no limit; a user without a row has none of them (-1: below any).
        for (const TLimiteUsuario& l : LimitesUsuario())
            p.limites.push_back(LoginMestre(login) ? 0.0 : u ? l.Valor(*u) : -1.0);
        return p;
    }

    // What "depois" has beyond what "antes" had: for a user saved by an
    // operator ("fonte"), what the operator had not either (a limit at the
    // window's cleared value is no grant); for the operator himself, any
    // widening (the term's 0 follows the general parameter, prazoGeral).
    static QStringList aMais(const Poder& depois, const Poder& antes, const Poder* fonte = nullptr,
                             double prazoGeral = 0) {
        QStringList r;
        for (const QString& f : depois.flags)
            if (!antes.flags.count(f) && !(fonte && fonte->flags.count(f))) r << f;
        for (size_t i = 0; i < depois.limites.size(); ++i) {
            const TLimiteUsuario& l = LimitesUsuario()[i];
            const double novo = depois.limites[i];
            const bool ganhou = fonte ? LimiteConcedido(l, novo, antes.limites[i], prazoGeral) &&
                                            LimiteConcedido(l, novo, fonte->limites[i], prazoGeral)
                                      : LimiteAmpliado(l, novo, antes.limites[i], prazoGeral);
            if (ganhou) r << T(l.Legenda);
        }
        if (depois.marcador && !antes.marcador && !(fonte && fonte->marcador)) r << T("Total");
        if (depois.total && !antes.total && !(fonte && fonte->total)) r << T("Total ao Módulo");
        for (const auto& [opcao, nivel] : depois.niveis) {
            auto de = [&](const Poder& p) {
                if (p.total) return 3;
                const auto it = p.niveis.find(opcao);
                return it == p.niveis.end() ? 0 : it->second;
            };
            if (!depois.total && nivel > de(antes) && !(fonte && nivel <= de(*fonte))) r << opcao;
        }
        return r;
    }
};

struct Operador {
    const char* login;
    const char* nivel;
};
const Operador kOperadores[] = {{"ADMIN", "3"}, {"MESTRE", "3"}, {"TOT", "3"}, {"MOD", "3"}, {"SUP", "2"}};

// The users tried: "*" is the operator himself.
struct Alvo {
    const char* login;
    char modo;
};
const Alvo kAlvos[] = {{"ADMIN", 'I'}, {"NOVO", 'I'}, {"MESTRE", 'A'}, {"*", 'A'}, {"OUTRO", 'A'}};

struct Mudanca {
    const char* nome;
    std::function<void(TGravacaoUsuario&)> aplica;
    bool cruzada = true;  // tried by every operator on every user (else: a case of the rule's table)
};
const std::vector<Mudanca>& mudancas() {
    static const std::vector<Mudanca> m = {
        {"nada", [](TGravacaoUsuario&) {}},
        {"senha", [](TGravacaoUsuario& g) { g.Usuario.Senha = T("NOVA"); }, false},
        {"Gerente", [](TGravacaoUsuario& g) { g.Usuario.Gerente = true; }},
        {"LiberaTroca", [](TGravacaoUsuario& g) { g.Usuario.LiberaTroca = true; }},
        {"PodeMexerData", [](TGravacaoUsuario& g) { g.Usuario.PodeMexerData = true; }, false},
        {"CancelaFaturamentoAposPrazo", [](TGravacaoUsuario& g) { g.Usuario.CancelaFaturamentoAposPrazo = true; }, false},
        {"PercDescMax 50", [](TGravacaoUsuario& g) { g.Usuario.PercDescMax = 50; }},
        {"PercDescMax 1", [](TGravacaoUsuario& g) { g.Usuario.PercDescMax = 1; }, false},
        {"PrazoMedioMax 0", [](TGravacaoUsuario& g) { g.Usuario.PrazoMedioMax = 0; }},
        {"PrazoMedioMax 60", [](TGravacaoUsuario& g) { g.Usuario.PrazoMedioMax = 60; }, false},
        {"PrazoMedioMax 20", [](TGravacaoUsuario& g) { g.Usuario.PrazoMedioMax = 20; }, false},
        {"PercDescMax 0", [](TGravacaoUsuario& g) { g.Usuario.PercDescMax = 0; }, false},
        {"SINTEGRA 3", [](TGravacaoUsuario& g) {
             g.TipoAcesso = AcessoPersonalizado;
             for (TLinhaGrade& l : g.Grade)
                 if (l.OpcaoMenu == QLatin1String("SINTEGRA")) l.defineNivel(3);
         }},
        {"Total ao Módulo", [](TGravacaoUsuario& g) { g.TipoAcesso = AcessoTotalModulo; }},
        {"Total", [](TGravacaoUsuario& g) { g.TipoAcesso = AcessoTotal; }},
        {"replica em MESTRE", [](TGravacaoUsuario& g) { g.Replicar = {T("MESTRE")}; }},
        {"replica em OUTRO", [](TGravacaoUsuario& g) { g.Replicar = {T("OUTRO")}; }},
    };
    return m;
}

}  // namespace

TEST_F(QuemConcede, NenhumOperadorTerminaComMaisDoQueTinha) {
    monta();
    // The save as the window starts it (read once: monta() puts the state
    // back after each save). Limits of a new user are typed by the operator.
    std::map<QString, TGravacaoUsuario> inicial;
    auto prepara = [&](const Operador& o, const Alvo& a, const Mudanca& m) {
        const QString login = QLatin1String(a.login) == QLatin1String("*") ? T(o.login) : T(a.login);
        auto it = inicial.find(T(o.login) + login + QLatin1Char(a.modo));
        if (it == inicial.end()) {
            TGravacaoUsuario g;
            g.Modo = QLatin1Char(a.modo);
            if (a.modo == 'A') {
                if (const auto u = LeUsuarioCadastro(db, login)) g.Usuario = *u;
                g.TipoAcesso = LeTipoAcesso(db, login, STG);
            } else {
                g = novoComoAJanelaInicia(T(o.login));
            }
            g.Usuario.Usuario = login;
            g.Grade = MontaGradeAcessos(db, menu(), login, STG, g.TipoAcesso);
            it = inicial.emplace(T(o.login) + login + QLatin1Char(a.modo), g).first;
        }
        TGravacaoUsuario g = it->second;
        m.aplica(g);
        return g;
    };
    // What everybody has in the starting state (monta() puts it back after each save).
    std::map<QString, Poder> antes;
    for (const char* login : {"ADMIN", "MESTRE", "TOT", "MOD", "SUP", "OUTRO", "NOVO"}) antes[T(login)] = poderDe(T(login));
    int gravadas = 0, recusadas = 0;
    for (const Operador& o : kOperadores)
        for (const Alvo& a : kAlvos)
            for (const Mudanca& m : mudancas()) {
                if (!m.cruzada) continue;
                SCOPED_TRACE(std::string(o.login) + " -> " + a.login + ": " + m.nome);
                const TOperadorCadastro operador{T(o.login), T(o.nivel), false};
                TGravacaoUsuario g = prepara(o, a, m);
                const QString alvo = g.Usuario.Usuario;
                const Poder& doOperador = antes[operador.Login];
                const Poder& doAlvo = antes[alvo];
                const Poder& deMestre = antes[T("MESTRE")];
                const Poder& doOutro = antes[T("OUTRO")];
                const QString recusa = VerificaPermissaoGravacao(db, operador, g, STG);
                if (!recusa.isEmpty()) {
                    ++recusadas;
                    continue;
                }
                ASSERT_NO_THROW(GravaUsuario(db, g, STG));
                ++gravadas;
                // ADMIN and MESTRE have everything whatever their rows hold.
                if (!LoginMestre(operador.Login)) {
                    EXPECT_EQ(aMais(poderDe(operador.Login), doOperador), QStringList());
                }
                // The user saved: what he gains, the operator had (or may give all).
                if (!doOperador.total) {
                    EXPECT_EQ(aMais(poderDe(alvo), doAlvo, &doOperador), QStringList());
                    EXPECT_EQ(aMais(poderDe(T("OUTRO")), doOutro, &doOperador), QStringList());  // the copy
                }
                if (!LoginMestre(operador.Login)) {
                    EXPECT_FALSE(LoginMestre(alvo.toUpper()));
                    EXPECT_EQ(aMais(poderDe(T("MESTRE")), deMestre), QStringList());
                }
                monta();
            }
    // Both roads were taken.
    EXPECT_GT(gravadas, 0);
    EXPECT_GT(recusadas, 0);
}

TEST_F(QuemConcede, RegraPorOperadorEAlvo) {
    struct Caso {
        const char* operador;
        const char* alvo;  // "*": himself
        const char* mudanca;
        bool pode;
    } casos[] = {
        // ADMIN and MESTRE: only they touch ADMIN and MESTRE.
        {"SUP", "MESTRE", "senha", false},
        {"MOD", "MESTRE", "nada", false},
        {"TOT", "ADMIN", "nada", false},
        {"SUP", "OUTRO", "replica em MESTRE", false},
        {"MESTRE", "ADMIN", "nada", true},
        {"ADMIN", "MESTRE", "senha", true},
        {"MESTRE", "*", "senha", true},
        // Nobody raises his own.
        {"MESTRE", "*", "LiberaTroca", false},
        {"TOT", "*", "Gerente", false},
        {"MOD", "*", "PercDescMax 50", false},
        {"MOD", "*", "PercDescMax 1", true},
        {"SUP", "*", "Gerente", true},  // he has it: nothing changes
        {"SUP", "*", "PodeMexerData", false},
        {"SUP", "*", "PrazoMedioMax 0", false},  // no general term: 0 leaves it free
        {"SUP", "*", "SINTEGRA 3", false},
        {"MOD", "*", "Total", false},
        // Without total access: only what he has, no limit above his own.
        {"SUP", "OUTRO", "Gerente", true},
        {"SUP", "OUTRO", "LiberaTroca", false},
        {"SUP", "OUTRO", "CancelaFaturamentoAposPrazo", false},
        {"SUP", "OUTRO", "PercDescMax 50", false},
        {"SUP", "OUTRO", "PercDescMax 1", true},
        {"SUP", "OUTRO", "PrazoMedioMax 60", false},
        {"SUP", "OUTRO", "PrazoMedioMax 20", true},
        // The window's cleared value is no grant.
        {"SUP", "OUTRO", "PrazoMedioMax 0", true},
        {"SUP", "OUTRO", "PercDescMax 0", true},
        {"SUP", "OUTRO", "SINTEGRA 3", false},
        {"SUP", "OUTRO", "Total ao Módulo", false},
        // A new user as the window starts him: saved as he is.
        {"SUP", "NOVO", "nada", true},
        {"SUP", "NOVO", "senha", true},
        {"SUP", "NOVO", "Gerente", true},
        {"SUP", "NOVO", "LiberaTroca", false},
        {"SUP", "NOVO", "PercDescMax 1", true},
        {"SUP", "NOVO", "PercDescMax 50", false},
        {"SUP", "NOVO", "Total ao Módulo", false},
        {"MOD", "NOVO", "nada", true},
        {"MOD", "NOVO", "Total", false},
        {"TOT", "NOVO", "nada", true},
        // Total access to the module: any flag, limit and level to others; the
        // marker of every module only from who has it.
        {"MOD", "OUTRO", "LiberaTroca", true},
        {"MOD", "OUTRO", "PercDescMax 50", true},
        {"MOD", "OUTRO", "Total ao Módulo", true},
        {"MOD", "OUTRO", "Total", false},
        {"MOD", "TOT", "nada", true},  // who has Total keeps it
        {"MOD", "TOT", "replica em OUTRO", false},  // ... but copying it gives it anew
        {"TOT", "TOT", "nada", true},
        {"TOT", "OUTRO", "Total", true},
        {"MESTRE", "OUTRO", "Total", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " -> " + c.alvo + ": " + c.mudanca);
        monta();
        const QString login = QLatin1String(c.alvo) == QLatin1String("*") ? T(c.operador) : T(c.alvo);
        const bool inclusao = login == QLatin1String("ADMIN") || login == QLatin1String("NOVO");
        TGravacaoUsuario g;
        g.Modo = inclusao ? QLatin1Char('I') : QLatin1Char('A');
        if (!inclusao) {
            g.Usuario = *LeUsuarioCadastro(db, login);
            g.TipoAcesso = LeTipoAcesso(db, login, STG);
        } else {
            g = novoComoAJanelaInicia(T(c.operador));
        }
        g.Usuario.Usuario = login;
        g.Grade = MontaGradeAcessos(db, menu(), login, STG, g.TipoAcesso);
        for (const Mudanca& m : mudancas())
            if (QLatin1String(m.nome) == QLatin1String(c.mudanca)) m.aplica(g);
        const TOperadorCadastro operador{T(c.operador), QLatin1String(c.operador) == QLatin1String("SUP") ? T("2") : T("3"), false};
        const QString recusa = VerificaPermissaoGravacao(db, operador, g, STG);
        EXPECT_EQ(recusa.isEmpty(), c.pode) << recusa.toStdString();
    }
}

// "Prazo Médio Max. Orc." 0 follows the general parameter's term; a 0 there
// too leaves the term free.
TEST_F(QuemConcede, PrazoMedioZeroSegueOParametroGeral) {
    struct Caso {
        const char* paracad;  // PRAZOMEDIOORC, empty: no row
        const char* alvo;     // "*": SUP himself
        double prazo;
        bool pode;
    } casos[] = {
        {"", "*", 0, false},     // free: wider than his 30
        {"45", "*", 0, false},   // 45: wider than his 30
        {"20", "*", 0, true},    // 20: narrower
        {"45", "OUTRO", 0, true},    // the cleared value: no grant
        {"45", "OUTRO", 40, false},  // above his own 30
        {"45", "OUTRO", 30, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.paracad) + " " + c.alvo + " " + std::to_string(c.prazo));
        monta();
        banco.executa(T("delete from PARACAD"));
        if (*c.paracad) banco.executa(T("insert into PARACAD (PRAZOMEDIOORC) values (%1)").arg(T(c.paracad)));
        const QString login = QLatin1String(c.alvo) == QLatin1String("*") ? T("SUP") : T(c.alvo);
        TGravacaoUsuario g;
        g.Modo = QLatin1Char('A');
        g.Usuario = *LeUsuarioCadastro(db, login);
        g.TipoAcesso = LeTipoAcesso(db, login, STG);
        g.Grade = MontaGradeAcessos(db, menu(), login, STG, g.TipoAcesso);
        g.Usuario.PrazoMedioMax = c.prazo;
        const QString recusa = VerificaPermissaoGravacao(db, {T("SUP"), T("2"), false}, g, STG);
        EXPECT_EQ(recusa.isEmpty(), c.pode) << recusa.toStdString();
    }
    // An operator whose own term is 0 may give up to the general term.
    TUsuarioCadastro operador, novo;
    novo.PrazoMedioMax = 50;
    EXPECT_EQ(RecusaFlagsELimites(novo, std::nullopt, operador, false, false, 45),
              QStringLiteral("Você não pode conceder no limite \"Prazo Médio Max. Orc.\" um valor acima do seu (45, o "
                             "prazo médio dos parâmetros)."));
    novo.PrazoMedioMax = 45;
    EXPECT_EQ(RecusaFlagsELimites(novo, std::nullopt, operador, false, false, 45), QString());
}

TEST(LimitesUsuario, ZeroEOMaisAmplo) {
    struct Caso {
        double a, b;
        bool maisAmplo;
    } casos[] = {{5, 5, false}, {6, 5, true}, {4, 5, false}, {0, 5, true}, {5, 0, false}, {0, 0, false}, {0.001, 0, false}};
    for (const Caso& c : casos) EXPECT_EQ(LimiteMaisAmplo(c.a, c.b), c.maisAmplo) << c.a << " " << c.b;
}

TEST(LimitesUsuario, MensagensDaRecusa) {
    TUsuarioCadastro operador;
    operador.PercDescMax = 10;
    TUsuarioCadastro novo = operador;
    novo.PercDescMax = 12.5;
    EXPECT_EQ(RecusaFlagsELimites(novo, std::nullopt, operador, false, false),
              QStringLiteral("Você não pode conceder no limite \"% Desc. Max. Finalização Orc/Pré-venda\" um valor acima do seu (10,00)."));
    novo.PercDescMax = 0;
    EXPECT_EQ(RecusaFlagsELimites(novo, operador, operador, true, true),
              QStringLiteral("Você não pode ampliar o seu próprio limite \"% Desc. Max. Finalização Orc/Pré-venda\". "
                             "O valor 0 deixa o limite livre."));
    novo = operador;
    novo.Gerente = true;
    EXPECT_EQ(RecusaFlagsELimites(novo, std::nullopt, operador, false, false),
              QStringLiteral("Você não pode conceder a permissão \"É Gerente\", que você não tem."));
    EXPECT_EQ(RecusaFlagsELimites(novo, operador, operador, true, true),
              QStringLiteral("Você não pode ampliar as suas próprias permissões: \"É Gerente\"."));
    // What the user already had may stay.
    EXPECT_EQ(RecusaFlagsELimites(novo, novo, operador, false, false), QString());
}
