// Generates a SINTEGRA file without a window, with the same core the
// generation window runs: for the benchmark and the end-to-end test.
//
//   gerasintegra --banco ARQUIVO.fdb --filial 001 --inicio 01/02/2024 --fim 29/02/2024
//                --saida ARQUIVO.txt [--opcao Nome[=valor] ...] [--contato X] [--telefone X]
//                [--fax X] [--numero X] [--finalidade 0|1] [--contingencia sim|nao] [--progresso]
//
// --opcao sets a field of the generation options by its name (ckECF,
// ckNfSaidC, GNRE, Gera60D, MostraMensagens, EstAtualOuEmData=1,
// DataEstoque=31/01/2024 ...); a name alone sets a flag. User and password of
// the database come from USUARIOBANCOVELTRAX / SENHABANCOVELTRAX.
//
// It takes what the generation window takes, so that both write the same
// file for the same choices: the company's name from EMPRESA (as the login
// sets it, for the rules of particular firms), and the telephone, fax and
// address number of registers 10 and 11 from the branch's row when no
// option gives them (as the window fills them when its contact is left with
// Enter); the number as the window's check leaves it.
//
// Exit status: 0 the file was written, 1 the run stopped, 2 it failed,
// 3 bad arguments (an unknown option among them). The divergence list goes
// to the standard output.

#include "base/erro.h"
#include "base/globais.h"
#include "base/linhacomando.h"
#include "data/conexao.h"
#include "data/empresa.h"
#include "data/firebird.h"
#include "sintegra/core/geradorsintegra.h"
#include "sintegra/core/opcoesgeracao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <cstdio>
#include <map>
#include <memory>

namespace {

void escreve(FILE* f, const QString& texto) {
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(f, "%s\n", t.toUtf8().constData());
}

class Console : public IProgressoSintegra, public IDialogoSintegra {
public:
    Console(bool mostraProgresso, bool resposta) : m_mostra(mostraProgresso), m_resposta(resposta) {}
    void texto(int painel, const QString& t) override {
        if (m_mostra && !t.isEmpty()) escreve(stderr, QStringLiteral("[%1] %2").arg(painel).arg(t));
    }
    void gauge(int, int) override {}
    void mostraGauge(bool) override {}
    void processaEventos() override {}
    void aviso(const QString& mensagem) override { escreve(stderr, QStringLiteral("Aviso: ") + mensagem); }
    void informacao(const QString& mensagem) override { escreve(stderr, QStringLiteral("Informação: ") + mensagem); }
    bool pergunta(const QString& mensagem) override {
        escreve(stderr, mensagem + (m_resposta ? QStringLiteral(" Sim") : QStringLiteral(" Não")));
        return m_resposta;
    }

private:
    bool m_mostra;
    bool m_resposta;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LinhaComando linha(QStringLiteral(
        "Gera o arquivo SINTEGRA sem janela, com o núcleo da janela \"Gerador Sintegra\":\n"
        "a mesma filial, o mesmo período e as mesmas escolhas dão o mesmo arquivo.\n"
        "O nome da empresa vem de EMPRESA; telefone, fax e número do endereço dos\n"
        "registros 10 e 11 vêm da filial quando nenhuma opção os dá. Usuário e senha do\n"
        "banco vêm de USUARIOBANCOVELTRAX e SENHABANCOVELTRAX. As divergências saem na\n"
        "saída padrão; o progresso (--progresso) e os avisos, na saída de erros.\n"
        "\n"
        "--opcao dá um campo das opções da geração pelo nome (ckECF, ckNfSaidC,\n"
        "ckNfEntrC, GNRE, Gera60D, Gera60I, MostraMensagens, EstAtualOuEmData=1,\n"
        "DataEstoque=31/01/2024 …); um nome sozinho marca a opção.\n"
        "\n"
        "Código de saída: 0 arquivo gravado; 1 geração interrompida; 2 falhou;\n"
        "3 linha de comando recusada."), 3);
    QCommandLineParser& p = linha.parser();
    const auto opcaoComValor = [](const char* nome, const char* descricao, const char* valor) {
        return QCommandLineOption(QString::fromLatin1(nome), QString::fromUtf8(descricao), QString::fromUtf8(valor));
    };
    const QCommandLineOption bancoOpcao =
        opcaoComValor("banco", "O banco da suíte (arquivo ou servidor:arquivo).", "ARQUIVO.fdb");
    const QCommandLineOption filialOpcao = opcaoComValor("filial", "O código da filial.", "CODIGO");
    const QCommandLineOption inicioOpcao = opcaoComValor("inicio", "O primeiro dia do período.", "dd/mm/aaaa");
    const QCommandLineOption fimOpcao = opcaoComValor("fim", "O último dia do período.", "dd/mm/aaaa");
    const QCommandLineOption saidaOpcao = opcaoComValor("saida", "O arquivo SINTEGRA a gravar.", "ARQUIVO.txt");
    const QCommandLineOption opcaoOpcao =
        opcaoComValor("opcao", "Um campo das opções da geração (repetível).", "Nome[=valor]");
    const QCommandLineOption contatoOpcao = opcaoComValor("contato", "O contato do registro 11.", "X");
    const QCommandLineOption telefoneOpcao = opcaoComValor("telefone", "O telefone do registro 11.", "X");
    const QCommandLineOption faxOpcao = opcaoComValor("fax", "O fax do registro 10.", "X");
    const QCommandLineOption numeroOpcao = opcaoComValor("numero", "O número do endereço do registro 11.", "X");
    const QCommandLineOption finalidadeOpcao =
        opcaoComValor("finalidade", "A finalidade do arquivo: 0 normal, 1 retificação.", "0|1");
    const QCommandLineOption contingenciaOpcao =
        opcaoComValor("contingencia", "A resposta à pergunta sobre NFC-e em contingência (padrão: sim).", "sim|nao");
    const QCommandLineOption progressoOpcao(QStringLiteral("progresso"), QStringLiteral("Mostra o progresso."));
    // The options with a value, but for --opcao (it repeats).
    const QList<QCommandLineOption> comValor = {bancoOpcao, filialOpcao, inicioOpcao, fimOpcao, saidaOpcao, contatoOpcao,
                                                telefoneOpcao, faxOpcao, numeroOpcao, finalidadeOpcao, contingenciaOpcao};
    p.addOptions(comValor);
    p.addOptions({opcaoOpcao, progressoOpcao});
    if (const std::optional<int> termina = linha.le()) return *termina;
    if (!p.positionalArguments().isEmpty())
        return linha.recusa(QStringLiteral("Argumento inválido: %1").arg(p.positionalArguments().constFirst()));
    TOpcoesGeracao opcoes;
    for (const QString& valor : p.values(opcaoOpcao))
        if (!DefineOpcao(opcoes, valor)) return linha.recusa(QStringLiteral("Opção inválida: %1").arg(valor));
    // The options given, by name (for a value absent and one given empty differ).
    std::map<QString, QString> valores;
    for (const QCommandLineOption& o : comValor)
        if (p.isSet(o)) valores[o.names().constFirst()] = p.value(o);
    const bool progresso = p.isSet(progressoOpcao);
    for (const char* obrigatorio : {"banco", "filial", "inicio", "fim", "saida"})
        if (!valores.count(QLatin1String(obrigatorio)))
            return linha.recusa(QStringLiteral("Falta --%1.").arg(QLatin1String(obrigatorio)));
    for (const char* nome : {"inicio", "fim"})
        if (!DataComAnoDeQuatroAlgarismos(valores[QLatin1String(nome)]))
            return linha.recusa(
                QStringLiteral("Data inválida em --%1: \"%2\" (escreva dd/mm/aaaa, com o ano em quatro algarismos).")
                    .arg(QLatin1String(nome), valores[QLatin1String(nome)]));
    opcoes.DataInicial = valores["inicio"];
    opcoes.DataFinal = valores["fim"];

    TDadosArquivoSintegra dados;
    dados.Contato = valores["contato"];
    dados.Finalidade = valores["finalidade"] == QLatin1String("1") ? 1 : 0;

    const QString nomeConexao = firebird::novoNomeConexao(QStringLiteral("gerasintegra"));
    int situacao = 2;
    {
        QSqlDatabase db = firebird::configura(
            nomeConexao, {valores["banco"], qEnvironmentVariable("USUARIOBANCOVELTRAX", QStringLiteral("SYSDBA")),
                          qEnvironmentVariable("SENHABANCOVELTRAX")});
        if (!db.open()) {
            escreve(stderr, QStringLiteral("Não foi possível abrir o banco: ") + TraduzErroBanco(db.lastError().text()));
            return 2;
        }
        try {
            const std::unique_ptr<TEmpresa> empresa = TEmpresaDao(db).busca();
            NomeEmpresaGeral.set(empresa ? empresa->Empresa : QString());
            TDMSintegra dm(db, db, valores["filial"]);
            const TGeradorSintegra::TContatoFilial filial = TGeradorSintegra::ContatoDaFilial(dm.LeFilial());
            const auto valorOu = [&](const char* nome, const QString& daFilial) {
                const auto it = valores.find(QLatin1String(nome));
                return it != valores.end() ? it->second : daFilial;
            };
            dados.Telefone = valorOu("telefone", filial.Telefone);
            dados.Fax = valorOu("fax", filial.Fax);
            dados.Numero = TGeradorSintegra::NumeroEndereco(valorOu("numero", filial.Numero.value_or(QString())));
            TGeradorSintegra gerador(dm);
            Console console(progresso, valores["contingencia"] != QLatin1String("nao"));
            QElapsedTimer relogio;
            relogio.start();
            const TResultadoGeracao r = gerador.Gera(opcoes, dados, valores["saida"], &console, &console);
            for (const QString& d : r.divergencias) escreve(stdout, d);
            switch (r.situacao) {
            case TResultadoGeracao::Situacao::Gravado:
                escreve(stderr, QStringLiteral("Arquivo gravado: %1 linhas em %2 ms (%3 comandos de leitura em lote, "
                                               "%4 páginas buscadas no banco).")
                                    .arg(r.linhasGravadas)
                                    .arg(relogio.elapsed())
                                    .arg(dm.ComandosLeitores())
                                    .arg(firebird::paginasBuscadas(db)));
                situacao = 0;
                break;
            case TResultadoGeracao::Situacao::Interrompido:
                escreve(stderr, QStringLiteral("Geração interrompida. ") + r.motivo);
                situacao = 1;
                break;
            case TResultadoGeracao::Situacao::Falhou:
                escreve(stderr, r.motivo);
                situacao = 2;
                break;
            }
        } catch (const std::exception& e) {
            escreve(stderr, mensagemDe(e));
            situacao = 2;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return situacao;
}
