// A SINTEGRA file read as a whole, its records against each other (the
// checker of support/validadorsintegra.h): small hand-made files, one fault
// each, and the files of the demo month.

#include "support/demosintegra.h"
#include "support/validadorsintegra.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

// Checks that the records of a SINTEGRA file agree with each other, on files built in memory and
// on files generated from demo databases. For the hand-made ones, mesBemFeito gives named lines, a
// case changes some of them, arquivo appends the register 90 totals and ConfereRegistrosSintegra
// returns the violations. The totals are counted after the change, so a removed or added line does
// not also break them. For the demo, CriaMesDemo creates a database, GeraArquivoDemo writes a file
// from it, and the test reads that file or compares the number of statements used.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A line of the given length: the fields at their positions (from 1), blanks elsewhere.
QByteArray linha(std::initializer_list<std::pair<int, QByteArray>> campos, int tamanho = 126) {
    // Positions count from 1 as in the record layout, while replace counts from 0. Text of the
    // same length is written over the blanks, so the line keeps its size as long as no field runs
    // past the end.
    QByteArray l(tamanho, ' ');
    for (const auto& [posicao, texto] : campos) l.replace(posicao - 1, texto.size(), texto);
    return l;
}
// A number zero-filled to the width (amounts in cents, quantities in thousandths).
QByteArray n(qint64 valor, int largura) { return QByteArray::number(valor).rightJustified(largura, '0'); }

// The widths matter: the CNPJs fill 14 columns and the serial number exactly 20, the length r60
// writes over, so a shorter or longer serial would shift the columns after it.
const QByteArray cnpj = "11222333000181", cliente = "99888777000166", fornecedor = "44555666000177",
                 transportador = "55444333000122", serie = "BE010203040506070809";

// One line of an invoice for one CFOP; an invoice with two CFOPs has two lines with the same
// number. The tax follows from the base and a rate in hundredths of a percent: 10000 cents at
// "1800" give 10000 * 1800 / 10000 = 1800, or 18,00. The division drops fractions of a cent.
QByteArray r50(const QByteArray& outro, const QByteArray& numero, const QByteArray& cfop, const char* emitente,
               qint64 total, qint64 base, const QByteArray& aliquota, const char* situacao = "N") {
    return linha({{1, "50"}, {3, outro}, {31, "20240205"}, {39, "SP"}, {41, "55"}, {43, "1"}, {46, numero},
                  {52, cfop}, {56, emitente}, {57, n(total, 13)}, {70, n(base, 13)},
                  {83, n(base * aliquota.toInt() / 10000, 13)}, {96, n(0, 13)}, {109, n(0, 13)}, {122, aliquota},
                  {126, situacao}});
}
// Items above 990 are not products but amounts such as freight, so their quantity is zero. The
// comparison is on text, which agrees with the numeric order because items have three digits. Item
// 991 carries its amount in the discount field, column 75, and not in the value field.
QByteArray r54(const QByteArray& outro, const QByteArray& numero, const QByteArray& cfop, const QByteArray& item,
               const QByteArray& produto, qint64 valor, qint64 desconto, qint64 base, qint64 ipi = 0) {
    return linha({{1, "54"}, {3, outro}, {17, "55"}, {19, "1"}, {22, numero}, {28, cfop}, {32, "000"}, {35, item},
                  {38, produto}, {52, n(item > "990" ? 0 : 1000, 11)}, {63, n(valor, 12)}, {75, n(desconto, 12)},
                  {87, n(base, 12)}, {99, n(0, 12)}, {111, n(ipi, 12)}, {123, "1800"}});
}
// Writes the common start of the printer records: type in columns 1 to 3, date in 4 to 11, serial
// number in 12 to 31. It is written after the caller's fields, so those must start at column 32 or
// later to survive.
QByteArray r60(const char* tipo, std::initializer_list<std::pair<int, QByteArray>> campos) {
    QByteArray l = linha(campos);
    l.replace(0, 3, tipo);
    l.replace(3, 8, "20240205");
    l.replace(11, 20, serie);
    return l;
}
// The situation is a four-column field, a rate such as "1800" or a name such as "CANC"; a shorter
// one like "F" keeps the blanks after it.
QByteArray r60A(const QByteArray& situacao, qint64 valor) {
    return r60("60A", {{32, situacao}, {36, n(valor, 12)}});
}
// A product's sales for the day. For situation "F" the base is zero although the value is not; in
// other cases the base equals the value.
QByteArray r60D(const QByteArray& produto, qint64 quantidade, qint64 valor, const QByteArray& situacao, qint64 icms) {
    return r60("60D", {{32, produto}, {46, n(quantidade, 13)}, {59, n(valor, 16)},
                       {75, n(situacao == "F" ? 0 : valor, 16)}, {91, situacao}, {95, n(icms, 13)}});
}
// One receipt item. The value is the total of the line, not the unit price, since the items of a
// product must add up to its 60D. The base follows the same "F" rule as in r60D.
QByteArray r60I(const QByteArray& cupom, const QByteArray& produto, qint64 quantidade, qint64 valor,
                const QByteArray& situacao, qint64 icms) {
    return r60("60I", {{32, "2D"}, {34, cupom}, {40, "001"}, {43, produto}, {57, n(quantidade, 13)},
                       {70, n(valor, 13)}, {83, n(situacao == "F" ? 0 : valor, 12)}, {95, situacao},
                       {99, n(icms, 12)}});
}
// The month's summary of a product. It has the month and year in columns 4 to 9 and no serial
// number, so it is built with linha and not with r60. The base comes from the caller and is not
// derived from the situation.
QByteArray r60R(const QByteArray& produto, qint64 quantidade, qint64 valor, qint64 base, const QByteArray& situacao) {
    return linha({{1, "60R"}, {4, "022024"}, {10, produto}, {24, n(quantidade, 13)}, {37, n(valor, 16)},
                  {53, n(base, 16)}, {69, situacao}});
}
QByteArray r75(const QByteArray& produto, const QByteArray& inicio = "20240201") {
    return linha({{1, "75"}, {3, inicio}, {11, "20240229"}, {19, produto}, {33, "12345678"}, {41, "PRODUTO"},
                  {94, "UN"}, {100, "00000"}, {105, "1800"}, {109, "00000"}, {114, n(0, 13)}});
}

// The lines of a file by a short name, so that a case can change one.
using Corpo = std::vector<std::pair<std::string, QByteArray>>;

// Returns a reference into the vector, good until a line is added or removed; copy the line first
// if the case goes on to append one. With repeated names the first line would be the one found.
QByteArray& daLinha(Corpo& c, const std::string& nome) {
    for (auto& [k, l] : c)
        if (k == nome) return l;
    // A misspelt name stops the test here instead of leaving the file unchanged.
    throw std::runtime_error("linha " + nome + " não está no arquivo");
}
// Overwrites from a column counted from 1. The text has to fill the whole field, or the end of the
// old value stays: "CAN " needs its blank to replace "CANC".
void poe(Corpo& c, const std::string& nome, int posicao, const QByteArray& texto) {
    daLinha(c, nome).replace(posicao - 1, texto.size(), texto);
}
void tira(Corpo& c, const std::string& nome) {
    // Unlike poe, an unknown name raises no error and leaves the file as it was.
    std::erase_if(c, [&](const auto& p) { return p.first == nome; });
}

// A month that agrees with itself: an outgoing NF-e with two CFOPs, a
// discount and freight (991); an incoming one with IPI (and its 51); a
// cancelled one without items; a printer day with its totalizers,
// cancellations and discounts; consumer notes (61/61R); a freight bill with
// its invoice (70/71); inventory, an 88STES line and the products.
Corpo mesBemFeito() {
    return {
        {"10", linha({{1, "10"}, {3, cnpj}, {17, "123456789012"}, {31, "EMPRESA"}, {96, "SP"}, {98, n(0, 10)},
                      {108, "20240201"}, {116, "20240229"}, {124, "331"}})},
        {"11", linha({{1, "11"}, {3, "RUA"}, {37, "00010"}})},
        {"50 A 5102", r50(cliente, "000101", "5102", "P", 10000, 10000, "1800")},
        {"50 A 5405", r50(cliente, "000101", "5405", "P", 5000, 0, "0000")},
        {"50 B", r50(fornecedor, "000900", "1102", "T", 22000, 20000, "1800")},
        {"50 C", r50(cliente, "000102", "5102", "P", 0, 0, "0000", "S")},
        {"51 B", linha({{1, "51"}, {3, fornecedor}, {31, "20240205"}, {39, "SP"}, {41, "1"}, {44, "000900"},
                        {50, "1102"}, {54, n(22000, 13)}, {67, n(2000, 13)}, {80, n(0, 13)}, {93, n(0, 13)},
                        {126, "N"}})},
        // 60,00 + (35,00 - 5,00) + 10,00 of freight = 100,00; base 60 + 30 + 10.
        {"54 A 001", r54(cliente, "000101", "5102", "001", "P1", 6000, 0, 6000)},
        {"54 A 002", r54(cliente, "000101", "5102", "002", "P2", 3500, 500, 3000)},
        {"54 A 003", r54(cliente, "000101", "5405", "003", "P3", 5000, 0, 0)},
        {"54 A 991", r54(cliente, "000101", "5102", "991", "", 0, 1000, 1000)},
        // 200,00 + 20,00 of IPI.
        {"54 B 001", r54(fornecedor, "000900", "1102", "001", "P1", 20000, 0, 20000, 2000)},
        {"60M", r60("60M", {{32, "001"}, {35, "2D"}, {37, "000010"}, {43, "000012"}, {49, "000005"}, {55, "001"},
                            {58, n(12600, 16)}, {74, n(99912600, 16)}})},
        {"60A 1800", r60A("1800", 10000)},
        {"60A F", r60A("F", 2000)},
        {"60A CANC", r60A("CANC", 500)},
        {"60A DESC", r60A("DESC", 100)},
        {"60D P1", r60D("P1", 2000, 10000, "1800", 1800)},
        {"60D P2", r60D("P2", 1000, 2000, "F", 0)},
        {"60I 10 P1", r60I("000010", "P1", 1000, 5000, "1800", 900)},
        {"60I 11 P1", r60I("000011", "P1", 1000, 5000, "1800", 900)},
        {"60I 11 P2", r60I("000011", "P2", 1000, 2000, "F", 0)},
        {"60R P1", r60R("P1", 2000, 10000, 10000, "1800")},
        {"60R P2", r60R("P2", 1000, 2000, 0, "F")},
        {"61", linha({{1, "61"}, {31, "20240210"}, {39, "02"}, {41, "D"}, {46, "000001"}, {52, "000003"},
                      {58, n(3000, 13)}, {71, n(3000, 13)}, {84, n(540, 12)}, {96, n(0, 13)}, {109, n(0, 13)},
                      {122, "1800"}})},
        {"61R P3", linha({{1, "61R"}, {4, "022024"}, {10, "P3"}, {24, n(3000, 13)}, {37, n(3000, 16)},
                          {53, n(3000, 16)}, {69, "1800"}})},
        {"70", linha({{1, "70"}, {3, transportador}, {31, "20240206"}, {39, "SP"}, {41, "57"}, {43, "1"},
                      {46, "000777"}, {52, "1353"}, {56, n(8000, 13)}, {69, n(8000, 14)}, {83, n(960, 14)},
                      {97, n(0, 14)}, {111, n(0, 14)}, {125, "1N"}})},
        {"71", linha({{1, "71"}, {3, cnpj}, {31, "20240206"}, {39, "SP"}, {41, "57"}, {43, "1"}, {46, "000777"},
                      {52, "SP"}, {54, fornecedor}, {82, "20240205"}, {90, "55"}, {92, "1"}, {95, "000900"},
                      {101, n(22000, 14)}})},
        {"74", linha({{1, "74"}, {3, "20240131"}, {11, "P1"}, {25, n(10000, 13)}, {38, n(30000, 13)}, {51, "1"}})},
        {"75 P1", r75("P1")},
        {"75 P2", r75("P2")},
        {"75 P3", r75("P3")},
        {"88STES", linha({{1, "88STES"}, {7, cnpj}, {21, "20240131"}, {29, "P1"}, {43, n(10000, 13)},
                          {56, n(0, 12)}, {68, n(0, 12)}})},
    };
}

// The file: the lines with CR LF between them, closed by the register 90
// lines that count them (nine pairs a line, the total last).
QByteArray arquivo(const Corpo& corpo) {
    // Being a map, it puts the types in ascending order in the register 90. The key is the first
    // two characters, so 60M, 60A, 60D, 60I and 60R are counted together as 60, and 61R with 61.
    std::map<QByteArray, int> contagem;
    QList<QByteArray> ls;
    for (const auto& [nome, l] : corpo) {
        ls << l;
        // Registers 10 and 11 get no pair of their own, but the general total below does include
        // them.
        if (!l.startsWith("10") && !l.startsWith("11")) ++contagem[l.left(2)];
    }
    QList<QByteArray> pares;
    for (const auto& [tipo, quantidade] : contagem) pares << tipo + n(quantidade, 8);
    // The total will be one more pair, hence the division before it is added. The month above has
    // ten types: 10 / 9 + 1 = 2 lines for eleven pairs. With eight types the nine pairs still fit
    // one line.
    const qsizetype linhas90 = pares.size() / 9 + 1;
    // The total counts the register 90 lines too: 33 lines of the sound month plus 2 give
    // "9900000035".
    pares << "99" + n(ls.size() + linhas90, 8);
    for (qsizetype i = 0; i < pares.size(); i += 9)
        ls << linha({{1, "90"}, {3, cnpj}, {17, "123456789012"}, {31, pares.mid(i, 9).join()},
                     {126, QByteArray::number(linhas90)}});
    // The separator goes between lines, so the last one has no CR LF after it.
    return ls.join("\r\n");
}

}  // namespace

// One file per rule, each with one fault, and the file without any: the fault
// is found, by its rule only, in a message that names it.
TEST(SintegraCruzado, CadaRegraApontaODefeitoDoSeuArquivo) {
    // estraga changes the lines before the totals are counted. estragaArquivo changes the finished
    // bytes, which is the way to get a wrong register 90, as arquivo would otherwise count the
    // changed lines correctly.
    struct Caso {
        const char* nome;
        std::function<void(Corpo&)> estraga;
        std::optional<RegraSintegra> regra;   // none: the file is sound
        const char* trecho;                    // a part of the message
        std::function<void(QByteArray&)> estragaArquivo = {};
    };
    // The fragments quote the figures that result from the change. With freight raised to 1200,
    // the items of invoice 000101 give 6000 + (3500 - 500) + 1200 + 5000 = 15200, against 150,00
    // in its register 50. With the freight's base at zero, 6000 + 3000 leave 90,00 of the 100,00.
    // With one 60I at 2500, P1 adds up to 75,00 instead of 100,00.
    const std::vector<Caso> casos = {
        {"mês bem feito", [](Corpo&) {}, std::nullopt, ""},
        {"produto sem 75", [](Corpo& c) { tira(c, "75 P2"); }, RegraSintegra::Produto75, "produto P2 sem registro 75"},
        {"75 fora do período", [](Corpo& c) { poe(c, "75 P3", 3, "20240101"); }, RegraSintegra::Produto75,
         "produto P3 válido de 20240101"},
        {"54 sem nota", [](Corpo& c) { poe(c, "54 B 001", 22, "000901"); }, RegraSintegra::Itens54,
         "número 000901 sem registro 50"},
        {"54 com CFOP que a nota não tem", [](Corpo& c) { poe(c, "54 A 003", 28, "5403"); }, RegraSintegra::Itens54,
         "CFOP 5403"},
        {"frete a mais no total", [](Corpo& c) { poe(c, "54 A 991", 75, n(1200, 12)); }, RegraSintegra::Itens54,
         "valor 50 150,00 ≠ 54 152,00"},
        {"frete sem base", [](Corpo& c) { poe(c, "54 A 991", 87, n(0, 12)); }, RegraSintegra::Itens54,
         "base 50 100,00 ≠ 54 90,00"},
        {"nota sem itens", [](Corpo& c) { tira(c, "54 B 001"); }, RegraSintegra::Itens54,
         "número 000900 de 220,00 sem registro 54"},
        {"60A de outra impressora", [](Corpo& c) { poe(c, "60A CANC", 12, "OUTRA               "); },
         RegraSintegra::Ecf60M, "dia 20240205 ECF OUTRA sem registro 60M"},
        {"venda bruta sem os cancelamentos", [](Corpo& c) { poe(c, "60M", 58, n(12100, 16)); },
         RegraSintegra::Ecf60M, "venda bruta 121,00 ≠ soma dos 60A 126,00"},
        {"totalizador não previsto", [](Corpo& c) { poe(c, "60A CANC", 32, "CAN "); }, RegraSintegra::Ecf60M,
         "situação tributária \"CAN\""},
        {"60I com o preço unitário", [](Corpo& c) { poe(c, "60I 10 P1", 70, n(2500, 13)); },
         RegraSintegra::Ecf60DI, "valor 60D 100,00 ≠ 60I 75,00"},
        {"60R com a base um centavo abaixo", [](Corpo& c) { poe(c, "60R P1", 53, n(9999, 16)); },
         RegraSintegra::Ecf60R, "base 60R 99,99 ≠ 60D 100,00"},
        {"61R acima do 61", [](Corpo& c) { poe(c, "61R P3", 37, n(3100, 16)); }, RegraSintegra::Resumo61R,
         "valor 61 30,00 ≠ 61R 31,00"},
        // A document's freight is in its 61 total, in no product's 61R line.
        {"61 com frete", [](Corpo& c) { poe(c, "61", 58, n(3250, 13)); }, std::nullopt, ""},
        {"61R com a base acima do 61", [](Corpo& c) { poe(c, "61R P3", 53, n(3100, 16)); },
         RegraSintegra::Resumo61R, "base 61 30,00 ≠ 61R 31,00"},
        {"71 de outro conhecimento", [](Corpo& c) { poe(c, "71", 46, "000778"); }, RegraSintegra::Frete71,
         "número 000778 sem registro 70"},
        {"90 que não conta um 54", [](Corpo&) {}, RegraSintegra::Totais90, "tipo 54 declara 4 linhas, o arquivo tem 5",
         [](QByteArray& a) { a.replace("5400000005", "5400000004"); }},
        {"CFOP do estado com fornecedor de fora", [](Corpo& c) { poe(c, "50 B", 39, "RJ"); },
         RegraSintegra::CfopEstado, "CFOP 1102, de operação dentro do estado, com parceiro em RJ"},
        {"CFOP de exportação com cliente do estado", [](Corpo& c) { poe(c, "51 B", 50, "3102"); },
         RegraSintegra::CfopEstado, "(51): CFOP 3102, de operação com o exterior, com parceiro em SP"},
        // A note of the 10th under the consumer documents' series D and a
        // number of their range, with its freight as item 991.
        {"nota com o número de um documento ao consumidor",
         [](Corpo& c) {
             // The 61 covers numbers 000001 to 000003 of series D on the same day, so 000002 falls
             // inside its range although the model differs, 01 against 02.
             c.emplace_back("50 D", linha({{1, "50"}, {3, cliente}, {31, "20240210"}, {39, "SP"}, {41, "01"}, {43, "D"},
                                           {46, "000002"}, {52, "5102"}, {56, "P"}, {57, n(1000, 13)}, {70, n(0, 13)},
                                           {83, n(0, 13)}, {96, n(0, 13)}, {109, n(1000, 13)}, {122, "0000"},
                                           {126, "N"}}));
             // This item keeps the invoice consistent: its 1000 of freight equals the invoice
             // total. Without it the file would break Itens54 as well, and the case accepts one
             // rule only. The product is blank, so no register 75 is needed.
             c.emplace_back("54 D", linha({{1, "54"}, {3, cliente}, {17, "01"}, {19, "D"}, {22, "000002"}, {28, "5102"},
                                           {32, "000"}, {35, "991"}, {52, n(0, 11)}, {63, n(0, 12)},
                                           {75, n(1000, 12)}, {87, n(0, 12)}, {99, n(0, 12)}, {111, n(0, 12)},
                                           {123, "0000"}}));
         },
         RegraSintegra::Consumidor, "número de um documento ao consumidor (linha"},
        {"total geral que cai",
         [](Corpo& c) {
             // A copy, because appending to the vector may move its lines. The offsets here count
             // from 0: date, gross sales and general total. The second day has gross sales of zero
             // and no 60A lines, so nothing but the total is at odds, 999000,00 after the
             // 999126,00 of the day before.
             QByteArray m = daLinha(c, "60M");
             m.replace(3, 8, "20240206");
             m.replace(57, 16, n(0, 16));
             m.replace(73, 16, n(99900000, 16));
             c.emplace_back("60M 6", m);
         },
         RegraSintegra::Ecf60GT, "em 20240206 com totalizador geral 999000,00, abaixo do de 20240205"},
        {"60A de uma alíquota acima dos seus 60D",
         [](Corpo& c) {
             // Both amounts go up by one cent, so the 60A lines still add up to the 60M: 10001 +
             // 2000 + 500 + 100 = 12601. What remains is the difference between the 60A and the
             // 60D of that rate.
             poe(c, "60A 1800", 36, n(10001, 12));
             poe(c, "60M", 58, n(12601, 16));
         },
         RegraSintegra::Ecf60AD, "valor 60A 100,01 ≠ soma dos 60D 100,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Built anew for each case, so a fault does not carry over to the next one.
        Corpo corpo = mesBemFeito();
        caso.estraga(corpo);
        QByteArray a = arquivo(corpo);
        if (caso.estragaArquivo) caso.estragaArquivo(a);
        const std::vector<ViolacaoSintegra> vs = ConfereRegistrosSintegra(a);
        if (!caso.regra) {
            EXPECT_TRUE(vs.empty()) << ResumoViolacoes(vs).toStdString();
            continue;
        }
        // Fatal, so a fault that goes unnoticed ends the whole test and the later cases do not
        // run.
        ASSERT_FALSE(vs.empty());
        bool achou = false;
        for (const ViolacaoSintegra& v : vs) {
            // One fault may give several messages; all of them must come from the expected rule,
            // and at least one must contain the fragment.
            EXPECT_EQ(v.regra, *caso.regra) << v.mensagem.toStdString();
            achou = achou || v.mensagem.contains(QString::fromUtf8(caso.trecho));
        }
        EXPECT_TRUE(achou) << "nenhuma mensagem com \"" << caso.trecho << "\":\n" << ResumoViolacoes(vs).toStdString();
    }
}

// The four generations of the README, the first one at size 500, and the
// four on a month of another seed and size, each file read across its
// records; and the end-to-end company's file.
TEST(SintegraDemoCruzado, OsArquivosDaDemonstracaoConferemEntreRegistros) {
    {
        // This file is read from the source tree and not generated here.
        QFile esperado(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/esperado.txt"));
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
        const std::vector<ViolacaoSintegra> vs = ConfereRegistrosSintegra(esperado.readAll());
        EXPECT_TRUE(vs.empty()) << "esperado.txt:\n" << ResumoViolacoes(vs).toStdString();
    }
    QTemporaryDir pasta;
    struct Mes {
        int tamanho;
        quint64 semente;
        std::vector<GeracaoDemo> geracoes;
    };
    const std::vector<Mes> meses = {
        {40, 17, GeracoesDoReadme()}, {500, 17, {GeracoesDoReadme().front()}}, {130, 4242, GeracoesDoReadme()}};
    for (const Mes& mes : meses) {
        // Size and seed are in the name, so the three months get separate databases in the one
        // folder.
        const QString banco = pasta.filePath(QStringLiteral("demo%1-%2.fdb").arg(mes.tamanho).arg(mes.semente));
        // CriaMesDemo and GeraArquivoDemo return an error text, empty on success; comparing with
        // an empty string makes a failure print the reason.
        ASSERT_EQ(CriaMesDemo(banco, mes.tamanho, mes.semente), QString());
        for (const GeracaoDemo& g : mes.geracoes) {
            const std::string nome =
                QStringLiteral("%1, tamanho %2, semente %3").arg(g.nome).arg(mes.tamanho).arg(mes.semente).toStdString();
            SCOPED_TRACE(nome);
            const QString saida =
                pasta.filePath(QStringLiteral("%1-%2-%3.txt").arg(g.nome).arg(mes.tamanho).arg(mes.semente));
            ASSERT_EQ(GeraArquivoDemo(banco, g, saida), QString());
            QFile f(saida);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const std::vector<ViolacaoSintegra> vs = ConfereRegistrosSintegra(f.readAll());
            EXPECT_TRUE(vs.empty()) << nome << ":\n" << ResumoViolacoes(vs).toStdString();
        }
    }
}

// The gathering reads each table once for the period: the number of
// statements a generation runs on the database does not grow with the
// number of invoices, receipts and products of the month.
TEST(SintegraDemoComandos, ComandosNaoCrescemComOMes) {
#if defined(__SANITIZE_ADDRESS__)
    // The counter is preloaded into gerasintegra, which the sanitizer's
    // runtime must precede: counted in the normal build only.
    GTEST_SKIP() << "contagem de comandos só no build normal";
#endif
    QTemporaryDir pasta;
    // Statements per generation at size 10, the figure that size 60 is compared with. It relies on
    // 10 coming first in the loop.
    std::map<QString, qint64> primeiro;
    for (const int tamanho : {10, 60}) {
        const QString banco = pasta.filePath(QStringLiteral("demo%1.fdb").arg(tamanho));
        ASSERT_EQ(CriaMesDemo(banco, tamanho), QString());
        for (const GeracaoDemo& g : GeracoesDoReadme()) {
            // Starts below zero so that a count that was never filled in fails the check for more
            // than 0.
            qint64 comandos = -1;
            // The output name is the same for all generations because the file is not read here;
            // what matters is the count.
            ASSERT_EQ(GeraArquivoDemo(banco, g, pasta.filePath(QStringLiteral("s.txt")), &comandos), QString());
            ASSERT_GT(comandos, 0) << g.nome.toStdString();
            if (tamanho == 10)
                primeiro[g.nome] = comandos;
            else
                EXPECT_EQ(comandos, primeiro[g.nome]) << g.nome.toStdString() << ": tamanho 10 contra 60";
        }
    }
}

// The counter preloaded into the tool counts each statement that Qt's
// driver executes once (fbclient's isc_dsql_execute goes through
// isc_dsql_execute2): a program that runs n more statements counts n more.
TEST(SintegraDemoComandos, ContadorContaCadaComandoUmaVez) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipping returns from the test, so the counter is not preloaded in this build, for the
    // reason given in the test above.
    GTEST_SKIP() << "contagem de comandos só no build normal";
#endif
    QTemporaryDir pasta;
    // Runs the helper program with the counter preloaded, asks it for n extra statements and
    // returns the number counted, or -1 if the program or its count file fails.
    const auto conta = [&](int n) -> qint64 {
        const QString contagem = pasta.filePath(QStringLiteral("comandos%1.txt").arg(n));
        // Starts from the current environment, so the program keeps the settings it would inherit,
        // and adds the library to preload and the file for its count.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELVANTORI_BINARY_DIR "/tests/libcontacomandos.so"));
        ambiente.insert(QStringLiteral("CONTACOMANDOS_ARQUIVO"), contagem);
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/tests/executaconsultas"),
                {pasta.filePath(QStringLiteral("banco%1.fdb").arg(n)), QString::number(n)});
        // Waits up to two minutes. ADD_FAILURE is used because it records the error and goes on; a
        // fatal assertion contains a plain return and would not compile in a lambda that returns a
        // number.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().toStdString();
            return -1;
        }
        QFile f(contagem);
        bool ok = false;
        // A file that cannot be opened leaves ok false, as does text that is not a number, so both
        // end in -1 and not in a false zero.
        const qint64 r = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong(&ok) : -1;
        return ok ? r : -1;
    };
    // The statements the program runs in any case. Taking them off leaves the effect of the eight
    // extra ones.
    const qint64 nenhum = conta(0);
    ASSERT_GE(nenhum, 0);
    // Counting both isc_dsql_execute and the isc_dsql_execute2 it calls would give 16 here. If the
    // second run fails, its -1 makes the difference negative and the check fails too.
    EXPECT_EQ(conta(8) - nenhum, 8);
}
