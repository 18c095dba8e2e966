/*
 * Gathers the database helpers the rest of the program calls: transactions, form access levels,
 * catalogue questions, one-value lookups, connection settings and a mail text. Transactions share
 * one program-wide id, while the open or closed mark of each connection is kept by TConexao.
 * Access levels live in a list in memory, next to two open queries. Catalogue questions go through
 * comCache, which keeps yes or no answers per connection and drops them when the connection is
 * reopened or LimpaCacheCatalogo is called. The fiscal checks and RetornaValorCampo rest on those
 * questions before they build a statement with a table name in it.
 */
#include "data/funcoesbd.h"

#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "data/tratamentooffline.h"
#include "data/conexao.h"
#include "data/firebird.h"
#include "platform/aliasbde.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "platform/rede.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

// ---- Transactions ------------------------------------------------------------------

namespace {

// The id last passed to a start, commit or rollback that got past its first check. There is one
// for the whole program, not one per connection.
int g_idTransacao = 0;

bool emTransacao(QSqlDatabase& conexao) { return TConexao::getInstancia().emTransacao(&conexao); }

void marcaTransacao(QSqlDatabase& conexao, bool em) { TConexao::marcaTransacao(conexao, em); }

}  // namespace

int IdTransacaoAtual() { return g_idTransacao; }

void IniciaTransacao(QSqlDatabase& conexao, int id) {
    // A call with the id of the running transaction joins it and returns. After a start with 5,
    // another with 5 does nothing and one with 6 raises Erro. A negative id never joins.
    if (id >= 0 && id == g_idTransacao && emTransacao(conexao)) return;
    g_idTransacao = id;
    if (emTransacao(conexao)) throw Erro(QStringLiteral("Já existe uma transação em andamento nesta conexão."));
    if (!conexao.transaction()) throw Erro(conexao.lastError().text());
    // Marked only after the driver accepted, so a refused start leaves the connection marked as
    // free. Commit and rollback clear the mark in the same order.
    marcaTransacao(conexao, true);
}

// Joined starts are not counted: the first commit ends the transaction for all who joined it, and
// later ones find none and return. The id is recorded, not compared with the one that started it.
void ConfirmaTransacao(QSqlDatabase& conexao, int id) {
    if (!emTransacao(conexao)) return;
    g_idTransacao = id;
    if (!conexao.commit()) throw Erro(conexao.lastError().text());
    marcaTransacao(conexao, false);
}

// Does nothing when no transaction is open, so an error path may call it without knowing whether
// the start succeeded.
void CancelaTransacao(QSqlDatabase& conexao, int id) {
    if (!emTransacao(conexao)) return;
    g_idTransacao = id;
    if (!conexao.rollback()) throw Erro(conexao.lastError().text());
    marcaTransacao(conexao, false);
}

// ---- Access levels ---------------------------------------------------------------------

namespace {

// Kept in the order added, duplicates included; lookups take the first line that matches.
std::vector<TLinhaAcesso> g_acessos;
std::unique_ptr<TQueryBdeDbExpress> g_consultaAcessos;
std::unique_ptr<TQueryBdeDbExpress> g_consultaUsuarios;

// The comparison is exact, so "admin" in small letters is not a master login.
bool loginMestre(const QString& login) {
    return login == QLatin1String("ADMIN") || login == QLatin1String("MESTRE");
}

}  // namespace

void TabelaAcessos::limpa() { g_acessos.clear(); }

// Names are stored in capitals and cut to 50 characters, levels cut to one. The searches below
// compare with ==, so they depend on this form.
void TabelaAcessos::adiciona(const QString& form, const QString& nivel) {
    g_acessos.push_back({form.toUpper().left(50), nivel.left(1)});
}

bool TabelaAcessos::existe(const QString& form) {
    const QString f = form.toUpper().left(50);
    for (const TLinhaAcesso& l : g_acessos)
        if (l.FORM == f) return true;
    return false;
}

const std::vector<TLinhaAcesso>& TabelaAcessos::linhas() { return g_acessos; }

// Only clears the level lines and opens the two queries; the lines themselves are put in through
// TabelaAcessos::adiciona.
void CarregaAcessos(const QSqlDatabase& conexao) {
    TabelaAcessos::limpa();
    LiberaAcessos();
    auto acessos = std::make_unique<TQueryBdeDbExpress>(conexao);
    acessos->SQL() << QStringLiteral("Select * From Acessos");
    acessos->Open();
    auto usuarios = std::make_unique<TQueryBdeDbExpress>(conexao);
    usuarios->SQL() << QStringLiteral("Select * From CadUsua");
    usuarios->Open();
    // Handed over only when both are open. If either Open throws, both globals stay null instead
    // of holding one new query without the other.
    g_consultaAcessos = std::move(acessos);
    g_consultaUsuarios = std::move(usuarios);
}

// The module keeps ownership. The pointer is null before the first load and stops being valid at
// the next CarregaAcessos or LiberaAcessos, so it is not to be stored.
TQueryBdeDbExpress* ConsultaAcessos() { return g_consultaAcessos.get(); }
TQueryBdeDbExpress* ConsultaUsuarios() { return g_consultaUsuarios.get(); }

void LiberaAcessos() {
    g_consultaAcessos.reset();
    g_consultaUsuarios.reset();
}

QString getNivelForm(const QString& nomeForm) {
    const QString f = nomeForm.toUpper();
    for (const TLinhaAcesso& l : g_acessos)
        if (l.FORM == f) return l.NIVEL;
    // A form without a line gets level "0", the same as one listed with "0"; TabelaAcessos::existe
    // tells the two apart.
    return QStringLiteral("0");
}

QString NivelAcessoDoForm(const QString& nomeForm) {
    const bool restrito = TTratamentoOffline::getRestricaoOffline();
    // Master logins skip the table: "3" normally, "1" under the offline restriction. This returns
    // before the FPDVNFISC exception below, so that form too gives them "1" when restricted.
    if (loginMestre(UsuarioLogadoLogin.get())) return restrito ? QStringLiteral("1") : QStringLiteral("3");

    QString nivel = getNivelForm(nomeForm);
    // Under the restriction "2" and "3" drop to "1", while "0" and "1" stay, so the restriction
    // never raises a level. FPDVNFISC keeps its own level.
    if (restrito && nomeForm.toUpper() != QLatin1String("FPDVNFISC") &&
        (nivel == QLatin1String("2") || nivel == QLatin1String("3")))
        nivel = QStringLiteral("1");
    return nivel;
}

// Changes the lines in memory only; the next CarregaAcessos clears them. Exceptions may come in
// any case, although the stored names are in capitals.
void AlteraNiveisAcesso(const QString& nivel, const QStringList& excecoes) {
    for (TLinhaAcesso& l : g_acessos)
        if (!excecoes.contains(l.FORM, Qt::CaseInsensitive)) l.NIVEL = nivel.left(1);
}

// ---- Catalogue --------------------------------------------------------------------------

namespace {

// Guards g_cache. It is held for lookups and inserts but not while a query runs.
QMutex g_mutexCache;

// The answers of one connection, valid for the attachment they were read on.
struct CacheConexao {
    // Answers count only while this equals the connection's current opening; comCache compares the
    // two at each question.
    QString abertura;               // see aberturaDe
    QHash<QString, bool> respostas; // question -> answer
};
QHash<QString, CacheConexao> g_cache;  // connection name -> answers

// Numbers each connection object (driver) the first time the cache sees it,
// so that a name removed and added again never meets the answers of the old one.
const char* const kGeracaoCatalogo = "pelvantoriGeracaoCatalogo";

// Identifies the current opening of the connection: the driver's number,
// the attachment handle (a new one at every opening of a Firebird
// connection) and the database the connection points at. Empty when the
// connection is not open: then nothing is cached.
QString aberturaDe(const QSqlDatabase& c) {
    if (!c.isValid() || !c.isOpen()) return QString();
    QSqlDriver* driver = c.driver();
    if (!driver) return QString();
    QVariant geracao = driver->property(kGeracaoCatalogo);
    // The number is stored on the driver object itself, so it lasts exactly as long as the driver.
    // The counter starts at 1 and is not reused.
    if (!geracao.isValid()) {
        static QAtomicInteger<quint64> contador;
        geracao = contador.fetchAndAddRelaxed(1) + 1;
        driver->setProperty(kGeracaoCatalogo, geracao);
    }
    const QVariant handle = driver->handle();
    bool ok = false;
    // A handle that does not convert to a number leaves its field empty; the other four parts
    // still tell openings apart by driver and database.
    const qulonglong anexo = handle.toULongLong(&ok);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(geracao.toULongLong())
        .arg(ok ? QString::number(anexo) : QString())
        .arg(c.hostName())
        .arg(c.port())
        .arg(c.databaseName());
}

// Firebird keeps unquoted names in capitals, so " cadusua " has to be asked as "CADUSUA". A name
// created in quotes with small letters is not found this way.
QString nome(const QString& s) { return s.trimmed().toUpper(); }

template <class F>
bool comCache(const QSqlDatabase& conexao, const QString& pergunta, F consulta) {
    // Taken before the query runs, so the answer is filed under the opening it was asked on.
    const QString abertura = aberturaDe(conexao);
    if (abertura.isEmpty()) return consulta();  // not open: the query itself reports it
    const QString chave = conexao.connectionName();
    {
        QMutexLocker lock(&g_mutexCache);
        const auto c = g_cache.constFind(chave);
        if (c != g_cache.cend() && c->abertura == abertura) {
            const auto r = c->respostas.constFind(pergunta);
            if (r != c->respostas.cend()) return *r;
        }
    }
    // Runs without the lock, so a slow query does not stop other connections. Two threads may ask
    // the same thing at once, and the later insert replaces the earlier. If the query throws,
    // nothing is kept.
    const bool resposta = consulta();
    QMutexLocker lock(&g_mutexCache);
    CacheConexao& c = g_cache[chave];
    if (c.abertura != abertura) {  // reopened, or another database: forget what was known
        c.abertura = abertura;
        c.respostas.clear();
    }
    // A "no" is kept as well: a table created later on the same opening goes on reading as missing
    // until LimpaCacheCatalogo is called.
    c.respostas.insert(pergunta, resposta);
    return resposta;
}

int conta(const QSqlDatabase& conexao, const QString& sql, const QVariantMap& parametros) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << sql;
    q.defineParametros(parametros);
    q.Open();
    // Takes the first column of the first row, so the statement must put its count there. No row
    // counts as 0.
    const int n = q.IsEmpty() ? 0 : q.registro().value(0).toInt();
    q.Close();
    return n;
}

// A name that may stand in a statement: letters, digits, '_' and '$'.
bool identificadorSimples(const QString& s) {
    // Accepts capitals only, so names go through nome first. One leading character plus up to 62
    // more makes 63 at most; an empty name fails.
    static const QRegularExpression re(QStringLiteral("^[A-Z_][A-Z0-9_$]{0,62}$"));
    return re.match(s).hasMatch();
}

}  // namespace

bool ExisteTabela(const QSqlDatabase& conexao, const QString& tabela) {
    const QString t = nome(tabela);
    // The "T|" prefix keeps table questions apart from the "C|" ones of ExisteCampo, since both
    // share one map.
    return comCache(conexao, QStringLiteral("T|") + t, [&] {
        // Counts the table's columns in the catalogue, so views are found too. The catalogue pads
        // its CHAR names with blanks, which SQL equality ignores.
        return conta(conexao,
                     QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :PTabela"),
                     {{QStringLiteral("PTabela"), t}}) > 0;
    });
}

bool ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo) {
    const QString t = nome(tabela);
    const QString c = nome(campo);
    return comCache(conexao, QStringLiteral("C|") + t + QLatin1Char('|') + c, [&] {
        return conta(conexao,
                     QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                    "WHERE RDB$RELATION_NAME = :PTabela AND RDB$FIELD_NAME = :PCampo"),
                     {{QStringLiteral("PTabela"), t}, {QStringLiteral("PCampo"), c}}) > 0;
    });
}

// To be called after tables change. It drops both kinds of memory: the column layouts kept in
// firebird.cpp and the yes or no answers kept here.
void LimpaCacheCatalogo() {
    firebird::esqueceEstruturas();
    QMutexLocker lock(&g_mutexCache);
    g_cache.clear();
}

void LimpaCacheCatalogo(const QSqlDatabase& conexao) {
    // Goes by the driver of the object passed, so the layouts are dropped even when its name is no
    // longer registered. The overload by name then clears the answers.
    firebird::esqueceEstruturas(conexao);
    LimpaCacheCatalogo(conexao.connectionName());
}

void LimpaCacheCatalogo(const QString& nomeConexao) {
    // The false keeps database() from opening a closed connection just to forget about it. The
    // contains test spares asking Qt for a name it does not know.
    if (QSqlDatabase::contains(nomeConexao)) firebird::esqueceEstruturas(QSqlDatabase::database(nomeConexao, false));
    QMutexLocker lock(&g_mutexCache);
    g_cache.remove(nomeConexao);
}

bool ExisteProcedure(const QString& nomeProcedure, const QSqlDatabase& conexao) {
    // Not cached, so a procedure created a moment ago is seen at once. UPPER on the column lets
    // names stored in mixed case match too.
    return conta(conexao,
                 QStringLiteral("SELECT COUNT(*) AS EXISTE FROM RDB$PROCEDURES "
                                "WHERE UPPER(RDB$PROCEDURE_NAME) = :PNOME"),
                 {{QStringLiteral("PNOME"), nomeProcedure.toUpper()}}) > 0;
}

bool TFuncoesBD::ExisteTabela(const QSqlDatabase& conexao, const QString& tabela) {
    // Differs from the free ExisteTabela in three ways: it asks the database at each call, does
    // not trim the name, and counts only relations with RDB$FLAGS = 1.
    return conta(conexao,
                 QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$RELATIONS "
                                "WHERE RDB$FLAGS = 1 AND RDB$RELATION_NAME = :TABELA"),
                 {{QStringLiteral("TABELA"), tabela.toUpper()}}) > 0;
}

// ---- Fiscal environment --------------------------------------------------------------------

namespace {

// Table names here are the program's own constants.
bool temTabelaComEmpresa(const QSqlDatabase& conexao, const QString& tabela) {
    return ExisteTabela(conexao, tabela) && ExisteCampo(conexao, tabela, QStringLiteral("CODEMPRESA"));
}

bool temAmbiente(const QSqlDatabase& conexao, const QString& tabela) {
    // Must come first: preparing the SELECT on a missing table or without CODEMPRESA would raise
    // an error, where the answer wanted is just "no".
    if (!temTabelaComEmpresa(conexao, tabela)) return false;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT TIPOAMBIENTE FROM %1 WHERE CODEMPRESA = :PCODEMPRESA").arg(tabela);
    q.ParamByName(QStringLiteral("PCODEMPRESA")) = CodEmpresaLogada.get();
    q.Open();
    const QVariant v = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("TIPOAMBIENTE"));
    q.Close();
    // True needs a row for the logged company with TIPOAMBIENTE filled in. No row, NULL and empty
    // text all read as not in use.
    return !v.isNull() && !v.toString().isEmpty();
}

}  // namespace

bool UtilizaNFe(const QSqlDatabase& conexao) { return temAmbiente(conexao, QStringLiteral("PARANFE")); }
bool UtilizaNFCe(const QSqlDatabase& conexao) { return temAmbiente(conexao, QStringLiteral("PARANFCE")); }
bool UtilizaNFSe(const QSqlDatabase& conexao) { return temAmbiente(conexao, QStringLiteral("PARANFSE")); }
// Looks at the structure only: PARASAT with a CODEMPRESA column is enough, with or without a row
// for the company.
bool UtilizaSAT(const QSqlDatabase& conexao) { return temTabelaComEmpresa(conexao, QStringLiteral("PARASAT")); }

// ---- One-value select -------------------------------------------------------------------------

QString MontaSelect(const QString& campo, const QString& tabela, const QString& condicao) {
    // Joins the parts as given, so the condition carries :names for its values and the caller
    // binds them. "GERENTE", "CADUSUA" and "USUARIO = :USUARIO" give SELECT GERENTE FROM CADUSUA
    // WHERE USUARIO = :USUARIO.
    QString sql = QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela;
    if (!condicao.isEmpty()) sql += QStringLiteral(" WHERE ") + condicao;
    return sql;
}

void RetornaValorCampo(const QString& tabela, const QString& campo, const QSqlDatabase& conexao, QString& valor,
                       const QString& condicao, const QVariantMap& parametros) {
    try {
        const QString t = nome(tabela);
        const QString c = nome(campo);
        // Names cannot be bound as parameters and go into the text, so their shape is tested first
        // and their existence second; only the cleaned forms t and c reach the statement.
        if (!identificadorSimples(t) || !identificadorSimples(c) || !ExisteCampo(conexao, t, c))
            throw Erro(QStringLiteral("A coluna %1 não existe na tabela %2.").arg(campo.trimmed(), tabela.trimmed()));
        TQueryBdeDbExpress q(conexao);
        q.SQL() << MontaSelect(c, t, condicao);
        q.defineParametros(parametros);
        q.Open();
        // No row and a NULL value both give an empty string. When something throws before this
        // line, valor keeps what the caller had in it.
        valor = q.IsEmpty() ? QString() : q.FieldByName(c).toString();
        q.Close();
    } catch (const std::exception& e) {
        // Turns whatever standard exception came up into Erro, so callers have one type to catch.
        throw Erro(mensagemDe(e));
    }
}

// ---- Procedures and lookups ------------------------------------------------------------------------

void AlteraContexto(const QString& usuario, const QString& empresa, const QString& titulo) {
    // Runs on the DbVeltrax connection whatever connection the caller is working on.
    TQueryBdeDbExpress q(TMenuPrinConexoes::DbVeltrax());
    q.SQL() << QStringLiteral(" execute procedure PALTERA_CONTEXTO(:USUARIO, :EMPRESA, :TITULO)");
    q.ParamByName(QStringLiteral("USUARIO")) = usuario;
    q.ParamByName(QStringLiteral("EMPRESA")) = empresa;
    q.ParamByName(QStringLiteral("TITULO")) = titulo;
    q.ExecSQL();
}

// Returns the query open and owned by the caller. An unknown code gives an open query without
// rows, not a null pointer, so callers test IsEmpty.
std::unique_ptr<TQueryBdeDbExpress> getOperacao(const QSqlDatabase& conexao, const QVariant& codOper) {
    auto q = std::make_unique<TQueryBdeDbExpress>(conexao);
    q->SQL() << QStringLiteral("SELECT * FROM CDOPERC WHERE CDOPERC.CODOPER = :PCODOPER");
    q->ParamByName(QStringLiteral("PCODOPER")) = codOper;
    q->Open();
    return q;
}

bool UsuarioGerente(const QSqlDatabase& conexao, const QString& usuario) {
    QString gerente;
    // The lookup runs before the login is tested, so a CADUSUA without GERENTE raises Erro for a
    // master login as well. An unknown user leaves gerente empty and gets false.
    RetornaValorCampo(QStringLiteral("CADUSUA"), QStringLiteral("GERENTE"), conexao, gerente,
                      QStringLiteral("USUARIO = :USUARIO"), {{QStringLiteral("USUARIO"), usuario}});
    return gerente == QLatin1String("S") || loginMestre(usuario);
}

QString getUrlVideoTreinamento(const QSqlDatabase& conexao, const QString& nomeForm) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT URL_VIDEO FROM VIDEOS_TREINAMENTO WHERE NOME_FORM = :PNOMEFORM");
    q.ParamByName(QStringLiteral("PNOMEFORM")) = nomeForm;
    q.Open();
    // Read into r before Close; a form without a row gives an empty string.
    const QString r = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("URL_VIDEO")).toString();
    q.Close();
    return r;
}

QDateTime getDataHoraServidor(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    // RDB$DATABASE holds a single row, so this yields one value, taken from the server's clock and
    // not this computer's. Without a row the result is an invalid QDateTime.
    q.SQL() << QStringLiteral(" select current_timestamp from rdb$database ");
    q.Open();
    const QDateTime r = q.IsEmpty() ? QDateTime() : q.registro().value(0).toDateTime();
    q.Close();
    return r;
}

// ---- Internet and computer -------------------------------------------------------------------------

QString getNomeComputador() { return platform::nomeComputador(); }

// ---- Connection settings of the main window ------------------------------------------------------------

void ConfiguraConexaoDbExpress(QSqlDatabase& destino, const QSqlDatabase& origem) {
    static const QString alias = QStringLiteral("Veltrax");
    // The file is sought in three places: the origin's own database name, the alias's SERVER NAME,
    // then Veltrax.gdb in the folder taken from the alias's first line.
    QString servidor = origem.databaseName();
    if (servidor.trimmed().isEmpty()) {
        QStringList linhas;
        try {
            linhas = platform::parametrosAlias(alias);
        } catch (const platform::ErroPlataforma&) {
            // no alias: the default file below
        }
        servidor = platform::parametroAlias(linhas, QStringLiteral("SERVER NAME"));
        if (servidor.trimmed().isEmpty()) {
            const QString primeira = linhas.isEmpty() ? QString() : linhas.first();
            const qsizetype fim = primeira.indexOf(alias);
            // Takes the text between position 12 and the alias name: with the name found at 20,
            // the 8 characters from 12 to 19. At 12 or less, or not found, the folder is empty and
            // the file name stands alone.
            const QString pasta = fim > 12 ? primeira.mid(12, fim - 12) : QString();
            servidor = pasta.trimmed() + QStringLiteral("Veltrax.gdb");
        }
    }
    // Host, port and options of destino stay as they were. A connection already open uses these
    // values only when it is opened again.
    destino.setDatabaseName(servidor);
    destino.setUserName(origem.userName());
    destino.setPassword(origem.password());
}

// Changes an argument only when the file has a value for it, so callers fill both beforehand with
// what should remain. User and password are decided separately.
void LeLoginVeltraxIni(const QString& pasta, QString& usuario, QString& senha) {
    if (!platform::existeArquivo(pasta, QStringLiteral("Veltrax.ini"))) return;
    const platform::IniFile ini(platform::localizaArquivo(pasta, QStringLiteral("Veltrax.ini")));
    const QString u = ini.readString(QStringLiteral("Conexao"), QStringLiteral("Usuario"));
    const QString s = ini.readString(QStringLiteral("Conexao"), QStringLiteral("Senha"));
    if (!u.trimmed().isEmpty()) usuario = Decifra(u);
    if (!s.trimmed().isEmpty()) senha = Decifra(s);
}

void ConfiguraLoginBDE(QSqlDatabase& conexao) {
    // Done while the connection still has its driver and name, so what was kept for the old login
    // goes before the new one is set.
    LimpaCacheCatalogo(conexao);
    conexao.close();
    QString usuario = conexao.userName(), senha = conexao.password();
    LeLoginVeltraxIni(platform::pastaPrograma(), usuario, senha);
    // New credentials count at the next open, so the connection is left closed for the caller to
    // open.
    conexao.setUserName(usuario);
    conexao.setPassword(senha);
}

// ---- Mail text ---------------------------------------------------------------------------------------------

QString CorpoEmailEnvioNotas(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& periodo) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT CGC, RAZAOSOCIAL FROM FILIAIS WHERE CODEMPRESA = :PCodEmpresa");
    q.ParamByName(QStringLiteral("PCodEmpresa")) = codEmpresa;
    q.Open();
    const QString cgc = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CGC")).toString();
    const QString razao = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RAZAOSOCIAL")).toString();
    q.Close();

    // Positions count from 1, so the calls below read like positions on the document; mid counts
    // from 0, hence the - 1.
    auto p = [&](int inicio, int n) { return cgc.mid(inicio - 1, n); };
    // Under 12 characters the groups are 3-3-3-2: 12345678901 becomes 123.456.789-01. From 12 on
    // they are 2-3-3-4-2: 12345678000195 becomes 12.345.678/0001-95. The column is expected to
    // hold bare digits, as separators would shift the groups.
    const QString documento =
        cgc.size() < 12
            ? p(1, 3) + QLatin1Char('.') + p(4, 3) + QLatin1Char('.') + p(7, 3) + QLatin1Char('-') + p(10, 2)
            : p(1, 2) + QLatin1Char('.') + p(3, 3) + QLatin1Char('.') + p(6, 3) + QLatin1Char('/') + p(9, 4) +
                  QLatin1Char('-') + p(13, 2);

    // Lines of a single blank stand for the empty lines of the message; the company name comes
    // back at the end as the signature.
    const QStringList linhas = {
        QStringLiteral("Sr(a),"), QStringLiteral(" "), QStringLiteral(" "),
        QStringLiteral("Segue anexo as notas fiscais eletrônicas emitidas pela empresa ") + razao +
            QStringLiteral(", CNPJ ") + documento + QStringLiteral(", no período de ") + periodo + QStringLiteral("."),
        QStringLiteral(" "), QStringLiteral("Obrigado pela preferência."), QStringLiteral(" "),
        QStringLiteral("Observação: Conforme a quantidade de notas fiscais emitidas no período, poderá receber um ou mais e-mails."),
        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Atenciosamente,"), QStringLiteral(" "), razao};
    QString r;
    // Each line, the last included, ends in CR LF, the line break of mail text.
    for (const QString& l : linhas) r += l + QStringLiteral("\r\n");
    return r;
}
