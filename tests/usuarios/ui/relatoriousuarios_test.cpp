// The users report of the user registration window ("&Lista"): the print
// dialog answered by the test, the report printed to a file port and read
// back byte by byte.

#include "base/globais.h"
#include "base/textoutf8.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "print/ambienteimpressao.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/ui/respostasimpressao.h"
#include "support/bancoteste.h"
#include "support/relatorioimpresso.h"
#include "support/gravadormensagens.h"
#include "usuarios/ui/cadusuarios.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Gives each report test its own database, port map and window. The connection and the texts SetUp
// stores are process-wide, so TearDown clears them before another test runs.
class RelatorioUsuarios : public ::testing::Test {
protected:
    // The window is created last, once the connection, the port map and the globals are in place.
    void SetUp() override {
        // The print settings of the window's name (its first 8 characters):
        // LPT1, which the port map sends to a file, 66 lines.
        banco.executa(P("INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ADMIN', '1', 'S');"
                        "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, "
                        "LINHASCABECALHO, LINHASRODAPE, PORTA) VALUES ('STG', 'CadUsuar', '0', '*DEFAULT*', 66, 0, 0, "
                        "'LPT1')"));
        // The port name must match the PORTA value inserted above; with another name the output
        // would not reach the file that impresso() reads.
        impressao.mapa({{P("LPT1"), porta()}});
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        CodigoSistemaAtual.set(P("STG"));
        NomeEmpresaRelatorio.set(P("Comércio Ltda"));
        TituloJanelaPrincipal.set(P("Veltrax / Sintegra - 1.0.0"));
        // A default-constructed value replaces whatever print settings an earlier test in the same
        // process left in this global.
        VetorImpressao.set(TVetorImpressao{});
        j = std::make_unique<TCadUsuarios>();
    }
    // The window goes first, while the connection and the globals are still set; banco is a
    // member, so it outlives this method.
    void TearDown() override {
        j.reset();
        TMenuPrinConexoes::limpa();
        TParametrosBO::DestroyInstancia();
        LimpaCacheCatalogo();
        CodigoSistemaAtual.limpa();
        NomeEmpresaRelatorio.limpa();
        TituloJanelaPrincipal.limpa();
    }
    QString porta() const { return impressao.caminho(P("lpt1.prn")); }
    QByteArray impresso() const { return AmbienteImpressao::le(porta()); }

    // "&Lista" with the dialog answered by the button; whether the window
    // still saw the keys while the dialog was up.
    bool lista(const char* botao) {
        // Starts as true so that a timer that never fires makes the callers' EXPECT_FALSE fail
        // instead of passing unnoticed.
        bool previaDasTeclas = true;
        RespostasImpressao respostas({P(botao)});
        // A zero timer fires on the next pass of an event loop, here the one running while
        // BtListaClick waits on the dialog. Reading KeyPreview after the call would be too late,
        // since it must be true again by then.
        QTimer::singleShot(0, j.get(), [&] { previaDasTeclas = j->KeyPreview; });
        j->BtListaClick();
        EXPECT_EQ(respostas.respondidas, 1);
        EXPECT_TRUE(j->KeyPreview);
        return previaDasTeclas;
    }

    BancoTeste banco;
    AmbienteImpressao impressao;
    GravadorMensagens caixas;
    std::unique_ptr<TCadUsuarios> j;
};

TEST_F(RelatorioUsuarios, ListaNaPortaByteAByte) {
    // In the table's order: ANA's rows are not together, and she has two modules.
    banco.executa(P("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'STG', 'Sintegra', '1', 'Gerar Sintegra');"
                    "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'STG', 'CadUsuarios', '2', 'Cadastro de Usuários');"
                    "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'FAT', 'Pedidos', '3', 'Pedidos');"
                    "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'FAT', 'Notas', '4', 'Notas Fiscais');"
                    "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('BETO', 'FAT', 'Pedidos', '1', 'Pedidos');"
                    "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'FAT', 'Caixa', '2', 'Fechamento de Caixa')"));
    EXPECT_FALSE(lista("BtImprimir"));
    EXPECT_TRUE(caixas.registros.empty()) << caixas.textos().join('|').toStdString();

    const QString titulo = P("Relatório de Usuários");
    // Each pair is a column and the text expected there. The title is centred on column 65: its 21
    // characters start at 65 - 10 = 55. The user is printed when it differs from the row before,
    // the system when it or the user changes. So BETO's row repeats FAT although the row before
    // was FAT too, and ANA's name comes back after BETO because her rows are not gathered
    // together.
    const QStringList linhas = {
        LinhaRelatorio({{0, P("dd/mm/aaaa hh:mm:ss")}, {65 - static_cast<int>(titulo.size()) / 2, titulo}, {118, P("Página:")},
               {126, P("0001")}}),
        LinhaRelatorio({{0, P("Comércio Ltda")}, {65, QString()}, {130, QString()}}),
        LinhaRelatorio({{0, P("Veltrax / Sintegra - 1.0.0")}, {65, QString()}, {130, QString()}}),
        QString(),
        LinhaRelatorio({{0, P("Usuário")}, {11, P("Sistema")}, {24, P("Opção")}, {36, P("Acesso")}, {48, P("Permissão")}}),
        QString(130, QLatin1Char('-')),
        LinhaRelatorio({{0, P("ANA")}, {13, P("STG")}, {23, P("Sintegra")}, {38, P("1")}, {48, P("Gerar Sintegra")}}),
        LinhaRelatorio({{23, P("CadUsuarios")}, {38, P("2")}, {48, P("Cadastro de Usuários")}}),
        LinhaRelatorio({{13, P("FAT")}, {23, P("Pedidos")}, {38, P("3")}, {48, P("Pedidos")}}),
        LinhaRelatorio({{23, P("Notas")}, {38, P("4")}, {48, P("Notas Fiscais")}}),
        LinhaRelatorio({{0, P("BETO")}, {13, P("FAT")}, {23, P("Pedidos")}, {38, P("1")}, {48, P("Pedidos")}}),
        LinhaRelatorio({{0, P("ANA")}, {13, P("FAT")}, {23, P("Caixa")}, {38, P("2")}, {48, P("Fechamento de Caixa")}}),
    };
    const QByteArray saida = impresso();
    // The first expected line holds a date and time pattern, as the real time changes with each
    // run, so a plain equality would not do here.
    ComparaImpressoComHora(saida, PaginaEpson9(linhas));
}

// One access row is inserted so that the empty output comes from the cancelled dialog and not from
// an empty table.
TEST_F(RelatorioUsuarios, RespostaCNaoImprimeNada) {
    banco.executa(P("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES "
                    "('ANA', 'STG', 'Sintegra', '1', 'Gerar Sintegra')"));
    EXPECT_FALSE(lista("BtCancelar"));
    EXPECT_EQ(EscolhaImpressao.get(), P("C"));
    EXPECT_TRUE(impresso().isEmpty());
    EXPECT_TRUE(caixas.registros.empty()) << caixas.textos().join('|').toStdString();
}

}  // namespace
