/*
 * Installs the invoice schemas and the signing program for one branch. Both public entry points
 * run atualiza, which reads the branch's folder and flag, makes sure the resources are complete,
 * replaces the signing program, writes the schemas in the order given by ArquivosSchemas and
 * finally sets the flag. Files are not rolled back: after a failure those already written stay,
 * and a flag that was unset remains so, which makes the next run write the whole set again.
 * Resource names are derived from file names unless a dated layout names its own.
 */
#include "signon/core/atualizarnfe.h"

#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"
#include "platform/pastaprograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <set>

namespace {

// Layout 2.00 and its events.
const char* const kLeiaute200[] = {
    "cancNFe_v2.00.xsd",          "consCad_v2.00.xsd",           "consReciNFe_v2.00.xsd",
    "consSitNFe_v2.01.xsd",       "consStatServ_v2.00.xsd",      "e110111_v1.00.xsd",
    "envEventoCancNFe_v1.00.xsd", "enviNFe_v2.00.xsd",           "eventoCancNFe_v1.00.xsd",
    "inutNFe_v2.00.xsd",          "leiauteCancNFe_v2.00.xsd",    "leiauteConsSitNFe_v2.01.xsd",
    "leiauteConsStatServ_v2.00.xsd", "leiauteConsultaCadastro_v2.00.xsd", "leiauteEvento_v1.00.xsd",
    "leiauteEventoCancNFe_v1.00.xsd", "leiauteInutNFe_v2.00.xsd", "leiauteNFe_v2.00.xsd",
    "nfe_v2.00.xsd",              "procCancNFe_v2.00.xsd",       "procEventoCancNFe_v1.00.xsd",
    "procInutNFe_v2.00.xsd",      "procNFe_v2.00.xsd",           "retCancNFe_v2.00.xsd",
    "retConsCad_v2.00.xsd",       "retConsReciNFe_v2.00.xsd",    "retConsSitNFe_v2.01.xsd",
    "retConsStatServ_v2.00.xsd",  "retEnvEventoCancNFe_v1.00.xsd", "retEnviNFe_v2.00.xsd",
    "retInutNFe_v2.00.xsd",       "tiposBasico_v1.03.xsd",       "xmldsig-core-schema_v1.01.xsd",
};

// Layouts 3.10 and 4.00: the same names.
const char* const kLeiautesNovos[] = {
    "consReciNFe", "consSitNFe", "consStatServ", "enviNFe", "inutNFe", "leiauteConsSitNFe",
    "leiauteConsStatServ", "leiauteInutNFe", "leiauteNFe", "nfe", "procInutNFe", "procNFe",
    "retConsReciNFe", "retConsSitNFe", "retConsStatServ", "retEnviNFe", "retInutNFe", "tiposBasico",
};

// Contingency (EPEC).
const char* const kEpec[] = {
    "leiauteEPEC_v1.00.xsd", "envEPEC_v1.00.xsd", "retEnvEPEC_v1.00.xsd", "procEPEC_v1.00.xsd", "EPEC_v1.00.xsd",
};

// Also the name of the folder below the resource root, since caminhoRecurso puts the type into the
// path.
const QString kTexto = QStringLiteral("TEXT");

// Compares days and ignores the time: a date of 2 September 14:00 is not reached on the 1st and is
// reached from the start of the 2nd.
bool alcancou(const QDateTime& data, const QDate& hoje) { return !data.isValid() || hoje >= data.date(); }

// On Linux a backslash is an ordinary character of a file name, so without the replacement
// \\srv\xsd would be one odd name instead of the path //srv/xsd.
QString pastaDoBanco(const QString& texto) {
    QString p = texto.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

}  // namespace

TAtualizarNFe::TAtualizarNFe(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& raizRecursos)
    : m_conexao(conexao), m_codEmpresa(codEmpresa), m_raiz(raizRecursos) {
    // caminhoRecurso joins root and type without a separator, so the root must end in one:
    // "/tmp/r" becomes "/tmp/r/", while ":/" stays as it is.
    if (!m_raiz.endsWith(QLatin1Char('/'))) m_raiz += QLatin1Char('/');
}

// Only the last dot starts the extension; the dots of the version are removed afterwards.
// "leiauteNFe_v4.00.xsd" becomes "leiauteNFev400", and "xmldsig-core-schema_v1.01.xsd" becomes
// "xmldsigcoreschemav101".
QString TAtualizarNFe::RecursoDoArquivo(const QString& arquivo) {
    QString nome = arquivo;
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    if (ponto > 0) nome.truncate(ponto);
    nome.remove(QLatin1Char('_'));
    nome.remove(QLatin1Char('-'));
    nome.remove(QLatin1Char('.'));
    return nome;
}

QString TAtualizarNFe::caminhoRecurso(const QString& tipo, const QString& recurso) const {
    return m_raiz + tipo + QLatin1Char('/') + recurso;
}

// Builds the list from the general to the specific. The same target file may be added again with a
// newer resource, and since the writes follow this order, moving a block changes which layout ends
// up on disk.
std::vector<TAtualizarNFe::TArquivoSchema> TAtualizarNFe::ArquivosSchemas(bool nfce) {
    const QDate hoje = m_hoje.isValid() ? m_hoje : QDate::currentDate();
    std::vector<TArquivoSchema> r;
    // Without an explicit resource the name is derived from the file; the dated layouts below pass
    // one because several resources share one file name.
    auto texto = [&r](const QString& arquivo, const QString& recurso = QString()) {
        r.push_back({arquivo, recurso.isEmpty() ? RecursoDoArquivo(arquivo) : recurso, kTexto});
    };
    for (const char* a : kLeiaute200) texto(QString::fromLatin1(a));
    // Added directly because its resource lies under another type than the schemas, which the
    // helper above would put under TEXT.
    r.push_back({QStringLiteral("vssver.scc"), QStringLiteral("vssver"), QStringLiteral("SCCFILE")});
    // Each of the 18 names is written once per version, 36 files in all; "nfe" gives nfe_v3.10.xsd
    // and nfe_v4.00.xsd, read from nfev310 and nfev400.
    for (const char* versao : {"_v3.10.xsd", "_v4.00.xsd"})
        for (const char* a : kLeiautesNovos) texto(QString::fromLatin1(a) + QLatin1String(versao));

    auto parametros = TParametrosBO::getInstancia();
    const QDateTime nt2018 = parametros->getParaDiv(QStringLiteral("DATA_NT_2018.005_1.0"))->CampoDate;
    const QDateTime nt2018v110 = parametros->getParaDiv(QStringLiteral("NOTATECNICA_2018.005_1.10"))->CampoDate;
    // These entries replace the plain 4.00 files added above. With only the first date reached,
    // leiauteNFe_v4.00.xsd ends as v400v100; once the second is reached too, the v400v110 entry
    // comes later and wins. The leiauteConsSitNFe replacement is the same in both cases.
    if (alcancou(nt2018, hoje) || alcancou(nt2018v110, hoje)) {
        texto(QStringLiteral("leiauteNFe_v4.00.xsd"), QStringLiteral("leiauteNFev400v100"));
        texto(QStringLiteral("leiauteConsSitNFe_v4.00.xsd"), QStringLiteral("leiauteConsSitNFev400v110"));
        if (alcancou(nt2018v110, hoje)) texto(QStringLiteral("leiauteNFe_v4.00.xsd"), QStringLiteral("leiauteNFev400v110"));
    }
    // This date is kept per branch, and separately for NFC-e and NF-e, so two branches can get
    // different layouts on the same day. Coming after the 2018 entries, it overrides them for
    // leiauteNFe_v4.00.xsd.
    const auto nt2020 = parametros->getParaDivEmp(
        m_codEmpresa, nfce ? QStringLiteral("DATA_NT_2020.006_1.0_NFCE") : QStringLiteral("DATA_NT_2020.006_1.0"));
    if (alcancou(TParaDivEmp::campoDate(nt2020.get()), hoje))
        texto(QStringLiteral("leiauteNFe_v4.00.xsd"), QStringLiteral("leiauteNFev4002020006v100"));
    for (const char* a : kEpec) texto(QString::fromLatin1(a));
    return r;
}

// The resource is read completely before the old file is touched, so a missing resource raises
// while the existing file is still there. When the file exists and sobrescreve is false, the
// method returns without opening the resource.
void TAtualizarNFe::ExtraiRecurso(const QString& arquivo, const QString& recurso, bool sobrescreve, const QString& tipo) {
    const QFileInfo destino(arquivo);
    if (!QDir().mkpath(destino.absolutePath()))
        throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(destino.absolutePath()));
    // exists() follows links and is false for one whose target is gone; isSymLink makes such a
    // link count as a file to be replaced.
    const bool existe = destino.exists() || destino.isSymLink();
    if (existe && !sobrescreve) return;
    QFile origem(caminhoRecurso(tipo, recurso));
    if (!origem.open(QIODevice::ReadOnly)) throw Erro(QStringLiteral("Recurso %1 não encontrado.").arg(recurso));
    const QByteArray dados = origem.readAll();
    if (existe) {
        // A read-only file can refuse to be removed on some systems. The result of this call is
        // not checked, because the removal that follows decides.
        QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        if (!QFile::remove(arquivo)) throw Erro(QStringLiteral("Não foi possível substituir o arquivo %1.").arg(arquivo));
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written schema under the final name. As a link was removed above, the new file takes
    // the link's own place and its target is not written.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

void TAtualizarNFe::AtualizaAssinador(const QString& sufixo, const QString& recurso, const QString& caminho) {
    // The suffix becomes part of a column name in the SQL text, so only the two known values may
    // pass.
    if (sufixo != QLatin1String("NFe") && sufixo != QLatin1String("NFCe"))
        throw Erro(QStringLiteral("Assinador desconhecido: ") + sufixo);
    try {
        // Only tests that the column exists: the value is dropped and an empty table passes too.
        // Any failure of the query, whatever its cause, is reported as a database that needs
        // updating.
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("Select VersaoExe%1 From VersaoExeKestro").arg(sufixo);  // sufixo: one of ours
        q.Open();
        q.FieldByName(QStringLiteral("VersaoExe") + sufixo);
        q.Close();
    } catch (const std::exception&) {
        throw Erro(QStringLiteral("Efetue a atualização da base de dados."));
    }
    const QString falha = QStringLiteral("Falha ao copiar %1 para o diretório.").arg(caminho);
    const QFileInfo destino(caminho);
    if (destino.exists() || destino.isSymLink()) {
        // A program that cannot be removed (in use, a read-only folder) is not
        // replaced: that is a failure, not the old program kept in silence.
        if (!QFile::remove(caminho)) throw Erro(falha);
    }
    // The old program is already gone here, so nothing has to be overwritten.
    ExtraiRecurso(caminho, recurso, false, QStringLiteral("EXEFILE"));
    if (!QFileInfo::exists(caminho)) throw Erro(falha);
}

// Overwriting must stay on: the list can hold one file several times, and without it the first,
// older layout would remain.
void TAtualizarNFe::GravaSchemas(const QString& diretorio, bool nfce) {
    const QDir pasta(diretorio);
    for (const TArquivoSchema& a : ArquivosSchemas(nfce)) ExtraiRecurso(pasta.filePath(a.Arquivo), a.Recurso, true, a.Tipo);
}

// Checks the signing program and exactly the resources due today; a dated layout whose day has not
// come is not required. The vector keeps the order of the writes, so the error names the first
// missing one, while the set prevents a resource from being checked twice.
int TAtualizarNFe::recursosPresentes(bool nfce) {
    std::vector<QString> caminhos;
    std::set<QString> vistos;
    auto junta = [&](const QString& c) {
        if (vistos.insert(c).second) caminhos.push_back(c);
    };
    junta(caminhoRecurso(QStringLiteral("EXEFILE"), nfce ? QStringLiteral("NFCEEXE") : QStringLiteral("NFEEXE")));
    for (const TArquivoSchema& a : ArquivosSchemas(nfce)) junta(caminhoRecurso(a.Tipo, a.Recurso));
    QString faltando;
    int presentes = 0;
    for (const QString& c : caminhos) {
        if (QFile::exists(c))
            ++presentes;
        else if (faltando.isEmpty())
            faltando = QFileInfo(c).fileName();
    }
    if (presentes == 0) return 0;
    if (!faltando.isEmpty()) throw Erro(QStringLiteral("Recurso %1 não encontrado.").arg(faltando));
    return 1;
}

void TAtualizarNFe::AtualizaNFe(bool somenteNaoAtualizado) { atualiza(false, somenteNaoAtualizado); }

void TAtualizarNFe::AtualizaNFCe(bool somenteNaoAtualizado) { atualiza(true, somenteNaoAtualizado); }

// The order of the steps matters: every silent way out comes before the first write, and the
// signing program goes before the schemas, so a database without its version column raises before
// any schema is replaced.
void TAtualizarNFe::atualiza(bool nfce, bool somenteNaoAtualizado) {
    try {
        const QString tabela = nfce ? QStringLiteral("PARANFCE") : QStringLiteral("PARANFE");
        // A database without the flag column is left alone without an error, since there would be
        // nowhere to record the result.
        if (!ExisteCampo(m_conexao, tabela, QStringLiteral("ATUALIZOUXSD"))) return;
        QString diretorio;
        bool atualizado = false;
        {
            TQueryBdeDbExpress q(m_conexao);
            if (nfce)
                q.SQL() << QStringLiteral("SELECT DIRETORIOXSD, ATUALIZOUXSD FROM PARANFCE WHERE CODEMPRESA = :CODEMPRESA");
            else
                q.SQL() << QStringLiteral("Select DiretorioXSD, AtualizouXSD From ParaNFe Where CodEmpresa = :PCodEmpresa");
            q.ParamByName(nfce ? QStringLiteral("CODEMPRESA") : QStringLiteral("PCodEmpresa")) = m_codEmpresa;
            q.Open();
            if (!q.IsEmpty()) {
                diretorio = pastaDoBanco(q.FieldByName(QStringLiteral("DIRETORIOXSD")).toString());
                const QVariant flag = q.FieldByName(QStringLiteral("ATUALIZOUXSD"));
                // The two tables store the flag differently: the integer 1 for NFC-e and the text
                // S for NF-e. NULL or a missing row counts as not yet updated.
                atualizado = nfce ? (!flag.isNull() && flag.toInt() == 1) : flag.toString().trimmed() == QLatin1String("S");
            }
            q.Close();
        }
        if (somenteNaoAtualizado && atualizado) return;
        // The configured folder must already exist; it is not created here, although ExtraiRecurso
        // could do so. A branch without a row also ends here, as its folder is empty.
        if (diretorio.isEmpty() || !QFileInfo(diretorio).isDir()) return;
        if (recursosPresentes(nfce) == 0) {
            getLogArquivo()->Info(QStringLiteral("TAtualizarNFe"),
                                  QStringLiteral("Os esquemas da %1 e o assinador não acompanham este programa: nada foi gravado.")
                                      .arg(nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")));
            return;
        }
        // The file name is appended without a separator, so this relies on the folder ending in
        // one.
        const QString pasta = platform::pastaPrograma();
        if (nfce)
            AtualizaAssinador(QStringLiteral("NFCe"), QStringLiteral("NFCEEXE"), pasta + QStringLiteral("Kestro_Assinatura_NFC-e.exe"));
        else
            AtualizaAssinador(QStringLiteral("NFe"), QStringLiteral("NFEEXE"), pasta + QStringLiteral("Kestro_Assinatura_NF-e.exe"));
        GravaSchemas(diretorio, nfce);
        TQueryBdeDbExpress u(m_conexao);
        if (nfce)
            u.SQL() << QStringLiteral("UPDATE PARANFCE SET ATUALIZOUXSD = 1 WHERE CODEMPRESA = :CODEMPRESA");
        else
            u.SQL() << QStringLiteral("UPDATE ParaNFE Set AtualizouXSD = 'S' Where CodEmpresa = :PCodEmpresa");
        u.ParamByName(nfce ? QStringLiteral("CODEMPRESA") : QStringLiteral("PCodEmpresa")) = m_codEmpresa;
        u.ExecSQL();
    } catch (const std::exception& e) {
        // Gives callers a single exception type, whether the failure came from the database, the
        // parameters or the files.
        throw Erro(mensagemDe(e));
    }
}
