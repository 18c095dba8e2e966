/*
 * Reads and writes the report settings rows in RelatorP and reads the defaults in RlPadrao. A
 * report's key is built first, with the branch code put before the option when ParaCad asks for
 * it; the computer's own row is then looked up, and the shared row if there is none. The two
 * saving functions take an option that already has its prefix, test for the row with LeRelatorP
 * and then update or insert it. Both do this inside one transaction, and database failures raised
 * as Erro are what make it roll back.
 */
#include "print/relatorp.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// leLinha reads these columns by name, so a column added there must be added here too.
const QString colunasRelatorP = QStringLiteral(
    "SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, "
    "COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, PAISAGEM, TAMFONTEWIN, ZOOM, NOMEFONTE, "
    "ESTILOFONTE");

// Forward-only has to be set before the query runs. The readers here step through rows once, so
// they need no cached result.
QSqlQuery prepara(const QSqlDatabase& conexao, const QString& sql) {
    QSqlQuery q(conexao);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Erro(q.lastError().text());
    return q;
}

// Qt reports a failed statement only through the return value. Turning it into an exception lets
// emTransacao roll back and the caller see the driver's message.
void executa(QSqlQuery& q) {
    if (!q.exec()) throw Erro(q.lastError().text());
}

// Trimming keeps blanks that pad a fixed-width column from breaking comparisons such as the one
// with "S".
QString texto(const QSqlQuery& q, const char* campo) {
    return firebird::valor(q, QLatin1String(campo)).toString().trimmed();
}

// Converts through text, so the column may be numeric or character. Null, empty, or text that is
// not a whole number all give 0.
int inteiro(const QSqlQuery& q, const char* campo) {
    const QVariant v = firebird::valor(q, QLatin1String(campo));
    if (v.isNull()) return 0;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

TLinhaRelatorP leLinha(const QSqlQuery& q) {
    TLinhaRelatorP l;
    l.Chave.Sistema = texto(q, "SISTEMA");
    l.Chave.OpcaoMenu = texto(q, "OPCAOMENU");
    l.Chave.ConfigLocal = texto(q, "CONFIGLOCAL");
    l.NumeroRelatorio = texto(q, "NUMERORELATORIO");
    l.TamanhoForm = inteiro(q, "TAMANHOFORM");
    l.LinhasCabecalho = inteiro(q, "LINHASCABECALHO");
    l.LinhasRodape = inteiro(q, "LINHASRODAPE");
    l.Porta = texto(q, "PORTA");
    l.Compressao = texto(q, "COMPRESSAO");
    l.Negrito = texto(q, "NEGRITO");
    l.Expandido = texto(q, "EXPANDIDO");
    l.XL_P = texto(q, "XL_P");
    l.Impressora = texto(q, "IMPRESSORA");
    l.EstiloWindows = texto(q, "ESTILOWINDOWS");
    l.Paisagem = texto(q, "PAISAGEM");
    l.TamFonteWin = inteiro(q, "TAMFONTEWIN");
    l.Zoom = inteiro(q, "ZOOM");
    l.NomeFonte = texto(q, "NOMEFONTE");
    l.EstiloFonte = texto(q, "ESTILOFONTE");
    return l;
}

// Binds by name, so each statement passed here must contain all three placeholders. A new
// statement on RelatorP should keep these names.
void ligaChave(QSqlQuery& q, const TChaveRelatorP& chave) {
    q.bindValue(QStringLiteral(":SISTEMA"), chave.Sistema);
    q.bindValue(QStringLiteral(":OPCAOMENU"), chave.OpcaoMenu);
    q.bindValue(QStringLiteral(":CONFIGLOCAL"), chave.ConfigLocal);
}

// Normalizes a flag before it is stored: "S", "s" and "V" become "V", anything else, empty
// included, becomes "F".
QString vf(const QString& flag) { return Marcado(flag) ? QStringLiteral("V") : QStringLiteral("F"); }

// Runs the work in transaction 1 of the connection; commits or rolls back
// only when the transaction is this routine's own.
template <class F>
void emTransacao(QSqlDatabase& conexao, F&& trabalho) {
    // When the caller already has a transaction running, the work joins it. Nothing is committed
    // or rolled back here, and the error, if there is one, goes up to the owner.
    const bool propria = !TConexao::getInstancia().emTransacao(&conexao);
    if (propria) IniciaTransacao(conexao, 1);
    try {
        trabalho();
        // Inside the try, so a commit that fails is also followed by a rollback.
        if (propria) ConfirmaTransacao(conexao, 1);
    } catch (...) {
        if (propria) {
            // A failed rollback is swallowed so that the error that caused it is the one rethrown.
            try {
                CancelaTransacao(conexao, 1);
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace

// Ignores case and surrounding blanks, so " s " counts as set; empty text does not.
bool Marcado(const QString& flag) {
    const QString f = flag.trimmed().toUpper();
    return f == QLatin1String("V") || f == QLatin1String("S");
}

// Expects the bare option. Passing a result back in would add the code twice: with code "01",
// "USUARIOS" gives "01USUARIOS", then "0101USUARIOS". Only the first ParaCad row is read, and an
// empty table leaves the option unchanged.
QString OpcaoMenuPorFilial(const QSqlDatabase& conexao, const QString& opcao) {
    QSqlQuery q = prepara(conexao, QStringLiteral("Select ConfigImpressoraPorFilial From ParaCad"));
    executa(q);
    if (q.next() && texto(q, "CONFIGIMPRESSORAPORFILIAL") == QLatin1String("S"))
        return CodEmpresaLogada.get() + opcao;
    return opcao;
}

// Runs a query on each call, through OpcaoMenuPorFilial; callers that try several computers need
// only change ConfigLocal in the result.
TChaveRelatorP AbreParametrosRelatorP(const QSqlDatabase& conexao, const QString& sistema, const QString& opcao,
                                      const QString& configLocal) {
    return {sistema, OpcaoMenuPorFilial(conexao, opcao), configLocal};
}

// Expects a complete key with the prefix already applied. Should several rows match, the first by
// NumeroRelatorio is taken.
std::optional<TLinhaRelatorP> LeRelatorP(const QSqlDatabase& conexao, const TChaveRelatorP& chave) {
    QSqlQuery q = prepara(conexao, QStringLiteral("Select ") + colunasRelatorP +
                                       QStringLiteral(" From RelatorP Where Sistema = :SISTEMA and "
                                                      "OpcaoMenu = :OPCAOMENU and ConfigLocal = :CONFIGLOCAL "
                                                      "Order By NumeroRelatorio"));
    ligaChave(q, chave);
    executa(q);
    if (!q.next()) return std::nullopt;
    return leLinha(q);
}

std::optional<TLinhaRelatorP> AbreLinhaRelatorP(const QSqlDatabase& conexao, const QString& sistema,
                                                const QString& opcao, TChaveRelatorP* chave) {
    TChaveRelatorP c = AbreParametrosRelatorP(conexao, sistema, opcao, getNomeComputador());
    std::optional<TLinhaRelatorP> linha = LeRelatorP(conexao, c);
    if (!linha) {
        // Only the computer part changes; module and prefixed option stay, so the branch parameter
        // is not read again.
        c.ConfigLocal = ConfigLocalPadrao;
        linha = LeRelatorP(conexao, c);
    }
    // Set even when neither row exists. The caller then holds the shared key, and saving the font
    // with it creates the shared row.
    if (chave) *chave = c;
    return linha;
}

std::optional<TLinhaRlPadrao> LeRlPadrao(const QSqlDatabase& conexao, const QString& sistema, const QString& opcao) {
    // Shared by both queries below, which select the same columns, so the two results are filled
    // alike.
    const auto le = [](const QSqlQuery& q) {
        TLinhaRlPadrao l;
        l.Sistema = texto(q, "SISTEMA");
        l.OpcaoMenu = texto(q, "OPCAOMENU");
        l.TamanhoForm = inteiro(q, "TAMANHOFORM");
        l.LinhasCabecalho = inteiro(q, "LINHASCABECALHO");
        l.LinhasRodape = inteiro(q, "LINHASRODAPE");
        l.Porta = texto(q, "PORTA");
        l.Impressora = texto(q, "IMPRESSORA");
        l.Compressao = texto(q, "COMPRESSAO");
        l.Negrito = texto(q, "NEGRITO");
        l.Expandido = texto(q, "EXPANDIDO");
        l.XL_P = texto(q, "XL_P");
        return l;
    };
    const QString colunas = QStringLiteral(
        "SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, COMPRESSAO, NEGRITO, "
        "EXPANDIDO, XL_P");
    // The option is compared in upper case on both sides, but the module must match exactly.
    QSqlQuery q = prepara(conexao, QStringLiteral("Select First 1 ") + colunas +
                                       QStringLiteral(" From RlPadrao Where Sistema = :SISTEMA and "
                                                      "Upper(OpcaoMenu) = Upper(:OPCAOMENU)"));
    q.bindValue(QStringLiteral(":SISTEMA"), sistema);
    q.bindValue(QStringLiteral(":OPCAOMENU"), opcao);
    executa(q);
    if (q.next()) return le(q);
    // Reached only when the report has no defaults of its own. The row taken here may belong to
    // another module or option, so Sistema and OpcaoMenu in the result can differ from those asked
    // for.
    QSqlQuery primeira =
        prepara(conexao, QStringLiteral("Select First 1 ") + colunas + QStringLiteral(" From RlPadrao Order By Sistema, OpcaoMenu"));
    executa(primeira);
    if (primeira.next()) return le(primeira);
    return std::nullopt;
}

// ConfigLocal in valores is ignored: the target is this computer's row or the shared one,
// according to local. Deletion and saving share one transaction, so a failed save does not lose
// the computer's own row when the transaction is rolled back.
void GravaRelatorP(QSqlDatabase& conexao, const TLinhaRelatorP& valores, bool local) {
    emTransacao(conexao, [&] {
        TChaveRelatorP proprio{valores.Chave.Sistema, valores.Chave.OpcaoMenu, getNomeComputador()};
        TChaveRelatorP chave = proprio;
        if (!local) {
            // AbreLinhaRelatorP prefers the computer's own row. If it stayed, it would hide the
            // shared values just saved from this computer.
            QSqlQuery apaga = prepara(conexao, QStringLiteral("Delete From RelatorP Where Sistema = :SISTEMA and "
                                                              "OpcaoMenu = :OPCAOMENU and ConfigLocal = :CONFIGLOCAL"));
            ligaChave(apaga, proprio);
            executa(apaga);
            chave.ConfigLocal = ConfigLocalPadrao;
        }
        // Looks for the row that will be written, after the key may have changed to the shared
        // one. Both statements use the same placeholders, so one set of bindings below serves
        // either.
        const bool existe = LeRelatorP(conexao, chave).has_value();
        QSqlQuery q = prepara(
            conexao,
            existe ? QStringLiteral(
                         "Update RelatorP Set NumeroRelatorio = '0', TamanhoForm = :TAMANHOFORM, "
                         "LinhasCabecalho = :LINHASCABECALHO, LinhasRodape = :LINHASRODAPE, Porta = :PORTA, "
                         "Compressao = :COMPRESSAO, Negrito = :NEGRITO, Expandido = :EXPANDIDO, XL_P = :XL_P, "
                         "Impressora = :IMPRESSORA, EstiloWindows = :ESTILOWINDOWS, Paisagem = :PAISAGEM "
                         "Where Sistema = :SISTEMA and OpcaoMenu = :OPCAOMENU and ConfigLocal = :CONFIGLOCAL")
                   : QStringLiteral(
                         "Insert Into RelatorP (Sistema, OpcaoMenu, NumeroRelatorio, ConfigLocal, TamanhoForm, "
                         "LinhasCabecalho, LinhasRodape, Porta, Compressao, Negrito, Expandido, XL_P, Impressora, "
                         "EstiloWindows, Paisagem) Values (:SISTEMA, :OPCAOMENU, '0', :CONFIGLOCAL, :TAMANHOFORM, "
                         ":LINHASCABECALHO, :LINHASRODAPE, :PORTA, :COMPRESSAO, :NEGRITO, :EXPANDIDO, :XL_P, "
                         ":IMPRESSORA, :ESTILOWINDOWS, :PAISAGEM)"));
        ligaChave(q, chave);
        q.bindValue(QStringLiteral(":TAMANHOFORM"), valores.TamanhoForm);
        q.bindValue(QStringLiteral(":LINHASCABECALHO"), valores.LinhasCabecalho);
        q.bindValue(QStringLiteral(":LINHASRODAPE"), valores.LinhasRodape);
        q.bindValue(QStringLiteral(":PORTA"), valores.Porta);
        q.bindValue(QStringLiteral(":COMPRESSAO"), valores.Compressao);
        // The flags go through vf, so rows saved here hold only "V" or "F" in them, whatever form
        // the caller passed.
        q.bindValue(QStringLiteral(":NEGRITO"), vf(valores.Negrito));
        q.bindValue(QStringLiteral(":EXPANDIDO"), vf(valores.Expandido));
        q.bindValue(QStringLiteral(":XL_P"), vf(valores.XL_P));
        q.bindValue(QStringLiteral(":IMPRESSORA"), valores.Impressora);
        q.bindValue(QStringLiteral(":ESTILOWINDOWS"), vf(valores.EstiloWindows));
        q.bindValue(QStringLiteral(":PAISAGEM"), vf(valores.Paisagem));
        executa(q);
    });
}

// The key is used exactly as given, with no prefix or computer name worked out here. It should be
// the one AbreLinhaRelatorP returned, so that the choices land in the row the report was set up
// from.
void SalvaFonteRelatorP(QSqlDatabase& conexao, const TChaveRelatorP& chave, int zoom, int tamanhoFonte,
                        EstilosFonte estilo, const QString& nomeFonte, const TFormularioRelatorP& formulario) {
    emTransacao(conexao, [&] {
        // An existing row has only its font and zoom columns changed. An inserted one also gets
        // the form, while the columns not named in the insert, such as Compressao and Impressora,
        // are left to the database.
        const bool existe = LeRelatorP(conexao, chave).has_value();
        QSqlQuery q = prepara(
            conexao,
            existe ? QStringLiteral("Update RelatorP Set TamFonteWin = :TAMFONTEWIN, Zoom = :ZOOM, "
                                    "NomeFonte = :NOMEFONTE, EstiloFonte = :ESTILOFONTE Where Sistema = :SISTEMA and "
                                    "OpcaoMenu = :OPCAOMENU and ConfigLocal = :CONFIGLOCAL")
                   : QStringLiteral("Insert Into RelatorP (Sistema, OpcaoMenu, NumeroRelatorio, ConfigLocal, "
                                    "TamanhoForm, LinhasCabecalho, LinhasRodape, Porta, TamFonteWin, Zoom, NomeFonte, "
                                    "EstiloFonte) Values (:SISTEMA, :OPCAOMENU, '0', :CONFIGLOCAL, :TAMANHOFORM, "
                                    ":LINHASCABECALHO, :LINHASRODAPE, :PORTA, :TAMFONTEWIN, :ZOOM, :NOMEFONTE, "
                                    ":ESTILOFONTE)"));
        ligaChave(q, chave);
        q.bindValue(QStringLiteral(":TAMFONTEWIN"), tamanhoFonte);
        q.bindValue(QStringLiteral(":ZOOM"), zoom);
        q.bindValue(QStringLiteral(":NOMEFONTE"), nomeFonte);
        q.bindValue(QStringLiteral(":ESTILOFONTE"), FontStyleToText(estilo));
        // These placeholders exist only in the insert, so they are bound only for it.
        if (!existe) {
            q.bindValue(QStringLiteral(":TAMANHOFORM"), formulario.TamanhoForm);
            q.bindValue(QStringLiteral(":LINHASCABECALHO"), formulario.LinhasCabecalho);
            q.bindValue(QStringLiteral(":LINHASRODAPE"), formulario.LinhasRodape);
            q.bindValue(QStringLiteral(":PORTA"), formulario.Porta);
        }
        executa(q);
    });
}

// The order is fixed by the tests, not by how the set was built. Bold with underline gives
// "[fsBold,fsUnderline]", and an empty set gives "[]".
QString FontStyleToText(EstilosFonte estilo) {
    QStringList nomes;
    if (estilo & EstiloFonte::fsBold) nomes << QStringLiteral("fsBold");
    if (estilo & EstiloFonte::fsItalic) nomes << QStringLiteral("fsItalic");
    if (estilo & EstiloFonte::fsUnderline) nomes << QStringLiteral("fsUnderline");
    if (estilo & EstiloFonte::fsStrikeOut) nomes << QStringLiteral("fsStrikeOut");
    return QLatin1Char('[') + nomes.join(QLatin1Char(',')) + QLatin1Char(']');
}
