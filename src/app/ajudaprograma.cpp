#include "app/ajudaprograma.h"

#include "base/linhacomando.h"

#include <QCoreApplication>
#include <cstring>

namespace {

bool pedeAjudaOuVersao(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) return false;
        for (const char* opcao : {"-h", "--help", "-v", "--version"})
            if (std::strcmp(a, opcao) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<int> RespondeAjudaOuVersao(int argc, char** argv) {
    if (!pedeAjudaOuVersao(argc, argv)) return std::nullopt;
    QCoreApplication app(argc, argv);  // no display: the answer is text
    LinhaComando linha(QStringLiteral(
        "Módulo SINTEGRA da suíte Veltrax: gera o arquivo SINTEGRA (Convênio ICMS 57/95)\n"
        "de uma filial e de um período a partir do banco Firebird da suíte, com login,\n"
        "direitos por item de menu, cadastro de usuários, reduções Z, relatórios com\n"
        "visualização, e-mail e atualização automática.\n"
        "\n"
        "Sem argumentos o programa abre a sua janela de login. O menu da suíte o inicia\n"
        "já logado com um único argumento que começa com \"ControleVeltrax\" (usuário,\n"
        "senha, filial e data de movimento cifrados).\n"
        "\n"
        "A pasta do programa é a pasta do executável: nela ficam os arquivos da suíte\n"
        "(Caminho.ini, Caminho.Dir, Veltrax.ini, VeltraxCheckout.ini, Pelvantori.ini).\n"
        "Sem eles o banco vem de CAMINHOBANCOVELTRAX, USUARIOBANCOVELTRAX e\n"
        "SENHABANCOVELTRAX. O que o programa grava ali (a pasta log, ConfigMail.ini,\n"
        "Veltrax.ini, Brenomix.ini, as pastas tmp_xml_<filial>) vai para\n"
        "~/.config/Pelvantori (arquivos INI) e ~/.local/share/Pelvantori (log e pastas\n"
        "de trabalho) quando a pasta do programa não pode ser gravada pelo usuário, como\n"
        "quando o programa foi instalado pelo pacote .deb em /opt/pelvantori.\n"
        "\n"
        "Código de saída: 0 ao fechar; 1 quando não pôde iniciar (configuração\n"
        "inválida, banco inacessível); 128 mais o número do sinal que o encerrou."), 0);
    linha.parser().addPositionalArgument(
        QStringLiteral("parâmetro"),
        QStringLiteral("O parâmetro \"ControleVeltrax…\" do menu da suíte: entra já logado."),
        QStringLiteral("[ControleVeltrax…]"));
    // Only --help and --version get here: whatever else the line holds, one
    // of them answers.
    return linha.le().value_or(0);
}
