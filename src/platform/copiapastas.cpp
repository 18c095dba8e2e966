/*
 * Copies the items of a folder, or unpacks a zip, into an existing folder; copiaItensPasta chooses
 * by whether origem is a file. The filter is applied to top-level names only, so a folder that
 * passes it is taken whole. Both paths resolve the real path of the destination once, and each
 * target is tested against it before it is written. The folder copy tests as it goes, so an error
 * can leave earlier items copied, while the zip path tests its names before the first write.
 */
#include "platform/copiapastas.h"

#include "platform/erroplataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <vector>
#include <zip.h>

namespace platform {
namespace {

// Each pattern must match the whole name, because wildcardToRegularExpression anchors it: "*.xml"
// does not take "a.xml.bak". Blank pieces are dropped, so a filter such as "; ;" gives an empty
// list, which passa takes as no filter at all.
QList<QRegularExpression> padroes(const QString& filtro) {
    QList<QRegularExpression> r;
    for (const QString& p : filtro.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            r << QRegularExpression(QRegularExpression::wildcardToRegularExpression(t),
                                    QRegularExpression::CaseInsensitiveOption);
    }
    return r;
}

bool passa(const QList<QRegularExpression>& filtros, const QString& nome) {
    if (filtros.isEmpty()) return true;
    for (const QRegularExpression& re : filtros)
        if (re.match(nome).hasMatch()) return true;
    return false;
}

// Whether alvo, a path inside the folder whose real path is raizReal, stays
// there once the links on its way are followed: a link already in the
// destination (to a folder or a file elsewhere) would take a copy outside.
// A link that leads nowhere is refused too (its target is unknown).
bool ficaDentro(const QString& raizReal, const QString& alvo) {
    // canonicalFilePath is empty for a path that does not exist, so the loop climbs to the nearest
    // entry that does and gathers the missing tail in resto. For "/d/a/b.txt" with only "/d"
    // present, existente ends as "/d" and resto as "/a/b.txt".
    QString existente = QDir::cleanPath(alvo);
    QString resto;
    for (;;) {
        const QFileInfo info(existente);
        // exists() follows links and is false for a dangling one. Without the isSymLink test the
        // loop would climb past such a link as if it were a plain missing name.
        if (info.isSymLink() || info.exists()) break;
        const QString pai = info.path();
        // The parent of the root is the root itself, which ends the climb.
        if (pai == existente) break;
        resto.prepend(QLatin1Char('/') + info.fileName());
        existente = pai;
    }
    const QString real = QFileInfo(existente).canonicalFilePath();
    if (real.isEmpty()) return false;
    const QString completo = QDir::cleanPath(real + resto);
    // The added slash keeps a sibling out: "/dados2/x" starts with "/dados" but not with
    // "/dados/".
    return completo == raizReal || completo.startsWith(raizReal + QLatin1Char('/'));
}

void confereDestino(const QString& raizReal, const QString& alvo) {
    if (!ficaDentro(raizReal, alvo))
        throw ErroPlataforma(QStringLiteral("Não foi possível copiar para %1: o caminho leva para fora da pasta de destino.")
                                 .arg(alvo));
}

void copiaArquivo(const QString& de, const QString& para) {
    // QFile::copy does not overwrite, so an existing file has to be removed first.
    if (QFileInfo::exists(para) && !QFile::remove(para))
        throw ErroPlataforma(QStringLiteral("Não foi possível substituir o arquivo %1.").arg(para));
    if (!QFile::copy(de, para)) throw ErroPlataforma(QStringLiteral("Não foi possível copiar o arquivo %1 para %2.").arg(de, para));
}

void copiaPasta(const QString& de, const QString& para, const QString& raizReal) {
    // This has to come before mkpath, which would follow a link in the path and create folders at
    // the place it leads to.
    confereDestino(raizReal, para);
    if (!QDir().mkpath(para)) throw ErroPlataforma(QStringLiteral("Não foi possível criar a pasta %1.").arg(para));
    const QDir origem(de);
    for (const QFileInfo& item : origem.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString alvo = QDir(para).filePath(item.fileName());
        // isDir follows links, so a link to a folder in the source is copied as a real folder with
        // its contents.
        if (item.isDir()) {
            copiaPasta(item.filePath(), alvo, raizReal);
        } else {
            confereDestino(raizReal, alvo);
            copiaArquivo(item.filePath(), alvo);
        }
    }
}

bool ehZip(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The first four bytes are the signature of a zip's first entry, so an archive is recognised
    // under any name. The ".zip" ending also admits files that start otherwise, such as an archive
    // without entries; zip_open then decides.
    return f.read(4) == QByteArray("PK\x03\x04", 4) || caminho.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

void extraiZip(const QString& arquivo, const QString& destino, const QList<QRegularExpression>& filtros) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!z) throw ErroPlataforma(QStringLiteral("Não foi possível abrir o arquivo compactado %1.").arg(arquivo));
    // Closes the archive on each way out, exceptions included; zip_discard drops the handle
    // without writing to the file.
    struct Fecha { zip_t* z; ~Fecha() { zip_discard(z); } } fecha{z};

    const QDir base(destino);
    // raiz is the destination as text and raizReal the same folder with links resolved. The first
    // catches "../" in a name, the second catches links on disk, so each test needs its own form.
    const QString raiz = QDir::cleanPath(base.absolutePath());
    const QString raizReal = QFileInfo(destino).canonicalFilePath();
    // Every name is checked before anything is written: a refused archive
    // leaves the destination as it was.
    struct Item {
        zip_uint64_t indice;
        QString nome;
        QString alvo;
    };
    std::vector<Item> itens;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nomeC = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nomeC) continue;
        // Backslashes become slashes before anything else, so that the filter and the path tests
        // see the same parts in an archive written with Windows separators.
        const QString nome = QString::fromUtf8(nomeC).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The filter sees the first part of the name, as it does in a folder copy:
        // "notas/2024/a.xml" is judged as "notas". Empty parts are skipped, so "/etc/x" gives
        // "etc" and, if the filter lets it through, is refused below.
        const QString primeiro = nome.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
        if (primeiro.isEmpty() || !passa(filtros, primeiro)) continue;

        const QString alvo = QDir::cleanPath(base.absoluteFilePath(nome));
        // "../", an absolute name, or a link already in the destination that
        // leads elsewhere.
        if (nome.startsWith(QLatin1Char('/')) || !(alvo == raiz || alvo.startsWith(raiz + QLatin1Char('/'))) ||
            !ficaDentro(raizReal, alvo))
            throw ErroPlataforma(QStringLiteral("O arquivo compactado %1 contém um caminho inválido: %2.").arg(arquivo, nome));
        itens.push_back({static_cast<zip_uint64_t>(i), nome, alvo});
    }

    for (const auto& [i, nome, alvo] : itens) {
        // A name ending in '/' is a folder entry and has no data to read.
        if (nome.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(alvo)) throw ErroPlataforma(QStringLiteral("Não foi possível criar a pasta %1.").arg(alvo));
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent folder is made
        // for each file.
        if (!QDir().mkpath(QFileInfo(alvo).absolutePath()))
            throw ErroPlataforma(QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(alvo).absolutePath()));
        zip_file_t* zf = zip_fopen_index(z, i, 0);
        if (!zf) throw ErroPlataforma(QStringLiteral("Não foi possível ler %1 do arquivo compactado %2.").arg(nome, arquivo));
        QByteArray dados;
        char buf[65536];
        // Declared outside the loop because its last value tells the end of the data (0) from a
        // read error (negative). The entry is closed before that test, so the throw does not leave
        // it open.
        zip_int64_t lidos;
        while ((lidos = zip_fread(zf, buf, sizeof buf)) > 0) dados.append(buf, static_cast<qsizetype>(lidos));
        zip_fclose(zf);
        if (lidos < 0) throw ErroPlataforma(QStringLiteral("Não foi possível ler %1 do arquivo compactado %2.").arg(nome, arquivo));
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write leaves an earlier file of that name untouched.
        QSaveFile f(alvo);
        if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
            throw ErroPlataforma(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(alvo));
    }
}

}  // namespace

void copiaItensPasta(const QString& origem, const QString& destino, const QString& filtro) {
    const QFileInfo infoOrigem(origem);
    if (!infoOrigem.exists()) throw ErroPlataforma(QStringLiteral("Pasta de origem não encontrada: %1.").arg(origem));
    // The folder must exist before its real path is taken. For a missing one canonicalFilePath is
    // empty, and ficaDentro would then compare against a bare "/" and accept any absolute path.
    if (!QFileInfo(destino).isDir()) throw ErroPlataforma(QStringLiteral("Pasta de destino não encontrada: %1.").arg(destino));
    const QList<QRegularExpression> filtros = padroes(filtro);

    if (infoOrigem.isFile()) {
        if (!ehZip(origem)) throw ErroPlataforma(QStringLiteral("%1 não é uma pasta nem um arquivo compactado.").arg(origem));
        extraiZip(origem, destino, filtros);
        return;
    }
    const QString raizReal = QFileInfo(destino).canonicalFilePath();
    const QDir dir(origem);
    for (const QFileInfo& item : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!passa(filtros, item.fileName())) continue;
        const QString alvo = QDir(destino).filePath(item.fileName());
        if (item.isDir()) {
            copiaPasta(item.filePath(), alvo, raizReal);
        } else {
            confereDestino(raizReal, alvo);
            copiaArquivo(item.filePath(), alvo);
        }
    }
}

}  // namespace platform
