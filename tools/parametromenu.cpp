// Prints the hand-over parameter the suite's menu program passes to start the
// module already logged in:  parametromenu USUARIO SENHA FILIAL DD/MM/AAAA
// (the cipher keys are the program's settings, as for the module itself).

#include "base/linhacomando.h"
#include "base/parametrosmenu.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LinhaComando linha(QStringLiteral(
        "Escreve o parâmetro com que o menu da suíte inicia o Pelvantori já logado.\n"
        "É \"ControleVeltrax\" seguido de usuário, senha, filial e data cifrados; passe-o\n"
        "ao programa: Pelvantori \"$(parametromenu DEMO 123 01 01/03/2024)\".\n"
        "As chaves da cifra são as configurações do programa (ChaveCifra, ChaveServico…\n"
        "em Pelvantori.ini da pasta do programa ou em PELVANTORI_<NOME>), como para ele.\n"
        "Um valor que começa com \"-\" vai depois de \"--\".\n"
        "\n"
        "Código de saída: 0 parâmetro escrito; 2 linha de comando recusada."), 2);
    QCommandLineParser& p = linha.parser();
    p.addPositionalArgument(QStringLiteral("USUARIO"), QStringLiteral("O login do usuário."));
    p.addPositionalArgument(QStringLiteral("SENHA"), QStringLiteral("A senha do usuário."));
    p.addPositionalArgument(QStringLiteral("FILIAL"), QStringLiteral("O código da filial (por exemplo 01)."));
    p.addPositionalArgument(QStringLiteral("DD/MM/AAAA"), QStringLiteral("A data de movimento."));
    if (const std::optional<int> fim = linha.le()) return *fim;
    const QStringList a = p.positionalArguments();
    if (a.size() != 4)
        return linha.recusa(QStringLiteral("São quatro argumentos: usuário, senha, filial e data (%1 dados).").arg(a.size()));
    std::printf("%s\n", qPrintable(TParametrosMenu::montaParametro({a[0], a[1], a[2], a[3]})));
    return 0;
}
