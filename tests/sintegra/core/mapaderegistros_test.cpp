// The register map: which gathering stage fills each register table (the
// tables each entry of the ordered stage list declares) and which writer of
// the file order writes it. The declarations are checked against the tables
// themselves, against the writers' own list, against what the stages really
// add on the demo month, and against the map printed in the maintainers'
// page (docs/MANUTENCAO.md).

#include "base/globais.h"
#include "data/empresa.h"
#include "data/firebird.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/etapasgeracao.h"
#include "sintegra/core/opcoesgeracao.h"
#include "support/demosintegra.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

QString le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every register table by name, in the order of TTabelasSintegra, with
// whether it is a register of the file.
std::vector<std::pair<QString, bool>> tabelas() {
    std::vector<std::pair<QString, bool>> t;
    const TTabelasSintegra vazias;
    vazias.ParaCada([&](const QString& nome, const auto&, bool doArquivo) { t.emplace_back(nome, doArquivo); });
    return t;
}

// The tables the writers of the file order walk, with their writer.
std::map<QString, const TGravadorRegistro*> tabelasGravadas() {
    std::map<QString, const TGravadorRegistro*> t;
    for (const TGravadorRegistro& g : OrdemDoArquivo())
        for (const QString& nome : g.Tabelas) t[nome] = &g;
    return t;
}

// The stages that declare a table, in run order.
QStringList etapasQuePreenchem(const QString& tabela) {
    QStringList etapas;
    for (const TEtapaGeracao& e : EtapasGeracao())
        if (e.Tabelas.contains(tabela)) etapas << e.Nome;
    return etapas;
}

// The source file of the core that defines a function (a member of the
// data module, or a free function), by the start of its definition.
QString arquivoQueDefine(const QString& inicio) {
    const QDir pasta(QStringLiteral(PELVANTORI_SOURCE_DIR "/src/sintegra/core"));
    QStringList arquivos;
    for (const QString& nome : pasta.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name)) {
        // At the start of a line, or after the return type; a declaration
        // (ending in ";" before any "{") is not a definition.
        const QRegularExpression definicao(QStringLiteral("^(?:\\S[^\\n]*[\\s*&])?") + QRegularExpression::escape(inicio) +
                                               QStringLiteral("[^;\\n]*(?:\\{|$)"),
                                           QRegularExpression::MultilineOption);
        if (definicao.match(le(pasta.filePath(nome))).hasMatch()) arquivos << nome;
    }
    return arquivos.size() == 1 ? arquivos.constFirst() : QString();
}

}  // namespace

TEST(SintegraMapaDeRegistros, EtapasDeclaramTabelasQueExistem) {
    QSet<QString> nomes;
    for (const auto& [nome, doArquivo] : tabelas()) nomes.insert(nome);
    for (const TEtapaGeracao& e : EtapasGeracao()) {
        SCOPED_TRACE(e.Nome.toStdString());
        QSet<QString> vistas;
        for (const QString& t : e.Tabelas) {
            EXPECT_TRUE(nomes.contains(t)) << "tabela desconhecida: " << t.toStdString();
            EXPECT_FALSE(vistas.contains(t)) << "declarada duas vezes: " << t.toStdString();
            vistas.insert(t);
        }
        // Each stage is a member of the data module in a file of its own.
        EXPECT_FALSE(arquivoQueDefine(QStringLiteral("TDMSintegra::") + e.Nome + QLatin1Char('(')).isEmpty());
    }
}

// Every table a writer walks is filled by some stage; every table a stage
// fills is written by a writer, or, not being a register of the file (the
// XML side file's), by none; and no table is left that nothing fills.
TEST(SintegraMapaDeRegistros, TodaTabelaGravadaEPreenchidaETodaPreenchidaEGravada) {
    const std::map<QString, const TGravadorRegistro*> gravadas = tabelasGravadas();
    for (const auto& [nome, gravador] : gravadas)
        EXPECT_FALSE(etapasQuePreenchem(nome).isEmpty())
            << "o registro " << gravador->Registro.toStdString() << " grava " << nome.toStdString()
            << ", que nenhuma etapa preenche";
    for (const auto& [nome, doArquivo] : tabelas()) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_FALSE(etapasQuePreenchem(nome).isEmpty()) << "nenhuma etapa preenche a tabela";
        EXPECT_EQ(gravadas.count(nome) == 1, doArquivo)
            << (doArquivo ? "registro do arquivo sem gravador" : "tabela fora do arquivo com gravador");
    }
    // The writers name only tables that exist.
    QSet<QString> nomes;
    for (const auto& [nome, doArquivo] : tabelas()) nomes.insert(nome);
    for (const auto& [nome, gravador] : gravadas) EXPECT_TRUE(nomes.contains(nome)) << nome.toStdString();
}

namespace {

// Follows a run stage by stage: the tables each stage that ran added rows to.
class TabelasPorEtapa : public IProgressoSintegra {
public:
    explicit TabelasPorEtapa(const TDMSintegra& dm) : m_dm(dm) {}
    void texto(int, const QString&) override {}
    void gauge(int, int) override {}
    void mostraGauge(bool) override {}
    void processaEventos() override {}
    void etapa(const QString& nome) override {
        termina();
        etapas << nome;
        m_antes = contagem();
    }
    // Closes the last stage (after the run).
    void termina() {
        if (etapas.isEmpty()) return;
        for (const auto& [nome, quantidade] : contagem())
            if (quantidade > m_antes[nome]) cresceram[etapas.constLast()].insert(nome);
        m_antes.clear();
    }

    QStringList etapas;
    std::map<QString, std::set<QString>> cresceram;

private:
    std::map<QString, qint64> contagem() const {
        std::map<QString, qint64> c;
        m_dm.ParaCada([&](const QString& nome, const auto& tabela, bool) { c[nome] = tabela.Quantidade(); });
        return c;
    }
    const TDMSintegra& m_dm;
    std::map<QString, qint64> m_antes;
};

}  // namespace

// The README's four generations of the demo month, which together write
// every register type, run here in the program itself and followed stage by
// stage: no stage adds rows to a table it does not declare, and every table
// takes rows in one of them.
TEST(SintegraMapaDeRegistros, EtapasPreenchemOQueDeclaramNoMesDaDemonstracao) {
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("demo.fdb"));
    ASSERT_EQ(CriaMesDemo(banco, 40), QString());
    std::set<std::pair<QString, QString>> vistos;   // (stage, table)
    const QString nomeConexao = firebird::novoNomeConexao(QStringLiteral("mapaderegistros"));
    const auto solta = qScopeGuard([&] { QSqlDatabase::removeDatabase(nomeConexao); });
    {
        QSqlDatabase db = firebird::configura(nomeConexao, {banco, QStringLiteral("SYSDBA"), QString()});
        ASSERT_TRUE(db.open());
        // The company's name, as the tool and the login set it.
        const std::unique_ptr<TEmpresa> empresa = TEmpresaDao(db).busca();
        const auto restaura = qScopeGuard([nomeAntes = NomeEmpresaGeral.get()] { NomeEmpresaGeral.set(nomeAntes); });
        NomeEmpresaGeral.set(empresa ? empresa->Empresa : QString());
        for (const GeracaoDemo& g : GeracoesDoReadme()) {
            SCOPED_TRACE(g.nome.toStdString());
            TOpcoesGeracao opcoes;
            opcoes.DataInicial = g.inicio;
            opcoes.DataFinal = g.fim;
            // The XML side file's table too (the file is the same).
            opcoes.GeraIntegTron = true;
            for (qsizetype i = 0; i + 1 < g.opcoes.size(); i += 2) {
                ASSERT_EQ(g.opcoes[i], QStringLiteral("--opcao"));
                ASSERT_TRUE(DefineOpcao(opcoes, g.opcoes[i + 1])) << g.opcoes[i + 1].toStdString();
            }
            TDMSintegra dm(db, db, g.filial);
            TabelasPorEtapa porEtapa(dm);
            TDialogoNulo dialogo(true);
            ASSERT_TRUE(dm.GeraRegistros(opcoes, &porEtapa, &dialogo)) << dm.MotivoInterrupcao().toStdString();
            porEtapa.termina();
            EXPECT_EQ(porEtapa.etapas, EtapasDaExecucao(opcoes));
            for (const TEtapaGeracao& e : EtapasGeracao()) {
                for (const QString& t : porEtapa.cresceram[e.Nome]) {
                    EXPECT_TRUE(e.Tabelas.contains(t))
                        << e.Nome.toStdString() << " preencheu " << t.toStdString() << " sem declará-la";
                    vistos.emplace(e.Nome, t);
                }
            }
        }
    }
    // Together the runs fill every table, so the check above reached every
    // one (not every stage with every table it declares: which stage fills
    // a table depends on the data, and the month need not show every pair).
    std::set<QString> preenchidas;
    for (const auto& [etapa, tabela] : vistos) preenchidas.insert(tabela);
    for (const auto& [nome, doArquivo] : tabelas())
        EXPECT_TRUE(preenchidas.count(nome)) << nome.toStdString() << " ficou vazia em todas as gerações";
}

namespace {

// The writers by name, for the map (the file order holds their functions).
QString nomeDoGravador(void (*grava)(TEscritorSintegra&)) {
    static const std::pair<void (*)(TEscritorSintegra&), const char*> nomes[] = {
        {&GravaRegistro10e11, "GravaRegistro10e11"},
        {&GravaRegistro50, "GravaRegistro50"},
        {&GravaRegistro51, "GravaRegistro51"},
        {&GravaRegistro53, "GravaRegistro53"},
        {&GravaRegistro54, "GravaRegistro54"},
        {&GravaRegistro55, "GravaRegistro55"},
        {&GravaRegistro60, "GravaRegistro60"},
        {&GravaRegistro61, "GravaRegistro61"},
        {&GravaRegistro61R, "GravaRegistro61R"},
        {&GravaRegistro70, "GravaRegistro70"},
        {&GravaRegistro71, "GravaRegistro71"},
        {&GravaRegistro74, "GravaRegistro74"},
        {&GravaRegistro75, "GravaRegistro75"},
        {&GravaRegistro88, "GravaRegistro88"},
        {&GravaRegistro88SAPI, "GravaRegistro88SAPI"},
        {&GravaRegistro88GAM, "GravaRegistro88GAM"},
        {&GravaRegistro88STITNF, "GravaRegistro88STITNF"},
        {&GravaRegistro88STES, "GravaRegistro88STES"},
        {&GravaRegistro88SME, "GravaRegistro88SME"},
        {&GravaRegistro88SMS, "GravaRegistro88SMS"},
        {&GravaRegistro88EAN, "GravaRegistro88EAN"},
        {&GravaRegistro88DV, "GravaRegistro88DV"},
        {&GravaRegistro90, "GravaRegistro90"},
    };
    for (const auto& [f, nome] : nomes)
        if (f == grava) return QString::fromLatin1(nome);
    return QString();
}

// The map as the maintainers' page prints it, one line per table in the
// order of TTabelasSintegra.
QString mapaEsperado() {
    const std::map<QString, const TGravadorRegistro*> gravadas = tabelasGravadas();
    QString mapa = QStringLiteral("| Table | Filled by (stage: file) | Written by (register: writer, file) |\n"
                                  "|---|---|---|\n");
    for (const auto& [nome, doArquivo] : tabelas()) {
        QStringList etapas;
        for (const QString& e : etapasQuePreenchem(nome))
            etapas << QStringLiteral("`%1`: `%2`")
                          .arg(e, arquivoQueDefine(QStringLiteral("TDMSintegra::") + e + QLatin1Char('(')));
        QString gravador = QStringLiteral("none: the XML side file (`tron.cpp`)");
        if (const auto it = gravadas.find(nome); it != gravadas.end()) {
            const QString funcao = nomeDoGravador(it->second->Grava);
            gravador = QStringLiteral("%1: `%2`, `%3`")
                           .arg(it->second->Registro, funcao,
                                arquivoQueDefine(QStringLiteral("void ") + funcao + QLatin1Char('(')));
        }
        mapa += QStringLiteral("| `%1` | %2 | %3 |\n").arg(nome, etapas.join(QStringLiteral("; ")), gravador);
    }
    return mapa;
}

}  // namespace

// The register map of the maintainers' page is the one the stages and the
// writers declare: on a change, paste the table this test prints.
TEST(SintegraMapaDeRegistros, MapaDaPaginaDosMantenedores) {
    for (const TGravadorRegistro& g : OrdemDoArquivo())
        EXPECT_FALSE(nomeDoGravador(g.Grava).isEmpty()) << "gravador sem nome no mapa: " << g.Registro.toStdString();
    const QString pagina = le(QStringLiteral(PELVANTORI_SOURCE_DIR "/docs/MANUTENCAO.md"));
    const QString inicio = QStringLiteral("<!-- mapa dos registros: início -->\n");
    const QString fim = QStringLiteral("<!-- mapa dos registros: fim -->");
    const qsizetype de = pagina.indexOf(inicio);
    const qsizetype ate = pagina.indexOf(fim);
    ASSERT_GE(de, 0) << "docs/MANUTENCAO.md sem o mapa dos registros";
    ASSERT_GT(ate, de);
    const QString impresso = pagina.mid(de + inicio.size(), ate - de - inicio.size());
    const QString esperado = mapaEsperado();
    EXPECT_EQ(impresso.toStdString(), esperado.toStdString()) << "o mapa de docs/MANUTENCAO.md, refeito:\n"
                                                                << esperado.toStdString();
}
