/*
 * Replaces the running executable with the build found in the versions folder, or leaves it alone
 * and tells the user why when a waiting build cannot be taken. The folder comes from the database;
 * FAtualizaVersaoInicial() then decides by modification date whether the candidate there is
 * wanted, and troca() does the copying, checking and renaming. Decision and swap share the
 * executable's path, the message interface and the test hooks held by the object. The order inside
 * troca() matters: nothing happens to the program's own file until the copy beside it has been
 * verified and carries its final date.
 */
#include "update/core/versaoinicial.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"
#include "platform/pacotesistema.h"
#include "platform/pastaprograma.h"
#include "update/core/arquivoexecutavel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <optional>
#include <system_error>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kOrigem = QStringLiteral("TAtualizacaoInicial");
// Starts with "\r" so that it lands on a line of its own after whatever text it is appended to.
const QString kContinua = QStringLiteral("\rO programa continuará na versão atual.");

// The folder as the database keeps it, as a path of this system: the suite
// writes Windows paths, whose backslashes are separators here too.
QString pastaLocal(QString pasta) {
    // Trimming comes first so that a value of blanks only becomes empty, which the caller takes as
    // "no folder configured".
    pasta = pasta.trimmed();
#ifndef Q_OS_WIN
    // For example "\\srv\versoes" becomes "//srv/versoes"; on Windows the text is left as it is.
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return pasta;
}

// Renames without falling back to a copy; the reason on failure.
bool renomeia(const QString& de, const QString& para, QString* motivo) {
    // The error_code overload reports a failure without throwing, so troca() can still put the
    // backup back after a failed rename. An existing file at the destination is replaced.
    std::error_code erro;
    std::filesystem::rename(std::filesystem::path(de.toStdU16String()), std::filesystem::path(para.toStdU16String()),
                            erro);
    if (erro && motivo) *motivo = QString::fromLocal8Bit(erro.message().c_str());
    return !erro;
}

// What is compared to notice that a file changed. Size -1 stands for a missing file; no real size
// is negative, so a candidate that disappears during the copy compares as changed.
struct Estado {
    qint64 tamanho = -1;
    qint64 modificado = 0;
    bool operator==(const Estado&) const = default;
};

Estado estadoDe(const QString& arquivo) {
    QFileInfo fi(arquivo);
    // Makes Qt ask the file system each time, so size and date are the current ones.
    fi.setCaching(false);
    if (!fi.exists()) return {};
    return {fi.size(), fi.lastModified().toMSecsSinceEpoch()};
}

}  // namespace

// The path is made absolute once, so a later change of the working directory does not alter which
// file is replaced.
TAtualizacaoInicial::TAtualizacaoInicial(IAvisosAtualizacao& avisos, const QString& executavel)
    : m_avisos(avisos), m_executavel(QFileInfo(executavel).absoluteFilePath()) {}

// Three queries, each run only if the one before allows it: the table exists, both columns exist,
// then the values are read. Asking the system tables first lets a database without VERSOESCAB give
// an empty answer quietly instead of an SQL error box. Only an exception is shown to the user.
QString TAtualizacaoInicial::PBuscaCaminhoVersoes() {
    try {
        QSqlDatabase conexao = TConexao::getInstancia().getConexao();
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral(" SELECT COUNT(*) QTDE FROM RDB$RELATIONS")
                << QStringLiteral("  WHERE RDB$FLAGS=1 and RDB$RELATION_NAME= 'VERSOESCAB' ");
        q.Open();
        if (q.FieldByName(QStringLiteral("QTDE")).toInt() == 0) return {};

        q.SQL().clear();
        q.SQL() << QStringLiteral("SELECT COUNT(*) QTDE FROM RDB$RELATION_FIELDS")
                << QStringLiteral(" WHERE (RDB$FIELD_NAME = 'CAMINHOVERSOES' OR RDB$FIELD_NAME = 'CAMINHOVALIDO')")
                << QStringLiteral("   AND RDB$RELATION_NAME = 'VERSOESCAB' ");
        q.Open();
        // Both columns must be there: with just one of them the count is 1 and the SELECT below
        // would fail.
        if (q.FieldByName(QStringLiteral("QTDE")).toInt() != 2) return {};

        q.SQL().clear();
        q.SQL() << QStringLiteral("SELECT CAMINHOVERSOES, CAMINHOVALIDO FROM VERSOESCAB ");
        q.Open();
        // Only the first row counts; no row, or a CAMINHOVALIDO other than 1, means no folder.
        if (q.Eof() || q.FieldByName(QStringLiteral("CAMINHOVALIDO")).toInt() != 1) return {};
        return q.FieldByName(QStringLiteral("CAMINHOVERSOES")).toString().trimmed();
    } catch (const std::exception& e) {
        m_avisos.erro(QStringLiteral("Erro"), QStringLiteral("Erro ao buscar caminho de novas versões: ") + mensagemDe(e));
        return {};
    }
}

// Goes from the cheap tests to the costly ones: folder configured, candidate present, dates
// different, downgrade authorised, and only then whether this program may be replaced. The
// messages about packages and permissions therefore appear only when there is a build to take.
bool TAtualizacaoInicial::FAtualizaVersaoInicial() {
    const QString pasta = pastaLocal(PBuscaCaminhoVersoes());
    if (pasta.isEmpty()) return false;

    const QFileInfo atual(m_executavel);
    const QDir pastaExecutavel(atual.absolutePath());
    // The package manager is asked once, and only when it matters: it takes a moment.
    std::optional<QString> pacote;
    // The optional tells "not asked yet" from "asked, no owner", which is an empty string; without
    // it a program outside any package would trigger the query again at each use.
    const auto pacoteDono = [&]() -> const QString& {
        if (!pacote)
            pacote = m_ganchos.pacoteDono ? m_ganchos.pacoteDono(m_executavel) : platform::pacoteDoArquivo(m_executavel);
        return *pacote;
    };
    // Also guards the creation of the backup folder below, where the package query comes last in
    // the condition and is skipped when the folder is not writable or the backup folder already
    // exists.
    const bool gravavel = platform::pastaGravavel(pastaExecutavel.absolutePath());
    // The backup folder is made ahead (a failure shows at the backup), never
    // in the folder of a package.
    if (gravavel && !QFileInfo(pastaExecutavel.filePath(kPastaBackup)).isDir() && pacoteDono().isEmpty())
        pastaExecutavel.mkpath(kPastaBackup);

    const QString candidato = platform::localizaArquivo(pasta, atual.fileName());
    const QFileInfo ci(candidato);
    // exists() follows links and is false for a broken one; the second test keeps such a link from
    // being taken for "no candidate".
    if (!ci.exists() && !ci.isSymLink()) return false;

    const QDateTime novo = ci.lastModified();
    const qint64 msNovo = novo.toMSecsSinceEpoch();
    const qint64 msAtual = atual.lastModified().toMSecsSinceEpoch();
    // The usual end after an update: the installed copy was given the candidate's date, so both
    // values are equal at the next start.
    if (msNovo == msAtual) return false;
    if (msNovo < msAtual) {
        // A downgrade, taken only within two days of the authorised day.
        QDateTime autorizado;
        // A parameter that cannot be read counts as no authorisation: the reason is logged and
        // shown, and the current version stays.
        try {
            autorizado = TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("DATADOWNGRADE"))->CampoDate;
        } catch (const std::exception& e) {
            getLogArquivo()->Erro(kOrigem, mensagemDe(e));
            m_avisos.alerta(QStringLiteral("Não foi possível verificar se a volta para a versão anterior está "
                                           "autorizada (parâmetro DATADOWNGRADE).\rMotivo: ") +
                            mensagemDe(e) + kContinua);
            return false;
        }
        // msecsTo() gives 0 when a date is invalid, which would count as zero days and let the
        // downgrade through; the replacement date avoids that.
        if (!autorizado.isValid()) autorizado = DataZero();
        // Whole days, rounded down, before or after the authorised moment: 50 hours give 2 and the
        // swap goes on, 72 hours give 3 and it stops.
        const qint64 dias = qAbs(autorizado.msecsTo(agora())) / (24LL * 60 * 60 * 1000);
        if (dias > 2) return false;
    }
    // A newer build waits, but this program cannot take it.
    const QString nova = QDir::toNativeSeparators(candidato);
    // Tested before the folder's permissions, so a packaged program gets the package message even
    // when its folder is not writable either.
    if (!pacoteDono().isEmpty()) {
        const QString texto =
            QStringLiteral("Há uma nova versão do programa em \"%1\", mas este programa foi instalado pelo "
                           "gerenciador de pacotes do sistema (pacote %2) e não é substituído pela atualização "
                           "automática: peça ao administrador que instale a nova versão do pacote.")
                .arg(nova, pacoteDono());
        getLogArquivo()->Alerta(kOrigem, texto);
        m_avisos.alerta(texto + kContinua);
        return false;
    }
    if (!gravavel) {
        const QString texto =
            QStringLiteral("Há uma nova versão do programa em \"%1\", mas a pasta do programa \"%2\" não pode ser "
                           "gravada por este usuário: peça ao administrador que atualize o programa.")
                .arg(nova, QDir::toNativeSeparators(pastaExecutavel.absolutePath()));
        getLogArquivo()->Alerta(kOrigem, texto);
        m_avisos.alerta(texto + kContinua);
        return false;
    }
    return troca(candidato, novo);
}

// Returns true only after the copy has taken the program's place. Copy and backup both live under
// the program's folder, so the swap needs renames only and no second copying of data.
bool TAtualizacaoInicial::troca(const QString& candidato, const QDateTime& dataCandidato) {
    const QFileInfo atual(m_executavel);
    const QString nome = atual.fileName();
    // Logs, warns and returns false, so that "return recusa(...)" both reports the problem and
    // leaves troca().
    auto recusa = [&](const QString& texto) {
        getLogArquivo()->Erro(kOrigem, texto);
        m_avisos.alerta(texto + kContinua);
        return false;
    };

    // isFile() also accepts a link that leads to a regular file, hence the separate link test.
    const QFileInfo ci(candidato);
    if (ci.isSymLink() || !ci.isFile())
        return recusa(QStringLiteral("A nova versão \"%1\" não foi instalada: não é um arquivo comum "
                                     "(é um atalho, uma pasta ou um dispositivo).")
                          .arg(QDir::toNativeSeparators(candidato)));
    // A file that is not a program for this machine is refused before it is
    // copied or read through (it may be large); the copy is checked again.
    const QString naoEPrograma = QStringLiteral("A nova versão \"%1\" não foi instalada: o arquivo não é um "
                                                "programa para este sistema.")
                                     .arg(QDir::toNativeSeparators(candidato));
    if (!MesmoFormatoExecutavel(candidato, m_executavel)) return recusa(naoEPrograma);

    // 1. A copy beside the program, hashed while it is read (copies left
    // behind by an interrupted start go first).
    QDir pastaPrograma(atual.absolutePath());
    // The pattern mirrors the temporary name built below. The Hidden filter is needed because
    // names starting with a dot are hidden on Unix and would not be listed.
    const QStringList restos = pastaPrograma.entryList({QStringLiteral(".") + nome + QStringLiteral(".*.nova")},
                                                      QDir::Files | QDir::Hidden);
    for (const QString& resto : restos) QFile::remove(pastaPrograma.filePath(resto));
    // Taken before the first byte is read, so that a change at any moment of the copy shows in the
    // comparison afterwards.
    const Estado antes = estadoDe(candidato);
    // Qt replaces XXXXXX with a unique text. The object deletes its file when destroyed, which
    // cleans up after each early return below.
    QTemporaryFile copia(pastaPrograma.filePath(QStringLiteral(".") + nome + QStringLiteral(".XXXXXX.nova")));
    auto falhaCopia = [&](const QString& motivo) {
        return recusa(QStringLiteral("Não foi possível copiar a nova versão \"%1\" para a pasta do programa.\rMotivo: %2")
                          .arg(QDir::toNativeSeparators(candidato), motivo));
    };
    if (!copia.open()) return falhaCopia(copia.errorString());
    QFile origem(candidato);
    if (!origem.open(QIODevice::ReadOnly)) return falhaCopia(origem.errorString());
    QByteArray hashLido;
    {
        TSha256 hash;
        // Blocks of 65536 bytes keep memory use constant whatever the file's size. The buffer may
        // start uninitialised because only the n bytes just read are used.
        QByteArray bloco(1 << 16, Qt::Uninitialized);
        for (;;) {
            const qint64 n = origem.read(bloco.data(), bloco.size());
            // A negative count is a read error, zero is the end of the file; mixing them up would
            // accept a truncated copy.
            if (n < 0) return falhaCopia(origem.errorString());
            if (n == 0) break;
            hash.adiciona(bloco.constData(), n);
            if (copia.write(bloco.constData(), n) != n) return falhaCopia(copia.errorString());
        }
        hashLido = hash.resultado();
    }
    origem.close();
    // flush() hands Qt's buffer to the system and fsync() waits for the disk, so the data is
    // stored before a rename makes this file the program.
    if (!copia.flush()) return falhaCopia(copia.errorString());
#ifdef Q_OS_UNIX
    if (::fsync(copia.handle()) != 0) return falhaCopia(QStringLiteral("falha ao gravar no disco."));
#endif
    // Runs before the comparison, so a change made by the hook is noticed. The candidate is then
    // read a second time, which also catches new content under the same size and date.
    if (m_ganchos.aposCopia) m_ganchos.aposCopia();

    // 2. The candidate must not have changed, and the copy must match it.
    if (estadoDe(candidato) != antes || Sha256Arquivo(candidato) != hashLido)
        return recusa(QStringLiteral("A nova versão \"%1\" mudou enquanto era copiada (o servidor de atualização "
                                     "ainda pode estar gravando o arquivo); ela será instalada num próximo início.")
                          .arg(QDir::toNativeSeparators(candidato)));
    // Reads the copy back from its file, so what was stored is compared and not just what was
    // handed to write().
    if (Sha256Arquivo(copia.fileName()) != hashLido)
        return falhaCopia(QStringLiteral("a cópia gravada difere do original."));
    if (!MesmoFormatoExecutavel(copia.fileName(), m_executavel)) return recusa(naoEPrograma);

    // 3. The copy gets the running program's permissions and the candidate's date.
    copia.setPermissions(QFile::permissions(m_executavel) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // Needs the file still open, and comes after the last write because writing would set a new
    // date. If the date could not be set, the next start would see a difference again, so this
    // counts as a failed copy.
    if (!copia.setFileTime(dataCandidato, QFileDevice::FileModificationTime))
        return falhaCopia(copia.errorString());
    copia.close();

    // 4. Backup of the running program, then the copy into its place.
    const QString backup =
        QDir(QDir(atual.absolutePath()).filePath(kPastaBackup)).filePath(kPrefixoBackup + nome);
    QString motivo;
    // For a program "app" the backup is "VERSOES_OLD/OLD-app"; an earlier backup of that name is
    // replaced, so one previous version is kept. A missing backup folder shows up here, with the
    // program still in place.
    if (!renomeia(m_executavel, backup, &motivo))
        return recusa(QStringLiteral("Não foi possível guardar a versão atual em \"%1\".\rMotivo: %2")
                          .arg(QDir::toNativeSeparators(backup), motivo));
    if (m_ganchos.antesDeInstalar) m_ganchos.antesDeInstalar(copia.fileName());
    // Between the two renames there is no file under the program's name, so a failure here must be
    // undone at once.
    if (!renomeia(copia.fileName(), m_executavel, &motivo)) {
        QString motivoVolta;
        if (renomeia(backup, m_executavel, &motivoVolta))
            return recusa(QStringLiteral("Não foi possível instalar a nova versão \"%1\".\rMotivo: %2\r"
                                         "A versão anterior foi restaurada.")
                              .arg(QDir::toNativeSeparators(candidato), motivo));
        // Reached when the way back failed too: the program's file is now only in the backup, so
        // the message gives both paths for copying it by hand.
        return recusa(QStringLiteral("Não foi possível instalar a nova versão \"%1\".\rMotivo: %2\r"
                                     "A versão anterior também não pôde ser restaurada (%3): copie \"%4\" para \"%5\" "
                                     "antes de abrir o programa de novo.")
                          .arg(QDir::toNativeSeparators(candidato), motivo, motivoVolta,
                               QDir::toNativeSeparators(backup), QDir::toNativeSeparators(m_executavel)));
    }
    // The copy is now the program itself, so the temporary file object must no longer delete it.
    copia.setAutoRemove(false);
    getLogArquivo()->Info(kOrigem, QStringLiteral("Versão atualizada a partir de %1 (anterior guardada em %2).")
                                       .arg(QDir::toNativeSeparators(candidato), QDir::toNativeSeparators(backup)));
    return true;
}

// Builds a temporary object for the one call, without hooks or a fixed moment.
// applicationFilePath() needs the QCoreApplication to exist already.
QString PBuscaCaminhoVersoes(IAvisosAtualizacao& avisos) {
    return TAtualizacaoInicial(avisos, QCoreApplication::applicationFilePath()).PBuscaCaminhoVersoes();
}

bool FAtualizaVersaoInicial(IAvisosAtualizacao& avisos) {
    return TAtualizacaoInicial(avisos, QCoreApplication::applicationFilePath()).FAtualizaVersaoInicial();
}
