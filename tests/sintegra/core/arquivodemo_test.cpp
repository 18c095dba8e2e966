// The demo company's month (tools/gerademo on db/schema.sql and db/demo.sql,
// as scripts/run-demo.sh builds it) through the command-line tool, with the
// runs the README describes: every file is well formed (line lengths by
// register, CR LF endings, register order, register 90 totals, Windows-1252
// printable characters only) and together they carry every register type
// the program writes.

#include "support/demosintegra.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Register types in the order of the file; those sharing a rank may mix.
struct Tipo {
    const char* prefixo;
    int ordem;
    int tamanho;
};
const std::vector<Tipo>& tipos() {
    // Longer prefixes first, so that "88EAN" is not taken for "88E".
    static const std::vector<Tipo> t = {
        {"10", 0, 126},       {"11", 1, 126},       {"50", 2, 126},       {"51", 3, 126},     {"53", 4, 126},
        {"54", 5, 126},       {"55", 6, 126},       {"60M", 7, 126},      {"60A", 7, 126},    {"60D", 7, 126},
        {"60I", 7, 126},      {"60R", 8, 126},      {"61R", 10, 126},     {"61", 9, 126},     {"70", 11, 126},
        {"71", 12, 126},      {"74", 13, 126},      {"75", 14, 126},      {"88SP02", 15, 157}, {"88SP03", 15, 144},
        {"88SP04", 15, 147},  {"88SP05", 15, 126},  {"88STITNF", 16, 144}, {"88STES", 17, 126}, {"88SME", 18, 126},
        {"88SMS", 19, 126},   {"88EAN", 20, 126},   {"88DV", 21, 149},    {"88C", 15, 126},   {"88D", 15, 127},
        {"88E", 15, 126},     {"88Q", 15, 126},     {"90", 22, 126}};
    return t;
}

const Tipo* tipoDa(const QByteArray& linha) {
    for (const Tipo& t : tipos())
        if (linha.startsWith(t.prefixo)) return &t;
    return nullptr;
}

bool imprimivelWin1252(unsigned char c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0xA0) return true;
    // The printable characters Windows-1252 places in 0x80-0x9F.
    return c == 0x80 || (c >= 0x82 && c <= 0x8C) || c == 0x8E || (c >= 0x91 && c <= 0x9C) || c == 0x9E || c == 0x9F;
}

// Checks a file; returns the register types it holds.
QSet<QString> confereArquivo(const QByteArray& arquivo, const std::string& nome) {
    SCOPED_TRACE(nome);
    QSet<QString> encontrados;
    EXPECT_FALSE(arquivo.endsWith('\n')) << "a última linha não leva CR LF";
    const QList<QByteArray> linhas = arquivo.split('\n');
    std::map<QByteArray, qint64> porTipo;   // by the two digits register 90 counts
    int ordemAnterior = -1;
    std::vector<QByteArray> linhas90;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray linha = linhas[i];
        const bool ultima = i + 1 == linhas.size();
        if (!ultima) {
            EXPECT_TRUE(linha.endsWith('\r')) << "linha " << i + 1 << " sem CR LF";
            linha.chop(1);
        }
        EXPECT_FALSE(linha.contains('\r')) << "linha " << i + 1;
        const Tipo* t = tipoDa(linha);
        if (!t) {
            ADD_FAILURE() << "linha " << i + 1 << " de registro desconhecido: " << linha.left(10).toStdString();
            continue;
        }
        encontrados.insert(QString::fromLatin1(t->prefixo));
        EXPECT_EQ(linha.size(), t->tamanho) << "linha " << i + 1 << " (" << t->prefixo << ")";
        EXPECT_GE(t->ordem, ordemAnterior) << "linha " << i + 1 << " (" << t->prefixo << ") fora de ordem";
        ordemAnterior = t->ordem;
        for (char c : linha)
            EXPECT_TRUE(imprimivelWin1252(static_cast<unsigned char>(c)))
                << "linha " << i + 1 << ": byte " << int(static_cast<unsigned char>(c));
        ++porTipo[linha.left(2)];
        if (linha.startsWith("90")) linhas90.push_back(linha);
    }
    // Register 90: the count of each type and the total, nine pairs a line
    // from position 31, the number of 90 lines in position 126.
    EXPECT_FALSE(linhas90.empty());
    std::map<QByteArray, qint64> declarados;
    for (const QByteArray& l : linhas90) {
        EXPECT_EQ(l.right(1).toInt(), static_cast<int>(linhas90.size()));
        for (int p = 30; p + 10 <= 125; p += 10) {
            const QByteArray par = l.mid(p, 10);
            if (par.trimmed().isEmpty()) break;
            declarados[par.left(2)] += par.mid(2).toLongLong();
        }
    }
    for (const auto& [tipo, quantidade] : porTipo) {
        if (tipo == "10" || tipo == "11" || tipo == "90") continue;
        EXPECT_EQ(declarados[tipo], quantidade) << "registro 90, tipo " << tipo.toStdString();
    }
    EXPECT_EQ(declarados["99"], static_cast<qint64>(linhas.size()));
    declarados.erase("99");
    for (const auto& [tipo, quantidade] : declarados) EXPECT_EQ(porTipo[tipo], quantidade) << tipo.toStdString();
    return encontrados;
}

}  // namespace

TEST(SintegraDemo, OMesDaDemonstracaoTemTodosOsRegistrosBemFormados) {
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("demo.fdb"));
    // The size of scripts/run-demo.sh.
    ASSERT_EQ(CriaMesDemo(banco, 40), QString());
    QSet<QString> todos;
    for (const GeracaoDemo& g : GeracoesDoReadme()) {
        const QString saida = pasta.filePath(g.nome + QStringLiteral(".txt"));
        ASSERT_EQ(GeraArquivoDemo(banco, g, saida), QString());
        todos.unite(confereArquivo(le(saida), g.nome.toStdString()));
    }
    QStringList faltam;
    for (const Tipo& t : tipos())
        if (!todos.contains(QString::fromLatin1(t.prefixo))) faltam << QString::fromLatin1(t.prefixo);
    EXPECT_TRUE(faltam.isEmpty()) << "registros que o mês da demonstração não gera: " << faltam.join(' ').toStdString();
}
