// Fills a database created from db/schema.sql and db/demo.sql with the
// month of a demo company: February 2024 of branch "01" (São Paulo, the
// branch the demo user logs into) and of branch "02" (Belo Horizonte, with
// the Minas Gerais decree on substitution tax), and the January entries
// and stock behind them. March 2024 is left without invoices.
//
//   gerademo [--semente N] [--tamanho N] ARQUIVO.fdb
//
// --tamanho is the number of outgoing invoices with items of branch "01";
// the rest follows from it: 10 items an invoice, a quarter as many incoming
// invoices with 10 items each, 15 fiscal-printer receipt items per invoice,
// one product per invoice (at least 40 of each). The special cases (one or
// a few rows of every route the SINTEGRA file has) do not grow with it.
// Every good sold or bought in the month moves the branch's stock, which
// opens in January with enough of each product for the month. The same seed
// and size give the same rows. User and password of the database come from
// USUARIOBANCOVELTRAX / SENHABANCOVELTRAX.

#include "base/erro.h"
#include "base/linhacomando.h"
#include "data/firebird.h"
#include "data/gravadorfirebird.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// ---- Deterministic choices -----------------------------------------------------------------

class Aleatorio {
public:
    explicit Aleatorio(quint64 semente) : m_estado(semente * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    quint64 proximo() {  // splitmix64
        quint64 z = (m_estado += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int entre(int minimo, int maximo) {  // both inclusive
        return minimo + static_cast<int>(proximo() % static_cast<quint64>(maximo - minimo + 1));
    }
    bool chance(int porcento) { return entre(1, 100) <= porcento; }
    template <typename T>
    const T& um(const std::vector<T>& lista) { return lista[static_cast<size_t>(entre(0, static_cast<int>(lista.size()) - 1))]; }

private:
    quint64 m_estado;
};

// Amounts are kept in cents while they are computed, so that the totals of
// an invoice are the sums of its items, and stored as the suite stores them.
double reais(qint64 centavos) { return static_cast<double>(centavos) / 100.0; }
qint64 percentual(qint64 centavos, double taxa) { return std::llround(static_cast<double>(centavos) * taxa / 100.0); }

QString zeros(qint64 numero, int largura) { return QStringLiteral("%1").arg(numero, largura, 10, QLatin1Char('0')); }

QString digitoCNPJ(const QString& base) {
    QString r = base;
    for (int volta = 0; volta < 2; ++volta) {
        int soma = 0, peso = 2;
        for (int i = r.size() - 1; i >= 0; --i) {
            soma += r[i].digitValue() * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        r += QChar(QLatin1Char(static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto))));
    }
    return r;
}

QString cnpjFormatado(const QString& c) {
    return c.left(2) + QLatin1Char('.') + c.mid(2, 3) + QLatin1Char('.') + c.mid(5, 3) + QLatin1Char('/') +
           c.mid(8, 4) + QLatin1Char('-') + c.mid(12, 2);
}

QString ean13(qint64 numero) {
    const QString base = QStringLiteral("789") + zeros(numero, 9);
    int soma = 0;
    for (int i = 0; i < 12; ++i) soma += base[i].digitValue() * (i % 2 ? 3 : 1);
    return base + QString::number((10 - soma % 10) % 10);
}

// The suite keeps a fiscal printer's serial number as the three-digit codes
// of its characters, last character first.
QString serieCodificada(const QString& serie) {
    QString r;
    for (qsizetype i = serie.size() - 1; i >= 0; --i) r += zeros(serie[i].unicode(), 3);
    return r;
}

// ---- Writing rows ---------------------------------------------------------------------------

using Campos = std::vector<std::pair<const char*, QVariant>>;

// One prepared statement per table and list of columns, run through the
// bulk writer (Firebird's own API, gravadorfirebird.h) in one transaction:
// the values converted as Qt's driver converts them, so that the rows are
// those a QSqlQuery would write.
class Gravador {
public:
    explicit Gravador(QSqlDatabase& db) : m_gravador(db) {}
    void insere(const char* tabela, const Campos& campos) { grava("INSERT INTO", tabela, campos, nullptr); }
    // Reference rows that the base script may already hold.
    void atualizaOuInsere(const char* tabela, const Campos& campos, const char* chave) {
        grava("UPDATE OR INSERT INTO", tabela, campos, chave);
    }
    void executa(const QString& sql, const std::vector<QVariant>& valores = {}) {
        firebird::TComandoGravador& q = comando(sql.toStdString(), [&] { return sql; });
        for (size_t i = 0; i < valores.size(); ++i) q.Liga(static_cast<int>(i), valores[i]);
        q.Executa();
    }
    // What was written so far, seen by the program's own connection.
    void confirma() { m_gravador.Confirma(); }
    void termina() {
        m_comandos.clear();
        m_gravador.Termina();
    }
    qint64 linhas() const { return m_linhas; }

private:
    void grava(const char* verbo, const char* tabela, const Campos& campos, const char* chave) {
        m_chave.assign(verbo).append(1, ' ').append(tabela);
        for (const auto& [coluna, valor] : campos) m_chave.append(1, ',').append(coluna);
        if (chave) m_chave.append(1, '/').append(chave);
        firebird::TComandoGravador& q = comando(m_chave, [&] {
            QString sql = QLatin1String(verbo) + QLatin1Char(' ') + QLatin1String(tabela) + QLatin1String(" (");
            QString marcas;
            for (size_t i = 0; i < campos.size(); ++i) {
                if (i) sql += QLatin1String(", "), marcas += QLatin1String(", ");
                sql += QLatin1String(campos[i].first);
                marcas += QLatin1Char('?');
            }
            sql += QLatin1String(") VALUES (") + marcas + QLatin1Char(')');
            if (chave) sql += QStringLiteral(" MATCHING (%1)").arg(QLatin1String(chave));
            return sql;
        });
        for (size_t i = 0; i < campos.size(); ++i) q.Liga(static_cast<int>(i), campos[i].second);
        q.Executa();
        ++m_linhas;
    }
    template <class Texto>
    firebird::TComandoGravador& comando(const std::string& chave, Texto texto) {
        auto it = m_comandos.find(chave);
        if (it == m_comandos.end()) it = m_comandos.emplace(chave, m_gravador.Prepara(texto())).first;
        return it->second;
    }

    firebird::TGravador m_gravador;
    std::unordered_map<std::string, firebird::TComandoGravador> m_comandos;   // released before the writer
    std::string m_chave;
    qint64 m_linhas = 0;
};

// ---- The company ----------------------------------------------------------------------------

const QVariant kNulo;

struct Filial {
    QString codigo;    // FILIAIS.CODEMPRESA
    QString cnpj;
    QString ie;
    QString uf;
    QString codCidade;
    bool simples = false;   // Simples Nacional: its items carry a CSOSN
};

struct Produto {
    QString codigo;
    QString cst;         // "00" taxed, "060" substitution tax, "" service
    double aliquota;     // ICMS, percent: the state's internal rate, or a reduced one
    bool reduzida;       // the rate is reduced (12 or 7), whatever the state's
    double aliquotaIPI;
    qint64 preco;        // cents
    bool servico;
    double estoqueJaneiro = 0;   // what the branch bought in January, before the month
    qint64 custo() const { return preco * 55 / 100 + 1; }
};

struct Parceiro {
    QString codigo;
    QString uf;
};

// Freight, insurance and other charges of an invoice, in cents.
struct Encargos {
    qint64 frete = 0, seguro = 0, outras = 0;
};

const std::vector<QString> kNomes = {
    QStringLiteral("João"), QStringLiteral("Conceição"), QStringLiteral("Antônio"), QStringLiteral("Sebastião"),
    QStringLiteral("Lúcia"), QStringLiteral("Inês"), QStringLiteral("Estêvão"), QStringLiteral("Benedita"),
    QStringLiteral("Joaquim"), QStringLiteral("Aurélio"), QStringLiteral("Cecília"), QStringLiteral("Mônica")};
const std::vector<QString> kSobrenomes = {
    QStringLiteral("Araújo"), QStringLiteral("Gonçalves"), QStringLiteral("Simões"), QStringLiteral("Magalhães"),
    QStringLiteral("Conceição"), QStringLiteral("Brandão"), QStringLiteral("Falcão"), QStringLiteral("Guimarães"),
    QStringLiteral("Peçanha"), QStringLiteral("Assunção"), QStringLiteral("Lourenço"), QStringLiteral("Damião")};
const std::vector<QString> kRamos = {
    QStringLiteral("Construções"), QStringLiteral("Ferragens"), QStringLiteral("Materiais Elétricos"),
    QStringLiteral("Marcenaria"), QStringLiteral("Serralheria"), QStringLiteral("Reformas e Acabamentos"),
    QStringLiteral("Comércio de Tintas"), QStringLiteral("Hidráulica")};
const std::vector<QString> kArtigos = {
    QStringLiteral("Parafuso sextavado"), QStringLiteral("Dobradiça de aço"), QStringLiteral("Fechadura tetra"),
    QStringLiteral("Tinta acrílica fosca"), QStringLiteral("Massa acrílica"), QStringLiteral("Chave de fenda"),
    QStringLiteral("Martelo de unha"), QStringLiteral("Serrote 22\""), QStringLiteral("Cadeado latão"),
    QStringLiteral("Torneira de pressão"), QStringLiteral("Registro de gaveta ¾"), QStringLiteral("Cimento CP-II 50 kg"),
    QStringLiteral("Argamassa AC-III"), QStringLiteral("Disjuntor bipolar"), QStringLiteral("Fio flexível 2,5 mm²"),
    QStringLiteral("Lâmpada LED 9 W"), QStringLiteral("Lixa d'água nº 220"), QStringLiteral("Pincel cerdas gris")};
const std::vector<QString> kUnidades = {QStringLiteral("UN"), QStringLiteral("PC"), QStringLiteral("CX"),
                                        QStringLiteral("LT"), QStringLiteral("KG"), QStringLiteral("SC")};

class Demo {
public:
    Demo(Gravador& gravador, quint64 semente, int tamanho)
        : g(gravador), a(semente), m_semente(semente), m_tamanho(std::max(tamanho, 40)) {}

    void gera() {
        referencias();
        filiais();
        parceiros();
        produtos();
        notasSaida();
        notasEntrada();
        ecf(m_f01, {QStringLiteral("EP071900000000012345"), QStringLiteral("BR0422EL000000998877")}, 15 * m_tamanho);
        conhecimentos();
        especiais();
        filialMinas();
        estoques();
    }

private:
    static QDate dia(int d) { return QDate(2024, 2, d); }
    int diaDoMes() { return a.entre(1, 29); }

    // ---- ICMS rates
    //
    // Between states the rate is 7 % from the South and Southeast (but
    // Espírito Santo) to the other regions and Espírito Santo, 12 %
    // otherwise; inside a state a product bears its reduced rate or the
    // state's internal rate (ESTADOS.ALIQICM). Imports bear the internal
    // rate of the state they enter.
    static double aliquotaInterestadual(const QString& origem, const QString& destino) {
        static const QSet<QString> sulSudeste = {QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("MG"),
                                                 QStringLiteral("PR"), QStringLiteral("SC"), QStringLiteral("RS")};
        return sulSudeste.contains(origem) && !sulSudeste.contains(destino) ? 7.0 : 12.0;
    }
    double aliquotaInterna(const Produto& p, const QString& uf) const {
        if (p.reduzida) return p.aliquota;
        const auto it = m_aliquotaInterna.find(uf);
        return it == m_aliquotaInterna.end() ? p.aliquota : it->second;
    }
    double aliquota(const Produto& p, const QString& origem, const QString& destino) const {
        if (origem == destino || origem == QLatin1String("EX") || destino == QLatin1String("EX"))
            return aliquotaInterna(p, origem == QLatin1String("EX") ? destino : origem);
        return std::min(aliquotaInterna(p, origem), aliquotaInterestadual(origem, destino));
    }

    // ---- Stock movements: collected while the documents are written, then
    // recorded per branch and product in the order of their days (estoques).
    struct Movimento {
        const Filial* filial;
        const Produto* p;
        QDate data;
        bool entrada;
        double quantidade;
    };
    void movimenta(const Filial& f, const Produto& p, const QDate& data, bool entrada, double quantidade) {
        if (!p.servico && quantidade > 0) m_movimentos.push_back({&f, &p, data, entrada, quantidade});
    }

    // ---- Reference tables
    void referencias() {
        const std::vector<std::tuple<const char*, double, const char*, const char*>> estados = {
            {"SP", 18, "3550308", "São Paulo"}, {"RJ", 20, "3304557", "Rio de Janeiro"},
            {"MG", 18, "3106200", "Belo Horizonte"}, {"PR", 19.5, "4106902", "Curitiba"},
            {"BA", 20.5, "2927408", "Salvador"}, {"EX", 0, "9999999", "Exterior"}};
        // Each state's own internal rate (February 2024).
        for (const auto& [uf, aliquota, cidade, nome] : estados) {
            g.atualizaOuInsere("ESTADOS", {{"ESTADO", QLatin1String(uf)}, {"ALIQICM", aliquota}}, "ESTADO");
            if (aliquota > 0) m_aliquotaInterna[QLatin1String(uf)] = aliquota;
            g.atualizaOuInsere("CIDADES", {{"CODCIDADE", QLatin1String(cidade)}, {"CIDADE", QString::fromUtf8(nome)},
                                           {"ESTADO", QLatin1String(uf)}}, "CODCIDADE");
            m_cidade[QLatin1String(uf)] = QLatin1String(cidade);
        }
        // Operations: 1 sale, 2 DIFAL complement, 3 sale return (88DV),
        // 1102 purchase, 1202 purchase return, 1556 materials, 3102 import,
        // 5353/6353 transport, 5949 kept out of the books.
        auto operacao = [&](int codigo, const char* livros, const char* ipi, const char* tipo, const char* frete,
                            int difal, const char* devVenda) {
            g.insere("CDOPERC", {{"CODOPER", codigo}, {"GERALIVROS", QLatin1String(livros)},
                                 {"GERALIVROIPI", QLatin1String(ipi)}, {"TPOPERACAO", QLatin1String(tipo)},
                                 {"FRETEINCIDEICMS", QLatin1String(frete)}, {"NOTACOMPLEMENTODIFAL", difal},
                                 {"OUTRASDESPESASTRIBUTADAS", QStringLiteral("N")}, {"IPIINCIDEFRETE", QStringLiteral("N")},
                                 {"DEVVENDA", QLatin1String(devVenda)}});
        };
        operacao(1, "1", "1", "A", "S", 0, "N");
        operacao(2, "1", "1", "A", "N", 1, "N");
        operacao(3, "1", "1", "D", "N", 0, "S");
        operacao(1102, "1", "1", "N", "S", 0, "N");
        operacao(1202, "1", "1", "D", "N", 0, "N");
        operacao(1556, "1", "1", "N", "N", 0, "N");
        operacao(3102, "1", "1", "N", "N", 0, "N");
        operacao(5353, "1", "2", "A", "N", 0, "N");
        operacao(6353, "1", "2", "A", "N", 0, "N");
        operacao(5949, "2", "2", "A", "N", 0, "N");
        for (const auto& [cst, isento, naoCredito] :
             std::vector<std::tuple<const char*, int, const char*>>{
                 {"00", 0, "N"}, {"90", 1, "N"}, {"000", 0, "N"}, {"060", 1, "N"}, {"040", 1, "N"}})
            g.insere("CST", {{"CODTRIBUT", QLatin1String(cst)}, {"ISENTOOUTRAS", isento},
                             {"NAOGERACREDITOICMS", QLatin1String(naoCredito)}});
        const std::vector<std::pair<const char*, const char*>> ncms = {
            {"1", "73181500"}, {"2", "82054000"}, {"3", "32091010"}, {"4", "85365090"}, {"5", "27101259"}};
        for (const auto& [codigo, ncm] : ncms)
            g.insere("CLASFISC", {{"CODCLASFIS", QLatin1String(codigo)}, {"CODIGONCM", QLatin1String(ncm)}});
        g.insere("TRANSPT", {{"CODTRANSPT", QStringLiteral("T01")}, {"NOME", QStringLiteral("Rodoviário Paulistano Ltda")},
                             {"CGCCPF", cnpjFormatado(digitoCNPJ(QStringLiteral("637748850001")))},
                             {"INSCEST", QStringLiteral("112.233.445.566")}, {"ESTADO", QStringLiteral("SP")},
                             {"CODCIDADE", m_cidade[QStringLiteral("SP")]}});
        g.insere("TRANSPT", {{"CODTRANSPT", QStringLiteral("T02")}, {"NOME", QStringLiteral("Transportes Serra da Mantiqueira Ltda")},
                             {"CGCCPF", cnpjFormatado(digitoCNPJ(QStringLiteral("448556670001")))},
                             {"INSCEST", QStringLiteral("0623079040081")}, {"ESTADO", QStringLiteral("MG")},
                             {"CODCIDADE", m_cidade[QStringLiteral("MG")]}});
    }

    void filiais() {
        QSqlQuery q = consultaFilial(QStringLiteral("01"));
        m_f01 = Filial{QStringLiteral("01"), q.value(0).toString(), q.value(1).toString(), QStringLiteral("SP"),
                       m_cidade[QStringLiteral("SP")]};
        // The branch pays IPI (register 51).
        g.executa(QStringLiteral("UPDATE FILIAIS SET USARIPI = 'S' WHERE CODEMPRESA = ?"), {m_f01.codigo});
        m_f02 = Filial{QStringLiteral("02"), digitoCNPJ(QStringLiteral("112223330002")), QStringLiteral("0623079040166"),
                       QStringLiteral("MG"), m_cidade[QStringLiteral("MG")]};
        g.insere("FILIAIS", {{"CODEMPRESA", m_f02.codigo}, {"NOMEEMPRESA", QStringLiteral("Ferragens São João - Savassi")},
                             {"RAZAOSOCIAL", QStringLiteral("Comércio de Ferragens São João Ltda")}, {"CGC", m_f02.cnpj},
                             {"INSCEST", m_f02.ie}, {"ENDERECO", QStringLiteral("Avenida Getúlio Vargas, 1492")},
                             {"BAIRRO", QStringLiteral("Savassi")}, {"ESTADO", m_f02.uf}, {"CEP", QStringLiteral("30112-021")},
                             {"CODCIDADE", m_f02.codCidade}, {"TELEFONE", QStringLiteral("(31) 3222-1010")},
                             {"FILIALATIVA", QStringLiteral("S")}, {"USARIPI", QStringLiteral("N")},
                             {"REGIMETRIBUTARIO", QStringLiteral("S")}});
        // Branch 02 is of the Simples Nacional: its items carry a CSOSN with
        // the goods' origin in front ("0500", "0900").
        m_f02.simples = true;
        g.insere("PARADIVEMP", {{"ID_CODEMPRESA", m_f02.codigo}, {"ID_DESCRICAO", QStringLiteral("GERADECRETO47547")},
                                {"TIPO", QStringLiteral("I")}, {"CAMPOINTEGER", 1}});
        // Both branches issue NF-e (production environment): their invoices
        // with an NF-e complement are model 55.
        for (const Filial* f : {&m_f01, &m_f02})
            g.insere("PARANFE", {{"CODEMPRESA", f->codigo}, {"TIPOAMBIENTE", 1}});
    }

    QSqlQuery consultaFilial(const QString& codigo) {
        QSqlQuery q(QSqlDatabase::database(m_nomeConexao));
        q.prepare(QStringLiteral("SELECT CGC, INSCEST FROM FILIAIS WHERE CODEMPRESA = ?"));
        q.addBindValue(codigo);
        if (!q.exec() || !q.next())
            throw Erro(QStringLiteral("A filial %1 não está no banco: crie-o com db/schema.sql e db/demo.sql.").arg(codigo));
        return q;
    }

public:
    QString m_nomeConexao;

private:
    // ---- Customers and suppliers
    QString nomeEmpresa() {
        return a.um(kRamos) + QLatin1Char(' ') + a.um(kSobrenomes) + QStringLiteral(" & ") + a.um(kSobrenomes) +
               QStringLiteral(" Ltda");
    }
    QString ie(const QString& uf) {
        const QString n = zeros(a.entre(1, 999999999), 9) + zeros(a.entre(0, 999), 3);
        return uf == QLatin1String("SP") ? n.left(3) + QLatin1Char('.') + n.mid(3, 3) + QLatin1Char('.') + n.mid(6, 3) +
                                               QLatin1Char('.') + n.mid(9, 3)
                                         : n.left(9);
    }

    void parceiros() {
        const int clientes = std::max(20, m_tamanho / 10);
        const std::vector<QString> ufs = {QStringLiteral("SP"), QStringLiteral("SP"), QStringLiteral("SP"),
                                          QStringLiteral("RJ"), QStringLiteral("MG"), QStringLiteral("PR")};
        for (int i = 1; i <= clientes; ++i) {
            const QString uf = ufs[static_cast<size_t>(i % static_cast<int>(ufs.size()))];
            const QString codigo = zeros(i, 6);
            const bool pessoaFisica = i % 7 == 0;
            const QString documento = pessoaFisica ? zeros(10000000000ll + i * 7919ll, 11)
                                                   : cnpjFormatado(digitoCNPJ(zeros(20000000 + i, 8) + QStringLiteral("0001")));
            g.insere("CLIENTE", {{"CODCLIENTE", codigo},
                                 {"NOME", pessoaFisica ? a.um(kNomes) + QLatin1Char(' ') + a.um(kSobrenomes) : nomeEmpresa()},
                                 {"PESSOA_FJ", pessoaFisica ? QStringLiteral("F") : QStringLiteral("J")},
                                 {"CGCCPF", documento}, {"INSCEST", pessoaFisica ? QStringLiteral("ISENTO") : ie(uf)},
                                 {"ESTADO", uf}, {"CODCIDADE", m_cidade[uf]},
                                 {"TIPOCLIENTE", pessoaFisica ? QStringLiteral("0") : QStringLiteral("1")}});
            m_clientes.push_back({codigo, uf});
        }
        // A customer abroad (exports) and a consumer in Minas Gerais.
        g.insere("CLIENTE", {{"CODCLIENTE", QStringLiteral("900001")}, {"NOME", QStringLiteral("Ferreterías del Plata S.A.")},
                             {"PESSOA_FJ", QStringLiteral("J")}, {"CGCCPF", QString()}, {"INSCEST", QString()},
                             {"ESTADO", QStringLiteral("SP")}, {"ESTADOENT", QStringLiteral("EX")},
                             {"CODCIDADE", m_cidade[QStringLiteral("SP")]}, {"TIPOCLIENTE", QStringLiteral("1")}});
        g.insere("CLIENTE", {{"CODCLIENTE", QStringLiteral("900002")}, {"NOME", QStringLiteral("Maria Antônia Guimarães")},
                             {"PESSOA_FJ", QStringLiteral("F")}, {"CGCCPF", QStringLiteral("529.982.247-25")},
                             {"INSCEST", QStringLiteral("ISENTO")}, {"ESTADO", QStringLiteral("MG")},
                             {"CODCIDADE", m_cidade[QStringLiteral("MG")]}, {"TIPOCLIENTE", QStringLiteral("0")}});

        const int fornecedores = std::max(10, m_tamanho / 40);
        for (int i = 1; i <= fornecedores; ++i) {
            const QString uf = ufs[static_cast<size_t>((i + 2) % static_cast<int>(ufs.size()))];
            const QString codigo = QStringLiteral("F") + zeros(i, 5);
            g.insere("FORNECE", {{"CODFORNEC", codigo}, {"NOME", nomeEmpresa()},
                                 {"CGCCPF", cnpjFormatado(digitoCNPJ(zeros(40000000 + i, 8) + QStringLiteral("0001")))},
                                 {"INSCEST", ie(uf)}, {"ESTADO", uf}, {"CODCIDADE", m_cidade[uf]}});
            m_fornecedores.push_back({codigo, uf});
        }
        g.insere("FORNECE", {{"CODFORNEC", QStringLiteral("X00001")}, {"NOME", QStringLiteral("Herramientas Córdoba S.A.")},
                             {"CGCCPF", QString()}, {"INSCEST", QString()}, {"ESTADO", QStringLiteral("EX")},
                             {"CODCIDADE", m_cidade[QStringLiteral("EX")]}});
    }

    // ---- Products, their stock and its history
    void produtos() {
        const int total = m_tamanho;
        for (int i = 1; i <= total; ++i) {
            Produto p;
            p.codigo = zeros(i, 6);
            p.servico = i % 97 == 0;
            const int tipo = i % 10;
            p.cst = p.servico ? QString() : tipo == 9 ? QStringLiteral("060") : QStringLiteral("00");
            p.aliquota = p.servico ? 0.0 : tipo == 9 ? 18.0 : tipo == 8 ? 12.0 : tipo == 7 ? 7.0 : 18.0;
            p.reduzida = tipo == 8 || tipo == 7;
            p.aliquotaIPI = tipo == 3 ? 5.0 : tipo == 4 ? 10.0 : 0.0;
            p.preco = a.entre(99, 49999);   // 0.99 to 499.99
            m_produtos.push_back(p);
            Campos c = {{"CODPROD", p.codigo},
                        {"DESCRICAO", a.um(kArtigos) + QStringLiteral(" nº ") + QString::number(i)},
                        {"UNIDADESAIDA", p.servico ? QStringLiteral("SV") : a.um(kUnidades)},
                        {"CODTRIBUT00", p.servico ? kNulo : QVariant(p.cst == QLatin1String("060") ? p.cst : QStringLiteral("000"))},
                        {"ALIQIPI", p.aliquotaIPI}, {"ALIQICMSREG00", p.aliquota}, {"BASEICMSREG00", 100.0},
                        {"PERCBASESUBSTRIBSAIDA", 0.0}, {"PRECO", reais(p.preco)},
                        {"CODCLASFIS", QString::number(1 + i % 4)}, {"ATIVO", QStringLiteral("S")},
                        {"SUBSTRIB", p.cst == QLatin1String("060") ? QStringLiteral("S") : QStringLiteral("N")},
                        {"REFERENCIA", ean13(i)}};
            if (p.servico) c.push_back({"TIPOPROD", QStringLiteral("S")});
            g.insere("PRODUTO", c);
            // Stock: what branch 01 bought in January (at least; estoques()
            // adds what the month needs on top).
            if (!p.servico) m_produtos.back().estoqueJaneiro = a.entre(20, 400);
        }
        // Materials used by the branch (the "M" lines of register 74).
        g.insere("MATERIAIS", {{"CODMAT", QStringLiteral("000007")}, {"DESCRICAO", QStringLiteral("Sacola plástica reciclável")},
                               {"UNIDADESAIDA", QStringLiteral("PC")}});
        g.insere("MVGERALMAT", {{"CODEMPRESA", m_f01.codigo}, {"CODMAT", QStringLiteral("000007")},
                                {"CODGRADE", QStringLiteral("000")}, {"DT_MOVIMENTO", QDate(2024, 1, 11)}, {"SEQUENCIA", 1},
                                {"TIPOMOV", QStringLiteral("01")}, {"ESTOQANT", 0.0}, {"QUANTIDADE", 500.0},
                                {"PRECOMEDIO", 0.18}});
        // Two fuels with their GAM-57 codes.
        g.insere("TANQUES", {{"CODTANQUE", QStringLiteral("T1")}, {"CODPROD", m_produtos[4].codigo}, {"CODTABSEF", QStringLiteral("08512")}});
        g.insere("TANQUES", {{"CODTANQUE", QStringLiteral("T2")}, {"CODPROD", m_produtos[5].codigo}, {"CODTABSEF", QStringLiteral("08601")}});
    }

    const Produto& produtoDeMercadoria() {
        for (;;) {
            const Produto& p = a.um(m_produtos);
            if (!p.servico) return p;
        }
    }

    // ---- Outgoing invoices with items, the bulk of the month
    struct ItemNota {
        const Produto* p;
        double quantidade;
        qint64 total, base, icms, ipi;
        QString cfop, cst;
        double aliquota;   // the ICMS rate applied, as the invoice states it
    };

    // The CFOP of a sale: inside the issuing branch's state 5xxx, else 6xxx.
    static QString cfopSaida(const Filial& f, const QString& ufCliente, const Produto& p) {
        const QChar origem = ufCliente == f.uf ? QLatin1Char('5') : QLatin1Char('6');
        return origem + (p.cst == QLatin1String("060") ? QStringLiteral("405") : QStringLiteral("102"));
    }

    // Writes an invoice and its items; returns the total. The goods of an
    // invoice that is not cancelled leave the branch's stock (a sale) or
    // enter it (the branch's own invoice of an import).
    qint64 gravaNotaSaida(const Filial& f, const QString& numero, const QString& serie, const QString& modelo,
                          const QDate& emissao, int operacao, const QString& cliente, const QString& ufCliente,
                          int itens, bool cancelada, const QString& cfopFixo = QString(), Campos extras = {},
                          const Encargos& encargos = {}) {
        std::vector<ItemNota> lista;
        qint64 total = 0, base = 0, icms = 0, ipi = 0;
        // Documents to the consumer (series D, NFC-e) carry no IPI.
        const bool consumidor = modelo == QLatin1String("02") || modelo == QLatin1String("65");
        for (int i = 0; i < itens; ++i) {
            const Produto& p = produtoDeMercadoria();
            ItemNota it{&p, static_cast<double>(a.entre(1, 12)), 0, 0, 0, 0, QString(), p.cst, 0.0};
            it.total = std::llround(it.quantidade * static_cast<double>(p.preco));
            it.cfop = cfopFixo.isEmpty() ? cfopSaida(f, ufCliente, p) : cfopFixo;
            const bool st = p.cst == QLatin1String("060");
            const double aliquota = st ? 0.0 : this->aliquota(p, f.uf, ufCliente);
            it.aliquota = aliquota;
            it.base = aliquota > 0 ? it.total : 0;
            it.icms = percentual(it.base, aliquota);
            it.ipi = consumidor ? 0 : percentual(it.total, p.aliquotaIPI);
            total += it.total + it.ipi;
            base += it.base;
            icms += it.icms;
            ipi += it.ipi;
            lista.push_back(it);
        }
        const QString nop = lista.empty() ? cfopFixo : lista.front().cfop;
        const qint64 mercadorias = total;
        total += encargos.frete + encargos.seguro + encargos.outras;
        Campos c = {{"CODEMPRESA", f.codigo}, {"NUMNF", numero}, {"SERIE", serie}, {"MODELO", modelo},
                    {"DT_EMISSAO", emissao}, {"CODOPER", operacao}, {"CODCLIENTE", cliente}, {"NOP", nop},
                    {"CANCELADO", cancelada ? QStringLiteral("S") : QStringLiteral("N")}, {"TOTALNF", reais(total)},
                    {"BASEICM", reais(base)}, {"TOTALICM", reais(icms)}, {"BASEIPI", reais(ipi > 0 ? mercadorias - ipi : 0)},
                    {"TOTALIPI", reais(ipi)}};
        if (encargos.frete + encargos.seguro + encargos.outras > 0)
            for (auto& e : Campos{{"FRETE", reais(encargos.frete)}, {"SEGURO", reais(encargos.seguro)},
                                  {"OUTRASDESPESAS", reais(encargos.outras)}, {"TIPOFRETE", QStringLiteral("0")}})
                c.push_back(std::move(e));
        for (auto& e : extras) c.push_back(std::move(e));
        g.insere("NFSAIDC", c);
        // The freight shared over the items in cents, the last item taking
        // what the others leave.
        std::vector<qint64> freteItem(lista.size(), 0);
        if (encargos.frete > 0 && mercadorias > 0) {
            qint64 repartido = 0;
            for (size_t k = 0; k + 1 < lista.size(); ++k) {
                freteItem[k] = encargos.frete * lista[k].total / mercadorias;
                repartido += freteItem[k];
            }
            freteItem.back() = encargos.frete - repartido;
        }
        const int sentido = cancelada ? 0 : operacao == 1 ? -1 : operacao == 3102 ? 1 : 0;
        int n = 0;
        for (const ItemNota& it : lista) {
            const bool st = it.cst == QLatin1String("060");
            Campos item = {{"CODEMPRESA", f.codigo}, {"NUMNF", numero}, {"SERIE", serie}, {"ITEM", n + 1},
                           {"CODPROD", it.p->codigo}, {"CODGRADE", QStringLiteral("001")}, {"CFOP", it.cfop},
                           {"CODTRIBUT", st ? QStringLiteral("060") : QStringLiteral("000")},
                           {"QUANTIDADE", it.quantidade}, {"QTDEUNIDPADRAO", it.quantidade},
                           {"PRECOUNIT", reais(it.p->preco)}, {"TOTALRATEADO", reais(it.total)},
                           {"ALIQICM", it.aliquota},
                           {"BASEICM", 100.0}, {"VLRBASEICMS", reais(it.base)}, {"VLRICMS", reais(it.icms)},
                           {"ALIQIPI", consumidor ? 0.0 : it.p->aliquotaIPI}, {"VALORIPI", reais(it.ipi)}};
            if (freteItem[static_cast<size_t>(n)] > 0)
                item.push_back({"VLRRATEIOFRETE", reais(freteItem[static_cast<size_t>(n)])});
            // Of the Simples Nacional: the goods' origin (0, national) and
            // the CSOSN, 500 for goods whose tax was paid by substitution,
            // 900 for those that bear ICMS.
            if (f.simples) item.push_back({"CODCSOSN", st ? QStringLiteral("0500") : QStringLiteral("0900")});
            g.insere("NFSAIDI", item);
            ++n;
            if (sentido != 0) movimenta(f, *it.p, emissao, sentido > 0, it.quantidade);
        }
        return total;
    }

    void notasSaida() {
        // Series 1 (NF-e), one number after the other, with two runs of
        // numbers voided (register 50 with "Considerar notas inutilizadas").
        const int notas = m_tamanho;
        qint64 numero = 4001;
        for (int i = 0; i < notas; ++i) {
            if (i == notas / 3) {
                inutilizacaoNFe(m_f01, numero, numero + 2, dia(9));
                numero += 3;
            } else if (i == 2 * notas / 3) {
                inutilizacaoNFe(m_f01, numero, numero, dia(20));
                numero += 1;
            }
            const Parceiro& c = a.um(m_clientes);
            const QDate emissao = dia(1 + i * 29 / notas);
            const QString num = zeros(numero++, 6);
            const bool cancelada = i % 53 == 17;
            gravaNotaSaida(m_f01, num, QStringLiteral("1"), QStringLiteral("55"), emissao, 1, c.codigo, c.uf, 10, cancelada);
            g.insere("COMPLNFE", {{"CODEMPRESA", m_f01.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")},
                                  {"STATUS", QStringLiteral("A")}, {"STATUSPROC", cancelada ? QStringLiteral("101") : QStringLiteral("100")}});
        }
        m_proximaNFe = numero;
        // Consumer documents: series D (model 02) and NFC-e (model 65), for
        // registers 61 and 61R; the second of each with freight, insurance
        // and other charges.
        const int consumidor = std::max(4, m_tamanho / 50);
        for (int i = 0; i < consumidor; ++i) {
            const QString num = zeros(300 + i, 6);
            const Encargos encargos = i == 1 ? Encargos{840, 210, 335} : Encargos{};
            gravaNotaSaida(m_f01, num, QStringLiteral("D"), QStringLiteral("02"), dia(1 + i * 29 / consumidor), 1,
                           m_clientes.front().codigo, m_f01.uf, 2, false, QString(), {}, encargos);
            const QString nfce = zeros(800 + i, 6);
            gravaNotaSaida(m_f01, nfce, QStringLiteral("5"), QStringLiteral("65"), dia(1 + i * 29 / consumidor), 1,
                           m_clientes.front().codigo, m_f01.uf, 3, false, QString(), {},
                           i == 1 ? Encargos{1250, 0, 490} : Encargos{});
            g.insere("COMPLNFCE", {{"CODEMPRESA", m_f01.codigo}, {"NUMNFCE", nfce}, {"SERIE", QStringLiteral("5")},
                                   {"STATUS", QStringLiteral("A")}});
        }
    }

    void inutilizacaoNFe(const Filial& f, qint64 inicio, qint64 fim, const QDate& data) {
        g.insere("INUTILIZACAONFE", {{"ID", ++m_idInutilizacao}, {"CODEMPRESA", f.codigo}, {"SERIE", QStringLiteral("1")},
                                     {"LIMITEINICIAL", inicio}, {"LIMITEFINAL", fim}, {"DATA", data},
                                     {"STATUS", QStringLiteral("A")}, {"MOTIVO", QStringLiteral("Falha de comunicação na emissão")}});
    }

    // ---- Incoming invoices with items, and with freight bills
    void notasEntrada() {
        const int notas = std::max(10, m_tamanho / 4);
        for (int i = 0; i < notas; ++i) {
            const Parceiro& f = a.um(m_fornecedores);
            const QString numero = QString::number(10001 + i);
            const QDate entrada = dia(1 + i * 29 / notas);
            const bool comFrete = i % 11 == 5;
            // The third was entered under a number of the branch's own: the
            // supplier's number is kept as the original.
            gravaNotaEntrada(m_f01, numero, f, entrada, 10, comFrete,
                             i == 2 ? QString::number(4400 + m_tamanho % 97) : QString());
        }
    }

    void gravaNotaEntrada(const Filial& filial, const QString& numero, const Parceiro& f, const QDate& entrada, int itens,
                          bool comFrete, const QString& numeroOriginal = QString()) {
        const QString dentro = f.uf == filial.uf ? QStringLiteral("1") : QStringLiteral("2");
        qint64 total = 0, base = 0, icms = 0, st = 0;
        struct Item { const Produto* p; double q; qint64 total, base, icms, st; double aliquota; };
        std::vector<Item> lista;
        for (int i = 0; i < itens; ++i) {
            const Produto& p = produtoDeMercadoria();
            Item it{&p, static_cast<double>(a.entre(5, 60)), 0, 0, 0, 0, 0.0};
            it.total = std::llround(it.q * static_cast<double>(p.custo()));
            const double aliquota = this->aliquota(p, f.uf, filial.uf);
            it.aliquota = aliquota;
            it.base = it.total;
            it.icms = percentual(it.base, aliquota);
            // Substitution tax: the internal rate on its base (the value
            // with a margin of 40 %) less the ICMS of the operation.
            if (p.cst == QLatin1String("060"))
                it.st = percentual(baseST(it.total), aliquotaInterna(p, filial.uf)) - it.icms;
            total += it.total + it.st;
            base += it.base;
            icms += it.icms;
            st += it.st;
            lista.push_back(it);
        }
        const qint64 frete = comFrete ? a.entre(1500, 9000) : 0;
        bool temST = false;
        for (const Item& it : lista) temST = temST || it.p->cst == QLatin1String("060");
        const QString nop = dentro + QStringLiteral("102") + (temST ? QStringLiteral("/") + dentro + QStringLiteral("403") : QString());
        Campos c = {{"CODEMPRESA", filial.codigo}, {"NUMERONF", numero}, {"CODFORNEC", f.codigo}, {"SERIE", QStringLiteral("1")},
                    {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", entrada}, {"DT_EMISSAO", entrada.addDays(-1)},
                    {"CODOPER", 1102}, {"NOP", nop}, {"TOTALNF", reais(total + frete)}, {"BASEICM", reais(base)},
                    {"TOTALICM", reais(icms)}, {"ICMSUBSTIT", reais(st)}, {"IMPOSTOSCALCULADO", 1}};
        if (!numeroOriginal.isEmpty()) c.push_back({"NUMERONFORIGINAL", numeroOriginal});
        if (comFrete) {
            const qint64 icmsFrete = percentual(frete, 12);
            for (auto& e : Campos{{"FRETENF", reais(frete)}, {"BASEICMFRETENF", reais(frete)}, {"FRETEINCIDEICMS", 1},
                                  {"CODTRANSPT", QStringLiteral("T01")}, {"FRETECONHEC", reais(frete)},
                                  {"BASEICMCONHEC", reais(frete)}, {"ICMCONHEC", reais(icmsFrete)},
                                  {"NOPFRETECONHEC", dentro + QStringLiteral("353")}, {"CIFFOB", QStringLiteral("F")},
                                  {"SITFRETECONHEC", QStringLiteral("1")}, {"NUMEROCONHEC", QString::number(15000 + numero.toInt() % 5000)},
                                  {"SERIEFRETECONHEC", QStringLiteral("U")}, {"ESPECIECONHEC", QStringLiteral("CTE")}})
                c.push_back(std::move(e));
        }
        g.insere("NFENTRC", c);
        int n = 0;
        for (const Item& it : lista) {
            const bool ehST = it.p->cst == QLatin1String("060");
            g.insere("NFENTRI", {{"CODEMPRESA", filial.codigo}, {"NUMERONF", numero}, {"CODFORNEC", f.codigo},
                                 {"ID_ITEM", ++n}, {"CODPROD", it.p->codigo}, {"CODGRADE", QStringLiteral("001")},
                                 {"QUANTIDADE", it.q}, {"PRECONF", reais(it.total) / it.q}, {"DESCVLR", 0.0},
                                 {"DESCPERC", 0.0}, {"CFOP", dentro + (ehST ? QStringLiteral("403") : QStringLiteral("102"))},
                                 {"CODTRIBUT", ehST ? QStringLiteral("060") : QStringLiteral("000")},
                                 {"TIPOFISC", QStringLiteral("0")}, {"BASEICM", 100.0},
                                 {"ALIQICM", it.aliquota},
                                 {"ALIQIPI", 0.0}, {"NAOGERACREDITOICMS", QStringLiteral("N")},
                                 {"SUBSTRIB", ehST ? QStringLiteral("S") : QStringLiteral("N")},
                                 {"VLRBASEICMS", reais(it.base)}, {"VLRICMS", reais(it.icms)},
                                 {"BASESTVALOR", ehST ? reais(baseST(it.total)) : 0.0},
                                 {"ALIQINTERNAST", ehST ? aliquotaInterna(*it.p, filial.uf) : 0.0},
                                 {"VALORSUBSTRIB", reais(it.st)}});
            movimenta(filial, *it.p, entrada, true, it.q);
        }
    }

    // The base of substitution tax: the value with a margin of 40 %.
    static qint64 baseST(qint64 valor) { return valor * 14 / 10; }

    // ---- Fiscal printers: receipts, day closings and Z-reductions
    //
    // A day's figures as a printer records them: the gross sale is every
    // item registered, cancelled ones included, and raises the grand total;
    // the cancellations ("CAN-T") and discounts ("DT") taken from it leave
    // the net sale, which is the sum of the tax totalizers ("T1800", "F1",
    // "S01" ...), each holding its items net of their discounts.
    struct Acumulado {
        qint64 bruto = 0, cancelado = 0, desconto = 0;
        std::map<QString, qint64> totalizadores;  // "T1800", "F1", "S01", ...
    };

    // One receipt item as the day kept in the SINTEGRA60 tables needs it.
    struct ItemGuardado {
        QString cupom;
        int item;
        QString produto;
        double quantidade;
        qint64 liquido;          // cents, net of its discount
        QString totalizador;     // empty: cancelled
    };

    QString totalizadorDe(const Produto& p, const QString& uf) const {
        if (p.servico) return QStringLiteral("S01");
        if (p.cst == QLatin1String("060")) return QStringLiteral("F1");
        return QStringLiteral("T") + zeros(std::llround(aliquotaInterna(p, uf) * 100), 4);
    }

    void ecf(const Filial& f, const std::vector<QString>& series, int itensNoMes) {
        // The printers draw from a sequence of their own (per branch), so that
        // their receipts do not change with what the rest of the month draws,
        // nor the rest with them.
        Aleatorio sorteio(m_semente * 1000003ull + static_cast<quint64>(f.codigo.toInt()));
        const int impressoras = static_cast<int>(series.size());
        const int itensPorDia = std::max(4, itensNoMes / (impressoras * 24));
        for (int e = 0; e < impressoras; ++e) {
            const QString maquina3 = zeros(e + 1, 3);
            const QString maquina4 = zeros(e + 1, 4);
            const QString cro = zeros(e == 0 ? 2 : 1, 4);
            g.insere("PDVFISC", {{"CODEMPRESA", f.codigo}, {"MAQUINA", maquina3}, {"NUMSERIE", serieCodificada(series[e])},
                                 {"NUMSERIEDESCRIPTOGRAFADO", series[e]}});
            qint64 coo = 1000 + 1000 * e;
            qint64 reducao = 200 + 40 * e;
            qint64 grandeTotal = 6842290 + 1523040 * e;
            int item0 = 0;
            // Sales on every working day but Sundays and Carnival; on the 17th
            // printer 1 closes a day without sales.
            for (int d = 1; d <= 29; ++d) {
                const QDate data = dia(d);
                if (data.dayOfWeek() == Qt::Sunday || d == 12 || d == 13) continue;
                Acumulado dia_;
                const qint64 cooInicial = coo;
                const bool semVendas = e == 0 && d == 17;
                int itens = semVendas ? 0 : itensPorDia;
                std::vector<ItemGuardado> itens60;   // 60D and 60I of the kept day
                const bool diaGuardado = e == 1 && d == 28;   // kept in the SINTEGRA60 tables
                while (itens > 0) {
                    const QString cupom = zeros(coo++, 6);
                    const int nItens = std::min(itens, sorteio.entre(3, 7));
                    itens -= nItens;
                    const bool cupomCancelado = sorteio.chance(1);
                    struct Item {
                        const Produto* p;
                        double q;
                        qint64 valor, desconto = 0;
                        bool cancelado;
                    };
                    std::vector<Item> lista;
                    for (int i = 1; i <= nItens; ++i) {
                        const Produto& p = sorteio.um(m_produtos);
                        const double q = sorteio.entre(1, 4);
                        lista.push_back({&p, q, std::llround(q * static_cast<double>(p.preco)), 0,
                                         !cupomCancelado && sorteio.chance(2)});
                    }
                    // A discount on one receipt in ten that stands: on the
                    // receipt when its items share one totalizer (each item's
                    // share is then exact in cents), else on its dearest item.
                    qint64 descontoCupom = 0;
                    if (!cupomCancelado && sorteio.chance(10)) {
                        const qint64 desconto = sorteio.entre(10, 500);
                        Item* maior = nullptr;
                        QString unico;
                        bool umTotalizador = true;
                        for (Item& it : lista) {
                            if (it.cancelado) continue;
                            const QString t = totalizadorDe(*it.p, f.uf);
                            if (!maior) unico = t;
                            umTotalizador = umTotalizador && t == unico;
                            if (!maior || it.valor > maior->valor) maior = &it;
                        }
                        if (maior && umTotalizador) {
                            qint64 soma = 0;
                            for (const Item& it : lista)
                                if (!it.cancelado) soma += it.valor;
                            descontoCupom = std::min(desconto, soma - 1);
                        } else if (maior) {
                            maior->desconto = std::min(desconto, maior->valor - 1);
                        }
                    }
                    g.insere("ENCERRA", {{"CODEMPRESA", f.codigo}, {"PDV", maquina4}, {"CUPOM", cupom}, {"MAQUINA", maquina4},
                                         {"DT_MOVIMENTO", data}, {"VLRDESCONTO", reais(descontoCupom)}, {"VLRACRESCIMO", 0.0},
                                         {"CANCELADO", cupomCancelado ? QStringLiteral("S") : QStringLiteral("N")}, {"CRO", cro}});
                    // Each item's share of the receipt's discount in cents,
                    // the dearest item taking what the others leave.
                    std::vector<qint64> partes(lista.size(), 0);
                    if (descontoCupom > 0) {
                        qint64 soma = 0, repartido = 0;
                        size_t maior = 0;
                        for (size_t k = 0; k < lista.size(); ++k)
                            if (!lista[k].cancelado) {
                                soma += lista[k].valor;
                                if (lista[maior].cancelado || lista[k].valor > lista[maior].valor) maior = k;
                            }
                        for (size_t k = 0; k < lista.size(); ++k) {
                            if (lista[k].cancelado || k == maior) continue;
                            partes[k] = std::llround(static_cast<double>(descontoCupom) *
                                                     static_cast<double>(lista[k].valor) / static_cast<double>(soma));
                            repartido += partes[k];
                        }
                        partes[maior] = descontoCupom - repartido;
                    }
                    int i = 0;
                    for (const Item& it : lista) {
                        ++i;
                        const Produto& p = *it.p;
                        const bool st = p.cst == QLatin1String("060");
                        g.insere("VENDPDV", {{"CODEMPRESA", f.codigo}, {"PDV", maquina4}, {"CUPOM", cupom}, {"ITEM", i},
                                             {"MAQUINA", maquina4}, {"CODPROD", p.codigo}, {"CODGRADE", QStringLiteral("001")},
                                             {"QUANTIDADE", it.q}, {"VLRUNIT", reais(p.preco)}, {"VLRDESC", reais(it.desconto)},
                                             {"VLRACRES", 0.0}, {"ALIQICMS", st || p.servico ? 0.0 : aliquotaInterna(p, f.uf)},
                                             {"CODALIQICMS", st ? QVariant(QStringLiteral("FF")) : kNulo},
                                             {"TIPOALIQZERO", st ? QVariant(QStringLiteral("2")) : kNulo},
                                             {"TOTALRATEADO", reais(p.preco)},
                                             {"CANCELADO", it.cancelado ? QStringLiteral("S") : QStringLiteral("N")}});
                        dia_.bruto += it.valor;
                        if (cupomCancelado || it.cancelado) {
                            dia_.cancelado += it.valor;
                            if (diaGuardado) itens60.push_back({cupom, i, p.codigo, it.q, it.valor, QString()});
                            continue;
                        }
                        const qint64 liquido = it.valor - it.desconto - partes[static_cast<size_t>(i - 1)];
                        movimenta(f, p, data, false, it.q);
                        dia_.totalizadores[totalizadorDe(p, f.uf)] += liquido;
                        dia_.desconto += it.valor - liquido;
                        if (diaGuardado) itens60.push_back({cupom, i, p.codigo, it.q, liquido, totalizadorDe(p, f.uf)});
                    }
                }
                const qint64 cooFinal = semVendas ? coo++ : coo - 1;
                grandeTotal += dia_.bruto;
                ++reducao;
                g.insere("REDUCAOZ_C", {{"NUMSERIE", series[e]}, {"DATAREDUCAO", data}, {"CONTADORREDUCOES", zeros(reducao, 6)},
                                        {"MAQUINA", maquina4}, {"COOINICIAL", zeros(cooInicial, 6)}, {"COOFINAL", zeros(cooFinal, 6)},
                                        {"MAPARESUMO", reducao}, {"REINICIOOPERACAO", cro}, {"VENDABRUTA", reais(dia_.bruto)},
                                        {"TOTALIZADORGERAL", reais(grandeTotal)}});
                // The first day of printer 1 carries its totalizers.
                if (e == 0 && item0++ == 0) {
                    for (const auto& [codigo, valor] : dia_.totalizadores)
                        g.insere("REDUCAOZ_I", {{"NUMSERIE", series[e]}, {"DATAREDUCAO", data}, {"ICMS", codigo},
                                                {"VALORICMS", reais(valor)}});
                    g.insere("REDUCAOZ_I", {{"NUMSERIE", series[e]}, {"DATAREDUCAO", data}, {"ICMS", QStringLiteral("CAN-T")},
                                            {"VALORICMS", reais(dia_.cancelado)}});
                    g.insere("REDUCAOZ_I", {{"NUMSERIE", series[e]}, {"DATAREDUCAO", data}, {"ICMS", QStringLiteral("DT")},
                                            {"VALORICMS", reais(dia_.desconto)}});
                }
                // Printer 2's first day has its totals typed in the Z-reduction window.
                if (e == 1 && d == 1)
                    g.insere("ECFGERAL", {{"CODEMPRESA", f.codigo}, {"PDV", maquina4}, {"DTULTRED", data},
                                          {"NUMULTRED", zeros(reducao, 4)}, {"GRADTOTAL", reais(grandeTotal)},
                                          {"CANCELAMENTO", reais(dia_.cancelado)},
                                          {"TOTVENDLIQ", reais(dia_.bruto - dia_.cancelado - dia_.desconto)},
                                          {"DESCONTOS", reais(dia_.desconto)}});
                if (diaGuardado)
                    guardaDia60(f, series[e], maquina3, data, cooInicial, cooFinal, reducao, cro, grandeTotal, dia_, itens60);
            }
        }
    }

    // A day kept in the SINTEGRA60 tables as the suite keeps it: its rate
    // codes as the printer names its totalizers ("1800", "F1", "S01"), the
    // values of 60D and 60I net of the discounts.
    void guardaDia60(const Filial& f, const QString& serie, const QString& maquina, const QDate& data, qint64 cooInicial,
                     qint64 cooFinal, qint64 reducao, const QString& cro, qint64 grandeTotal, const Acumulado& dia_,
                     const std::vector<ItemGuardado>& itens) {
        const auto codigo = [](const QString& totalizador) {
            return totalizador.startsWith(QLatin1Char('T')) ? totalizador.mid(1) : totalizador;
        };
        const auto icmsDe = [](const QString& cod, qint64 base) {
            return cod.at(0).isDigit() ? percentual(base, cod.toDouble() / 100.0) : 0;
        };
        g.insere("SINTEGRA60M", {{"CODEMPRESA", f.codigo}, {"DATAEMISSAO", data}, {"NUMSERIE", serie}, {"MAQUINA", maquina},
                                 {"MODELO", QStringLiteral("2D")}, {"CUPOMINICIAL", zeros(cooInicial, 6)},
                                 {"CUPOMFINAL", zeros(cooFinal, 6)}, {"REDUCAOZ", zeros(reducao, 6)},
                                 {"REINICIOOPERACAO", cro.right(3)}, {"VENDABRUTA", reais(dia_.bruto)},
                                 {"TOTALIZADORGERAL", reais(grandeTotal)}});
        std::map<QString, qint64> linhas60A;
        for (const auto& [totalizador, valor] : dia_.totalizadores) linhas60A[codigo(totalizador)] += valor;
        linhas60A[QStringLiteral("CANC")] += dia_.cancelado;
        linhas60A[QStringLiteral("DESC")] += dia_.desconto;
        for (const auto& [c, valor] : linhas60A)
            if (valor > 0)
                g.insere("SINTEGRA60A", {{"CODEMPRESA", f.codigo}, {"DATAEMISSAO", data}, {"NUMSERIE", serie},
                                         {"ALIQICMS", c}, {"VALORTOTAL", reais(valor)}});
        std::map<QString, std::tuple<double, qint64, QString>> porProduto;
        for (const ItemGuardado& it : itens) {
            const bool cancelado = it.totalizador.isEmpty();
            const QString aliquota = cancelado ? QStringLiteral("CANC") : codigo(it.totalizador);
            const qint64 base = !cancelado && aliquota.at(0).isDigit() ? it.liquido : 0;
            g.insere("SINTEGRA60I", {{"CODEMPRESA", f.codigo}, {"DATAEMISSAO", data}, {"NUMSERIE", serie},
                                     {"MODELO", QStringLiteral("2D")}, {"CUPOM", it.cupom}, {"ITEM", zeros(it.item, 3)},
                                     {"CODPROD", it.produto}, {"QUANTIDADE", it.quantidade}, {"VALORTOTAL", reais(it.liquido)},
                                     {"BASECALC", reais(base)}, {"ALIQICMS", aliquota}, {"VALORICMS", reais(icmsDe(aliquota, base))}});
            if (cancelado) continue;
            auto& [qt, v, al] = porProduto[it.produto];
            qt += it.quantidade;
            v += it.liquido;
            al = aliquota;
        }
        for (const auto& [produto, acumulado] : porProduto) {
            const auto& [q, valor, aliquota] = acumulado;
            const qint64 base = aliquota.at(0).isDigit() ? valor : 0;
            g.insere("SINTEGRA60D", {{"CODEMPRESA", f.codigo}, {"DATAEMISSAO", data}, {"NUMSERIE", serie},
                                     {"CODPROD", produto}, {"QUANTIDADE", q}, {"VALORTOTAL", reais(valor)},
                                     {"BASECALC", reais(base)}, {"ALIQICMS", aliquota},
                                     {"VALORICMS", reais(icmsDe(aliquota, base))}});
        }
    }

    // ---- CT-e the branch issued, and voided CT-e numbers
    void conhecimentos() {
        const int ctes = std::max(3, m_tamanho / 200);
        for (int i = 0; i < ctes; ++i) {
            const int id = i + 1;
            const bool interestadual = i % 2 == 0;
            const qint64 valor = a.entre(15000, 120000);
            const qint64 base = valor;
            const double aliquota = interestadual ? 12 : 18;
            const QString cfop = interestadual ? QStringLiteral("6353") : QStringLiteral("5353");
            // Who takes the service: the sender (the branch), another party
            // (the goods' buyer's agent, in São Paulo) or the recipient.
            const QString tomador = i % 3 == 0 ? QStringLiteral("0") : i % 3 == 1 ? QStringLiteral("4") : QStringLiteral("3");
            g.insere("CTE", {{"ID", id}, {"CODEMPRESA", m_f01.codigo}, {"CPFCNPJREMETENTE", m_f01.cnpj},
                             {"IEREMETENTE", m_f01.ie}, {"UFREMETENTE", m_f01.uf},
                             {"CPFCNPJDESTINATARIO", digitoCNPJ(QStringLiteral("445556660001"))},
                             {"IEDESTINATARIO", interestadual ? QStringLiteral("0012345670089") : QStringLiteral("114551229118")},
                             {"UFDESTINATARIO", interestadual ? QStringLiteral("MG") : QStringLiteral("SP")},
                             {"DESTINATARIO", m_clientes[static_cast<size_t>(i) % m_clientes.size()].codigo},
                             {"CPFCNPJOUTRO", digitoCNPJ(QStringLiteral("583344120001"))},
                             {"IEOUTRO", QStringLiteral("110987654321")}, {"UFOUTRO", QStringLiteral("SP")},
                             {"STATUS", 1}, {"TOMADORSERVICO", tomador},
                             {"DATAEMISSAO", QDateTime(dia(1 + i * 28 / ctes), QTime(8 + i % 10, 15))},
                             {"MODELO", QStringLiteral("57")}, {"SERIE", QStringLiteral("1")}, {"NUMEROCTE", zeros(58 + i + (i >= 1 ? 2 : 0), 9)},
                             {"CST", i % 4 == 3 ? QStringLiteral("90") : QStringLiteral("00")}, {"CFOP", cfop},
                             {"VALORRECEBER", reais(valor)}, {"BASECALCULO", 100.0},
                             {"VALORICMS", reais(percentual(base, aliquota))}, {"ALIQUOTA", aliquota},
                             {"CODOPER", interestadual ? 6353 : 5353}});
            // The invoices it carried: two of the month's NF-e.
            for (int k = 0; k < 2; ++k) {
                const QString nf = QString::number(4001 + (i * 7 + k) % std::max(1, m_tamanho / 2));
                g.insere("CTENFE", {{"IDCTE", id}, {"CODEMPRESA", m_f01.codigo}, {"NUMNF", nf}, {"SERIE", QStringLiteral("1")},
                                    {"CANCELADO", 0}});
                g.insere("COMPLNFE", {{"CODEMPRESA", m_f01.codigo}, {"NUMNF", nf}, {"SERIE", QStringLiteral("1")},
                                      {"SERIEARQUIVOELETRONICO", QStringLiteral("1")}});
                g.insere("NFSAIDC", {{"CODEMPRESA", m_f01.codigo}, {"NUMNF", nf}, {"SERIE", QStringLiteral("1")},
                                     {"DT_EMISSAO", dia(1 + i * 28 / ctes)}, {"TOTALNF", reais(a.entre(10000, 900000))},
                                     {"CANCELADO", QStringLiteral("N")}});
            }
        }
        g.insere("INUTILIZACAOCTE", {{"ID", 1}, {"CODEMPRESA", m_f01.codigo}, {"SERIE", QStringLiteral("1")},
                                     {"LIMITEINICIAL", 59}, {"LIMITEFINAL", 60}, {"DATA", dia(14)},
                                     {"STATUS", QStringLiteral("A")}, {"MOTIVO", QStringLiteral("Falha na transmissão")}});
    }

    // ---- One or a few rows of every other route
    void especiais() {
        const Filial& f = m_f01;
        const Parceiro& sp = m_clientes[0];
        const Parceiro& rj = m_clientes[2];   // the first customer in Rio de Janeiro
        qint64 numero = m_proximaNFe;
        auto proxima = [&numero] { return zeros(numero++, 6); };
        auto nfe = [&](const QString& num, const char* status, const char* proc) {
            g.insere("COMPLNFE", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")},
                                  {"STATUS", QLatin1String(status)}, {"STATUSPROC", QLatin1String(proc)}});
        };
        auto semItens = [&](const QString& num, const QDate& d, int operacao, const Parceiro& c, const QString& nop,
                            const char* cancelado, qint64 total, qint64 base, qint64 icms, Campos extras) {
            Campos campos = {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")},
                             {"MODELO", QStringLiteral("55")}, {"DT_EMISSAO", d}, {"CODOPER", operacao},
                             {"CODCLIENTE", c.codigo}, {"NOP", nop}, {"CANCELADO", QLatin1String(cancelado)},
                             {"TOTALNF", reais(total)}, {"BASEICM", reais(base)}, {"TOTALICM", reais(icms)}};
            for (auto& e : extras) campos.push_back(std::move(e));
            g.insere("NFSAIDC", campos);
            nfe(num, "A", "100");
        };
        // Invoices without items: goods, substitution tax, to Rio de Janeiro
        // with freight, insurance and charges, cancelled, an export, a
        // DIFAL complement (left out of the file).
        semItens(proxima(), dia(2), 1, sp, QStringLiteral("5102"), "N", 187350, 187350, 33723, {});
        {
            // The branch retains the substitution tax: 600.00 of goods at
            // 18 %, the tax's base the goods with a margin of 40 %, the tax
            // 18 % of it less the operation's own ICMS.
            const qint64 mercadorias = 60000, icms = percentual(mercadorias, 18), base = baseST(mercadorias);
            const qint64 st = percentual(base, 18) - icms;
            semItens(proxima(), dia(5), 1, sp, QStringLiteral("5403"), "N", mercadorias + st, mercadorias, icms,
                     {{"BASESUBSTRIB", reais(base)}, {"TOTALICMSSUBSTRIB", reais(st)}});
        }
        semItens(proxima(), dia(5), 1, sp, QStringLiteral("5102"), "S", 9610, 9610, 1730, {});
        semItens(proxima(), dia(21), 1, rj, QStringLiteral("6102"), "N", 231889, 220000, 26400,
                 {{"FRETE", 80.1}, {"SEGURO", 25.3}, {"OUTRASDESPESAS", 13.49}, {"TIPOFRETE", QStringLiteral("0")}});
        semItens(proxima(), dia(22), 1, Parceiro{QStringLiteral("900001"), QStringLiteral("EX")}, QStringLiteral("7102"),
                 "N", 230000, 0, 0, {});
        semItens(proxima(), dia(26), 2, rj, QStringLiteral("6102"), "N", 4250, 0, 0, {});
        // An import the branch documents with its own NF-e (CFOP 3102), with
        // the import declaration.
        {
            const QString num = proxima();
            gravaNotaSaida(f, num, QStringLiteral("1"), QStringLiteral("55"), dia(8), 3102, QStringLiteral("900001"),
                           QStringLiteral("EX"), 2, false, QStringLiteral("3102"));
            g.insere("COMPLNFE", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")},
                                  {"STATUS", QStringLiteral("A")}, {"STATUSPROC", QStringLiteral("100")},
                                  {"NRODOCIMP", QStringLiteral("2400123456")}, {"DTREGDI", dia(6)},
                                  {"DTDESEMBARACO", dia(7)}, {"NOMELOCEMBARQUE", QStringLiteral("Porto de Santos")},
                                  {"UFLOCEMBARQUE", QStringLiteral("SP")}, {"VIATRANSP", 1}, {"AFRMM", 31.47}});
        }
        // An NF-e kept under the series "01" (the suite's other form of
        // series 1).
        {
            const QString num = proxima();
            gravaNotaSaida(f, num, QStringLiteral("01"), QStringLiteral("55"), dia(15), 1, sp.codigo, sp.uf, 3, false);
            g.insere("COMPLNFE", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("01")},
                                  {"STATUS", QStringLiteral("A")}, {"STATUSPROC", QStringLiteral("100")}});
        }
        // A note for a sale already on a fiscal printer (one line, no value).
        {
            const QString num = proxima();
            g.insere("PEDIDOC", {{"CODEMPRESA", f.codigo}, {"CODPEDIDO", QStringLiteral("007731")}, {"TIPOPEDIDO", QStringLiteral("51")},
                                 {"CODCLIENTE", sp.codigo}, {"TIPOPEDIDOIMPORTADO", QStringLiteral("56")},
                                 {"CODPEDIDOIMPORTADO", QStringLiteral("001020")}});
            semItens(num, dia(23), 1, sp, QStringLiteral("5929"), "N", 4590, 4590, 826,
                     {{"CODPEDIDO", QStringLiteral("007731")}});
            g.insere("NFSAIDI", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"ITEM", 1},
                                 {"CODPROD", m_produtos[0].codigo}, {"CFOP", QStringLiteral("5929")}, {"QUANTIDADE", 1.0},
                                 {"QTDEUNIDPADRAO", 1.0}, {"PRECOUNIT", 45.9}, {"TOTALRATEADO", 45.9}, {"ALIQICM", 18.0},
                                 {"BASEICM", 100.0}});
        }
        // 88DV: an item of printer 1's first receipt brought back and
        // invoiced by an NF-e.
        {
            g.confirma();   // the receipts, for the connection that reads them
            QSqlQuery q(QSqlDatabase::database(m_nomeConexao));
            q.prepare(QStringLiteral("SELECT FIRST 1 V.CUPOM, V.CODPROD, V.VLRUNIT, V.ALIQICMS, V.CODALIQICMS "
                                     "FROM VENDPDV V "
                                     "JOIN ENCERRA E ON E.CODEMPRESA = V.CODEMPRESA AND E.PDV = V.PDV AND E.CUPOM = V.CUPOM "
                                     "WHERE V.CODEMPRESA = ? AND V.PDV = '0001' AND V.CANCELADO = 'N' AND E.CANCELADO = 'N' "
                                     "ORDER BY V.CUPOM, V.ITEM"));
            q.addBindValue(f.codigo);
            if (!q.exec() || !q.next()) throw Erro(QStringLiteral("Sem cupom para a devolução."));
            const QString cupom = q.value(0).toString(), produto = q.value(1).toString();
            const double preco = q.value(2).toDouble();
            // The return carries the sale's tax: its rate, or substitution
            // tax (no ICMS of its own), or none.
            const double aliquota = q.value(3).toDouble();
            const bool st = q.value(4).toString() == QLatin1String("FF");
            const QString cfop = st ? QStringLiteral("1411") : QStringLiteral("1202");
            const QString num = proxima();
            g.insere("PEDIDOC", {{"CODEMPRESA", f.codigo}, {"CODPEDIDO", QStringLiteral("007740")}, {"TIPOPEDIDO", QStringLiteral("51")},
                                 {"CODCLIENTE", sp.codigo}, {"CODPEDIDODEVOLUCAO", QStringLiteral("1") + cupom},
                                 {"TIPOPEDIDODEVOLUCAO", QStringLiteral("56")}, {"FATURADO", QStringLiteral("S")},
                                 {"DATAPEDIDO", dia(19)}});
            const qint64 total = std::llround(preco * 100), base = aliquota > 0 ? total : 0;
            const qint64 icms = percentual(base, aliquota);
            semItens(num, dia(19), 3, sp, cfop, "N", total, base, icms,
                     {{"CODPEDIDO", QStringLiteral("007740")}, {"TIPOPEDIDO", QStringLiteral("51")}});
            g.insere("NFSAIDI", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"ITEM", 1},
                                 {"CODPROD", produto}, {"CFOP", cfop},
                                 {"CODTRIBUT", st             ? QStringLiteral("060")
                                               : aliquota > 0 ? QStringLiteral("000")
                                                              : QStringLiteral("040")},
                                 {"QUANTIDADE", 1.0}, {"QTDEUNIDPADRAO", 1.0}, {"PRECOUNIT", preco}, {"TOTALRATEADO", preco},
                                 {"ALIQICM", aliquota}, {"BASEICM", 100.0}, {"VLRBASEICMS", reais(base)},
                                 {"VLRICMS", reais(icms)},
                                 {"CODPEDIDO", QStringLiteral("007740")}, {"TIPOPEDIDO", QStringLiteral("51")}});
        }
        // 88STES and 88STITNF: a product with substitution tax bought in
        // January and sold to Rio de Janeiro in February.
        {
            const QString produto = QStringLiteral("ST0001");
            g.insere("PRODUTO", {{"CODPROD", produto}, {"DESCRICAO", QStringLiteral("Massa corrida PVA 18 l")},
                                 {"UNIDADESAIDA", QStringLiteral("GL")}, {"CODTRIBUT00", QStringLiteral("060")},
                                 {"ALIQICMSREG00", 18.0}, {"BASEICMSREG00", 100.0}, {"SUBSTRIB", QStringLiteral("S")},
                                 {"REFERENCIA", QStringLiteral("7896000109904")}, {"ATIVO", QStringLiteral("S")}});
            g.insere("COMPPROD", {{"CODEMPRESA", f.codigo}, {"CODPROD", produto}, {"CODGRADE", QStringLiteral("001")},
                                  {"PRECOCUSTO", 48.0}, {"ESTOQUE", 7.0}});
            g.insere("MVGERAL", {{"CODEMPRESA", f.codigo}, {"CODPROD", produto}, {"CODGRADE", QStringLiteral("001")},
                                 {"DT_MOVIMENTO", QDate(2024, 1, 12)}, {"SEQUENCIA", 1}, {"TIPOMOV", QStringLiteral("01")},
                                 {"ESTOQANT", 0.0}, {"QUANTIDADE", 10.0}, {"PRECOMEDIO", 48.0}, {"PRECOCUSTO", 48.0}});
            g.insere("MVGERAL", {{"CODEMPRESA", f.codigo}, {"CODPROD", produto}, {"CODGRADE", QStringLiteral("001")},
                                 {"DT_MOVIMENTO", dia(22)}, {"SEQUENCIA", 1}, {"TIPOMOV", QStringLiteral("51")},
                                 {"ESTOQANT", 10.0}, {"QUANTIDADE", 3.0}, {"PRECOMEDIO", 48.0}, {"PRECOCUSTO", 48.0},
                                 {"TIPOAGENTE", QStringLiteral("C")}, {"DOCUMENTO", QStringLiteral("007745")}});
            const Parceiro& fornecedor = m_fornecedores[0];
            g.insere("NFENTRC", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("2755")}, {"CODFORNEC", fornecedor.codigo},
                                 {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", QDate(2024, 1, 12)},
                                 {"DT_EMISSAO", QDate(2024, 1, 11)}, {"CODOPER", 1102}, {"NOP", QStringLiteral("1403")},
                                 {"TOTALNF", 514.56}, {"BASEICM", 480.0}, {"TOTALICM", 86.4}, {"ICMSUBSTIT", 34.56},
                                 {"IMPOSTOSCALCULADO", 1}});
            g.insere("NFENTRI", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("2755")}, {"CODFORNEC", fornecedor.codigo},
                                 {"ID_ITEM", 1}, {"CODPROD", produto}, {"CODGRADE", QStringLiteral("001")}, {"QUANTIDADE", 10.0},
                                 {"PRECONF", 48.0}, {"DESCVLR", 0.0}, {"DESCPERC", 0.0}, {"CFOP", QStringLiteral("1403")},
                                 {"CODTRIBUT", QStringLiteral("060")}, {"TIPOFISC", QStringLiteral("0")}, {"BASEICM", 100.0},
                                 {"ALIQICM", 18.0}, {"ALIQIPI", 0.0}, {"NAOGERACREDITOICMS", QStringLiteral("N")},
                                 {"SUBSTRIB", QStringLiteral("S")}, {"VLRBASEICMS", 480.0}, {"VLRICMS", 86.4},
                                 {"BASESTVALOR", 672.0}, {"ALIQINTERNAST", 18.0}, {"VALORSUBSTRIB", 34.56}});
            const QString num = proxima();
            semItens(num, dia(22), 1, rj, QStringLiteral("6403"), "N", 21000, 21000, 2520,
                     {{"CODPEDIDO", QStringLiteral("007745")}, {"TIPOPEDIDO", QStringLiteral("51")}});
            g.insere("NFSAIDI", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"ITEM", 1},
                                 {"CODPROD", produto}, {"CFOP", QStringLiteral("6403")}, {"CODTRIBUT", QStringLiteral("060")},
                                 {"QUANTIDADE", 3.0}, {"QTDEUNIDPADRAO", 3.0}, {"PRECOUNIT", 70.0}, {"TOTALRATEADO", 210.0},
                                 {"ALIQICM", 12.0}, {"BASEICM", 100.0}, {"VLRBASEICMS", 210.0}, {"VLRICMS", 25.2},
                                 {"CODPEDIDO", QStringLiteral("007745")}, {"TIPOPEDIDO", QStringLiteral("51")}});
        }
        // Incoming: taken by their totals (a purchase from Rio de Janeiro, a
        // return with substitution tax, a materials invoice with freight),
        // and an import.
        const Parceiro& fRJ = fornecedorDe(QStringLiteral("RJ"));
        const Parceiro& fSP = fornecedorDe(QStringLiteral("SP"));
        g.insere("NFENTRC", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("78412")}, {"CODFORNEC", fRJ.codigo},
                             {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", dia(7)},
                             {"DT_EMISSAO", dia(5)}, {"CODOPER", 1102}, {"NOP", QStringLiteral("2102")}, {"TOTALNF", 4820.53},
                             {"BASEICM", 4500.0}, {"TOTALICM", 540.0}, {"ISENTOICM", 0.0}, {"OUTRASICM", 320.53},
                             {"TOTALIPI", 0.0}, {"ICMSUBSTIT", 0.0}, {"IMPOSTOSCALCULADO", 1}});
        g.insere("NFENTRC", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("3021")}, {"CODFORNEC", fSP.codigo},
                             {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", dia(16)},
                             {"DT_EMISSAO", dia(15)}, {"CODOPER", 1202}, {"NOP", QStringLiteral("1202")}, {"TOTALNF", 360.1},
                             {"BASEICM", 300.1}, {"TOTALICM", 54.02}, {"ISENTOICM", 0.0}, {"OUTRASICM", 0.0},
                             {"TOTALIPI", 12.3}, {"ICMSUBSTIT", 25.2}, {"IMPOSTOSCALCULADO", 1}});
        // A refund of substitution tax (CFOP 1603: 88SP05 with SAPI).
        g.insere("NFENTRC", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("3107")}, {"CODFORNEC", fSP.codigo},
                             {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", dia(27)},
                             {"DT_EMISSAO", dia(27)}, {"CODOPER", 1102}, {"NOP", QStringLiteral("1603")}, {"TOTALNF", 57.33},
                             {"BASEICM", 0.0}, {"TOTALICM", 0.0}, {"ISENTOICM", 0.0}, {"OUTRASICM", 57.33},
                             {"TOTALIPI", 0.0}, {"ICMSUBSTIT", 0.0}, {"IMPOSTOSCALCULADO", 1}});
        g.insere("NFENTRCMAT", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("1544")}, {"CODFORNEC", fSP.codigo},
                                {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", dia(23)},
                                {"DT_EMISSAO", dia(22)}, {"CODOPER", 1556}, {"NOP", QStringLiteral("1556")}, {"TOTALNF", 865.9},
                                {"BASEICM", 0.0}, {"TOTALICM", 0.0}, {"ISENTOICM", 0.0}, {"OUTRASICM", 865.9},
                                {"TOTALIPI", 0.0}, {"FRETENF", 40.1}, {"BASEICMSST", 0.0}, {"ICMSUBSTIT", 0.0}});
        gravaNotaEntrada(f, QStringLiteral("99031"), Parceiro{QStringLiteral("X00001"), QStringLiteral("EX")}, dia(9), 2, false);
        g.executa(QStringLiteral("UPDATE NFENTRC SET CODOPER = 3102, NOP = '3102' WHERE CODEMPRESA = ? AND NUMERONF = '99031'"),
                  {f.codigo});
        g.executa(QStringLiteral("UPDATE NFENTRI SET CFOP = '3102' WHERE CODEMPRESA = ? AND NUMERONF = '99031'"), {f.codigo});
        // GNRE paid in the month.
        g.insere("CADGNRE", {{"NUMEROGNRE", QStringLiteral("20240200004411")}, {"CGCCPF", cnpjFormatado(f.cnpj)},
                             {"INSCEST", QStringLiteral("77654321")}, {"DT_PAGAMENTO", dia(9)}, {"UF_SUBS", QStringLiteral("SP")},
                             {"UF_FAVOR", QStringLiteral("RJ")}, {"CODBANCO", QStringLiteral("1")}, {"CODAGENCIA", QStringLiteral("34567")},
                             {"VLRGNRE", 842.19}, {"DT_VENCIMENTO", dia(15)}, {"MESANOREF", QStringLiteral("01/2024")},
                             {"CONVENIO", QStringLiteral("Protocolo ICMS nº 41/2008")}});
        g.insere("CADGNRE", {{"NUMEROGNRE", QStringLiteral("20240200004502")}, {"CGCCPF", f.cnpj},
                             {"INSCEST", QStringLiteral("0623079040081")}, {"DT_PAGAMENTO", dia(26)}, {"UF_SUBS", QStringLiteral("SP")},
                             {"UF_FAVOR", QStringLiteral("MG")}, {"CODBANCO", QStringLiteral("237")}, {"CODAGENCIA", QStringLiteral("3390")},
                             {"VLRGNRE", 215.61}, {"DT_VENCIMENTO", dia(26)}, {"MESANOREF", QStringLiteral("02/2024")},
                             {"CONVENIO", QStringLiteral("Convênio ICMS 142/2018")}});
    }

    const Parceiro& fornecedorDe(const QString& uf) {
        for (const Parceiro& p : m_fornecedores)
            if (p.uf == uf) return p;
        return m_fornecedores.front();
    }

    // ---- Branch 02, Belo Horizonte: a small month under the MG decree
    void filialMinas() {
        const Filial& f = m_f02;
        const Produto* st = nullptr;
        for (const Produto& p : m_produtos)
            if (p.cst == QLatin1String("060")) { st = &p; break; }
        // Bought in January from a supplier in the state, with the
        // substitution tax.
        movimenta(f, *st, QDate(2024, 1, 18), true, 24);
        const Parceiro& fornecedor = fornecedorDe(QStringLiteral("MG"));
        const double aliquotaMG = aliquotaInterna(*st, f.uf);
        const qint64 custo = st->preco / 2, total = custo * 24, icms = percentual(total, aliquotaMG);
        const qint64 sub = percentual(baseST(total), aliquotaMG) - icms;
        g.insere("NFENTRC", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("5120")}, {"CODFORNEC", fornecedor.codigo},
                             {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")}, {"DT_ENTRADA", QDate(2024, 1, 18)},
                             {"DT_EMISSAO", QDate(2024, 1, 17)}, {"CODOPER", 1102}, {"NOP", QStringLiteral("1403")},
                             {"TOTALNF", reais(total + sub)}, {"BASEICM", reais(total)}, {"TOTALICM", reais(icms)},
                             {"ICMSUBSTIT", reais(sub)}, {"IMPOSTOSCALCULADO", 1}});
        g.insere("NFENTRI", {{"CODEMPRESA", f.codigo}, {"NUMERONF", QStringLiteral("5120")}, {"CODFORNEC", fornecedor.codigo},
                             {"ID_ITEM", 1}, {"CODPROD", st->codigo}, {"CODGRADE", QStringLiteral("001")}, {"QUANTIDADE", 24.0},
                             {"PRECONF", reais(custo)}, {"DESCVLR", 0.0}, {"DESCPERC", 0.0}, {"CFOP", QStringLiteral("1403")},
                             {"CODTRIBUT", QStringLiteral("060")}, {"TIPOFISC", QStringLiteral("0")}, {"BASEICM", 100.0},
                             {"ALIQICM", aliquotaMG}, {"ALIQIPI", 0.0}, {"NAOGERACREDITOICMS", QStringLiteral("N")},
                             {"SUBSTRIB", QStringLiteral("S")}, {"VLRBASEICMS", reais(total)}, {"VLRICMS", reais(icms)},
                             {"BASESTVALOR", reais(baseST(total))}, {"ALIQINTERNAST", aliquotaMG},
                             {"VALORSUBSTRIB", reais(sub)}});
        // Sold to a consumer in the state.
        const QString num = QStringLiteral("000101");
        g.insere("PEDIDOC", {{"CODEMPRESA", f.codigo}, {"CODPEDIDO", QStringLiteral("000501")}, {"TIPOPEDIDO", QStringLiteral("51")},
                             {"CODCLIENTE", QStringLiteral("900002")}, {"FATURADO", QStringLiteral("S")}, {"DATAPEDIDO", dia(14)}});
        const qint64 venda = st->preco * 2;
        g.insere("NFSAIDC", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"MODELO", QStringLiteral("55")},
                             {"DT_EMISSAO", dia(14)}, {"CODOPER", 1}, {"CODCLIENTE", QStringLiteral("900002")},
                             {"CODPEDIDO", QStringLiteral("000501")}, {"TIPOPEDIDO", QStringLiteral("51")}, {"NOP", QStringLiteral("5405")},
                             {"CANCELADO", QStringLiteral("N")}, {"TOTALNF", reais(venda)}, {"BASEICM", 0.0}, {"TOTALICM", 0.0}});
        g.insere("COMPLNFE", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"STATUS", QStringLiteral("A")},
                              {"STATUSPROC", QStringLiteral("100")}, {"CHAVEACESSO", QStringLiteral("31240211222333000262550010000001011000005017")}});
        g.insere("NFSAIDI", {{"CODEMPRESA", f.codigo}, {"NUMNF", num}, {"SERIE", QStringLiteral("1")}, {"ITEM", 1},
                             {"ID_ITEM", 1}, {"SEQUENCIA", 1}, {"CODPROD", st->codigo}, {"CODGRADE", QStringLiteral("001")},
                             {"CFOP", QStringLiteral("5405")}, {"CODTRIBUT", QStringLiteral("060")}, {"QUANTIDADE", 2.0},
                             {"QTDEUNIDPADRAO", 2.0}, {"PRECOUNIT", reais(st->preco)}, {"TOTALRATEADO", reais(venda)},
                             {"ALIQICM", 0.0}, {"BASEICM", 100.0}, {"VLRBASEICMS", 0.0}, {"VLRICMS", 0.0},
                             {"CODCSOSN", QStringLiteral("0500")},
                             {"CODPEDIDO", QStringLiteral("000501")}, {"TIPOPEDIDO", QStringLiteral("51")}});
        movimenta(f, *st, dia(14), false, 2);
        // A few ordinary invoices and receipts, so that the branch filter
        // has something to leave out of branch 01's file.
        for (int i = 0; i < std::max(4, m_tamanho / 20); ++i) {
            const QString n = zeros(200 + i, 6);
            gravaNotaSaida(f, n, QStringLiteral("1"), QStringLiteral("55"), dia(1 + i % 29), 1, m_clientes[3].codigo,
                           QStringLiteral("MG"), 10, false);
            g.insere("COMPLNFE", {{"CODEMPRESA", f.codigo}, {"NUMNF", n}, {"SERIE", QStringLiteral("1")},
                                  {"STATUS", QStringLiteral("A")}, {"STATUSPROC", QStringLiteral("100")}});
        }
        for (int i = 0; i < std::max(2, m_tamanho / 80); ++i)
            gravaNotaEntrada(f, QString::number(70001 + i), fornecedor, dia(1 + i % 29), 10, false);
        ecf(f, {QStringLiteral("MG0311BR000000445566")}, std::max(40, m_tamanho));
    }

    // ---- The branches' stock: every product a branch holds opens in
    // January (branch 01: what it bought then; branch 02: what its
    // invoices show) with at least what the month takes out of it, so that
    // the stock never falls below zero; then each movement of the month in
    // the order of its day (of one day, in the order the documents were
    // written), one sequence after the other. CompProd keeps the stock at
    // the end.
    void estoques() {
        struct Chave {
            const Filial* filial;
            const Produto* p;
            bool operator<(const Chave& o) const {
                return std::tie(filial->codigo, p->codigo) < std::tie(o.filial->codigo, o.p->codigo);
            }
        };
        std::map<Chave, std::vector<const Movimento*>> porProduto;
        for (const Produto& p : m_produtos)
            if (!p.servico) porProduto[{&m_f01, &p}];
        for (const Movimento& m : m_movimentos) porProduto[{m.filial, m.p}].push_back(&m);
        for (auto& [chave, movimentos] : porProduto) {
            const Filial& f = *chave.filial;
            const Produto& p = *chave.p;
            std::stable_sort(movimentos.begin(), movimentos.end(),
                             [](const Movimento* x, const Movimento* y) { return x->data < y->data; });
            double saldo = 0, menor = 0;
            for (const Movimento* m : movimentos) {
                saldo += m->entrada ? m->quantidade : -m->quantidade;
                menor = std::min(menor, saldo);
            }
            const bool filial01 = &f == &m_f01;
            const double abertura = (filial01 ? p.estoqueJaneiro : 0.0) - menor;
            const QVariant custo = reais(p.custo());
            double estoque = 0;
            int sequencia = 0;
            auto grava = [&](const QDate& data, bool entrada, double quantidade) {
                g.insere("MVGERAL", {{"CODEMPRESA", f.codigo}, {"CODPROD", p.codigo}, {"CODGRADE", QStringLiteral("001")},
                                     {"DT_MOVIMENTO", data}, {"SEQUENCIA", ++sequencia},
                                     {"TIPOMOV", entrada ? QStringLiteral("01") : QStringLiteral("51")},
                                     {"ESTOQANT", estoque}, {"QUANTIDADE", quantidade}, {"PRECOMEDIO", custo},
                                     {"PRECOCUSTO", custo}});
                estoque += entrada ? quantidade : -quantidade;
            };
            const int indice = static_cast<int>(&p - m_produtos.data());
            if (abertura > 0) grava(QDate(2024, 1, 1 + (indice + 1) % 28), true, abertura);
            for (const Movimento* m : movimentos) grava(m->data, m->entrada, m->quantidade);
            g.insere("COMPPROD", {{"CODEMPRESA", f.codigo}, {"CODPROD", p.codigo}, {"CODGRADE", QStringLiteral("001")},
                                  {"PRECOCUSTO", custo}, {"ESTOQUE", estoque}});
        }
    }

    Gravador& g;
    Aleatorio a;
    quint64 m_semente;
    int m_tamanho;
    std::map<QString, QString> m_cidade;
    Filial m_f01, m_f02;
    std::vector<Parceiro> m_clientes, m_fornecedores;
    std::vector<Produto> m_produtos;
    std::map<QString, double> m_aliquotaInterna;   // ESTADOS.ALIQICM by state
    std::vector<Movimento> m_movimentos;
    qint64 m_proximaNFe = 0;
    int m_idInutilizacao = 0;
};

// The month's rows do not wait for the disk at every page the engine
// writes: the database's forced writes are off while it is filled, from
// before the program's connection opens it to after it closed it.
class SemEsperarODisco {
public:
    explicit SemEsperarODisco(const QSqlDatabase& banco) {
        try {
            m_semEspera.emplace(banco);
        } catch (const std::exception&) {
            // Not openable (opening it says why), or not this user's to
            // change: the rows wait for the disk.
        }
    }
    ~SemEsperarODisco() {
        if (!m_semEspera) return;
        try {
            m_semEspera->Termina();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "As escritas forçadas do banco ficaram desligadas: %s\n", qPrintable(mensagemDe(e)));
        }
    }
    SemEsperarODisco(const SemEsperarODisco&) = delete;
    SemEsperarODisco& operator=(const SemEsperarODisco&) = delete;

private:
    std::optional<firebird::TSemEscritaForcada> m_semEspera;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LinhaComando linha(QStringLiteral(
        "Grava num banco feito de db/schema.sql e db/demo.sql o mês da empresa de\n"
        "demonstração: fevereiro de 2024 das filiais 01 (São Paulo) e 02 (Belo\n"
        "Horizonte), com as entradas e o estoque de janeiro. A mesma semente e o mesmo\n"
        "tamanho dão as mesmas linhas. Usuário e senha do banco vêm de\n"
        "USUARIOBANCOVELTRAX e SENHABANCOVELTRAX.\n"
        "\n"
        "Código de saída: 0 mês gravado; 2 falhou (o banco já tem notas, não abre…);\n"
        "3 linha de comando recusada."), 3);
    const QCommandLineOption sementeOpcao(QStringLiteral("semente"), QStringLiteral("A semente do sorteio (padrão 17)."),
                                          QStringLiteral("N"));
    const QCommandLineOption tamanhoOpcao(
        QStringLiteral("tamanho"),
        QStringLiteral("Notas de saída com itens da filial 01 (padrão 40); o resto do mês cresce com ele."),
        QStringLiteral("N"));
    linha.parser().addOptions({sementeOpcao, tamanhoOpcao});
    linha.parser().addPositionalArgument(QStringLiteral("ARQUIVO.fdb"), QStringLiteral("O banco a preencher."));
    if (const std::optional<int> fim = linha.le()) return *fim;
    bool ok = true;
    const quint64 semente = linha.parser().isSet(sementeOpcao) ? linha.parser().value(sementeOpcao).toULongLong(&ok) : 17;
    if (!ok) return linha.recusa(QStringLiteral("Argumento inválido: --semente %1").arg(linha.parser().value(sementeOpcao)));
    const int tamanho = linha.parser().isSet(tamanhoOpcao) ? linha.parser().value(tamanhoOpcao).toInt(&ok) : 40;
    if (!ok || tamanho < 1)
        return linha.recusa(QStringLiteral("Argumento inválido: --tamanho %1").arg(linha.parser().value(tamanhoOpcao)));
    const QStringList posicionais = linha.parser().positionalArguments();
    if (posicionais.size() > 1) return linha.recusa(QStringLiteral("Argumento inválido: %1").arg(posicionais[1]));
    if (posicionais.isEmpty()) return linha.recusa(QStringLiteral("Falta o arquivo do banco."));
    const QString arquivo = posicionais.constFirst();

    const QString nomeConexao = firebird::novoNomeConexao(QStringLiteral("gerademo"));
    int situacao = 0;
    {
        QSqlDatabase db = firebird::configura(
            nomeConexao, {QFileInfo(arquivo).absoluteFilePath(),
                          qEnvironmentVariable("USUARIOBANCOVELTRAX", QStringLiteral("SYSDBA")),
                          qEnvironmentVariable("SENHABANCOVELTRAX")});
        const SemEsperarODisco semEspera(db);
        if (!db.open()) {
            std::fprintf(stderr, "Não foi possível abrir o banco: %s\n", qPrintable(db.lastError().text()));
            return 2;
        }
        try {
            {
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM NFSAIDC")) || !q.next() || q.value(0).toInt() != 0)
                    throw Erro(QStringLiteral("O banco já tem notas: o movimento de demonstração vai num banco novo."));
            }
            Gravador g(db);
            Demo demo(g, semente, tamanho);
            demo.m_nomeConexao = nomeConexao;
            demo.gera();
            g.termina();
            std::printf("Movimento gravado: %lld linhas.\n", static_cast<long long>(g.linhas()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(mensagemDe(e)));
            situacao = 2;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
    return situacao;
}
