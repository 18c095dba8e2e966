/*
 * Parses INI text into ordered sections and entries with hash indexes beside them, and keeps the
 * result for each path in a process-wide cache. Opening an IniFile goes through conteudoDe, which
 * compares the file's stamp with the cached one and parses again only when that cannot settle the
 * matter. Instances share the parsed content by pointer and treat it as read-only; a writing
 * method first calls alteravel, which copies content that is still shared. updateFile turns the
 * content back into text, encodes it, replaces the file and drops its cache entry, so the next
 * opening reads the new bytes.
 */
#include "platform/inifile.h"

#include "platform/win1252.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <vector>

#include "platform/erroplataforma.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace platform {

// The vectors keep the file's order, which readSections and updateFile follow; the hashes hold
// positions in them. A position stays right when a vector grows, but a removal shifts the later
// elements, so it must be followed by reindexa.
struct ConteudoIni {
    struct Entrada {
        QString chave;
        QString valor;
    };
    struct Secao {
        QString nome;
        std::vector<Entrada> entradas;
        QHash<QString, size_t> indice;  // folded key -> position in entradas
    };
    std::vector<Secao> secoes;
    QHash<QString, size_t> indice;  // folded name -> position in secoes

    // Lookups and insertions both go through this folding, so "Geral" and "GERAL" meet at one key,
    // while nome and chave keep the spelling first seen.
    static QString dobra(const QString& nome) { return nome.toCaseFolded(); }

    const Secao* secao(const QString& nome) const {
        const auto it = indice.constFind(dobra(nome));
        return it == indice.cend() ? nullptr : &secoes[*it];
    }
    // The reference points into secoes and holds only until a section is added or removed. The
    // index is filled before the push, when size() is still the position the new section will
    // take.
    Secao& secaoOuNova(const QString& nome) {
        const QString d = dobra(nome);
        const auto it = indice.constFind(d);
        if (it != indice.cend()) return secoes[*it];
        indice.insert(d, secoes.size());
        secoes.push_back({nome, {}, {}});
        return secoes.back();
    }
    static const Entrada* entrada(const Secao& s, const QString& chave) {
        const auto it = s.indice.constFind(dobra(chave));
        return it == s.indice.cend() ? nullptr : &s.entradas[*it];
    }
    void reindexa() {
        indice.clear();
        for (size_t i = 0; i < secoes.size(); ++i) indice.insert(dobra(secoes[i].nome), i);
    }
    static void reindexa(Secao& s) {
        s.indice.clear();
        for (size_t i = 0; i < s.entradas.size(); ++i) s.indice.insert(dobra(s.entradas[i].chave), i);
    }
};

namespace {

// One pass over the lines; a section named twice is one section, and the
// first occurrence of a key in it wins.
std::shared_ptr<const ConteudoIni> interpreta(const QByteArray& bytes) {
    auto c = std::make_shared<ConteudoIni>();
    const QString texto = deWin1252(bytes);
    // Points into c->secoes, whose growth may move the sections; the one call that grows it also
    // gives atual its new value.
    ConteudoIni::Secao* atual = nullptr;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    // A last line without LF ends at n, and inicio then becomes n + 1, which ends the loop.
    // "[A]\nx=1" has n = 7: the lines span 0 to 3 and 4 to 7, then inicio is 8.
    while (inicio <= n) {
        qsizetype fim = texto.indexOf(QLatin1Char('\n'), inicio);
        if (fim < 0) fim = n;
        QStringView linha = QStringView(texto).mid(inicio, fim - inicio);
        inicio = fim + 1;
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        const QStringView t = linha.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype fecha = t.indexOf(QLatin1Char(']'));
            // Without a closing bracket the length -1 takes the rest of the line, so "[Geral" and
            // "[ Geral ] x" both name "Geral".
            atual = &c->secaoOuNova(t.mid(1, fecha < 0 ? -1 : fecha - 1).trimmed().toString());
            continue;
        }
        // Entries ahead of the first section header belong to no section and are dropped.
        if (!atual) continue;
        // Only the first '=' separates: "a = b=c" gives the key "a" and the value "b=c".
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString chave = linha.left(igual).trimmed().toString();
        const QString dobrada = ConteudoIni::dobra(chave);
        if (atual->indice.contains(dobrada)) continue;  // first occurrence wins
        atual->indice.insert(dobrada, atual->entradas.size());
        atual->entradas.push_back({chave, linha.mid(igual + 1).trimmed().toString()});
    }
    return c;
}

// What tells that a file changed on disk without reading it.
struct Carimbo {
    qint64 tamanho = -1;
    qint64 modificacaoNs = 0;
    qint64 alteracaoNs = 0;  // status change: moves with every write, and cannot be set back
    // Device and inode help to tell a file that was replaced by a rename from the one read before,
    // even when size and times agree. They stay 0 outside Unix.
    quint64 dispositivo = 0;
    quint64 inode = 0;
    bool operator==(const Carimbo&) const = default;
};

// Returns false for anything but a regular file, so a folder counts as a missing file; *c is then
// left untouched.
bool carimbo(const QString& caminho, Carimbo* c) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    c->tamanho = st.st_size;
    c->modificacaoNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    c->alteracaoNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    c->dispositivo = st.st_dev;
    c->inode = st.st_ino;
#else
    const QFileInfo info(caminho);
    if (!info.isFile()) return false;
    c->tamanho = info.size();
    c->modificacaoNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    c->alteracaoNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return true;
}

// A file's times are kept with the file system's coarse clock: a change made
// within this margin of a reading may leave them as they were, so until the
// file is older than that its bytes are compared again.
constexpr qint64 kMargemNs = qint64(1000) * 1000000;

struct ArquivoLido {
    Carimbo carimbo;
    bool confiavel = false;  // its times were older than the margin at the reading
    bool guardaBytes = false;  // while it is not, its bytes are kept to compare
    QByteArray bytes;
    // The same object is held by the IniFile instances opened on this file, so it must not be
    // changed in place.
    std::shared_ptr<const ConteudoIni> conteudo;
};

// The files a process reads are a handful; a bound keeps a long run that
// meets many (tests, temporary folders) from growing without end.
constexpr qsizetype kMaximoArquivos = 256;

// Guards g_cache. conteudoDe takes the stamp and reads the bytes without holding it, but parses
// under it.
QMutex g_mutexCache;
// Keyed by the path as the caller spelled it: two spellings of one file have separate entries,
// each checked against its own stamp.
QHash<QString, ArquivoLido> g_cache;

void esquece(const QString& caminho) {
    QMutexLocker lock(&g_mutexCache);
    g_cache.remove(caminho);
}

std::shared_ptr<const ConteudoIni> conteudoDe(const QString& caminho) {
    // One empty content stands for missing and unreadable files. This static reference keeps its
    // count above one, so an IniFile that writes gets a copy.
    static const std::shared_ptr<const ConteudoIni> vazio = std::make_shared<ConteudoIni>();
    // The stamp is taken before the bytes are read. A write in between then leaves the older stamp
    // in the cache, and the next opening sees a difference; a stamp taken afterwards could pair
    // old bytes with new times.
    Carimbo antes;
    if (!carimbo(caminho, &antes)) {
        esquece(caminho);
        return vazio;
    }
    {
        QMutexLocker lock(&g_mutexCache);
        const auto it = g_cache.constFind(caminho);
        if (it != g_cache.cend() && it->confiavel && it->carimbo == antes) return it->conteudo;
    }
    const qint64 agoraNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return vazio;
    const QByteArray bytes = f.readAll();
    f.close();

    QMutexLocker lock(&g_mutexCache);
    // At the bound the whole cache is emptied; contents in use live on through the IniFile objects
    // that hold them.
    if (g_cache.size() >= kMaximoArquivos && !g_cache.contains(caminho)) g_cache.clear();
    ArquivoLido& lido = g_cache[caminho];
    // Keeps the parsed content when the kept bytes equal those just read. guardaBytes is tested as
    // well, because empty bytes can mean an empty file or that none were kept.
    if (!lido.conteudo || !lido.guardaBytes || lido.bytes != bytes) lido.conteudo = interpreta(bytes);
    lido.carimbo = antes;
    // Both times must be more than one second old. A file written 0.4 s before this reading stays
    // untrusted, so the next opening reads and compares it again; one written 3 s before is
    // trusted, and from then on an equal stamp is enough.
    lido.confiavel = antes.modificacaoNs < agoraNs - kMargemNs && antes.alteracaoNs < agoraNs - kMargemNs;
    // Once its times can tell, a change moves them: no bytes to compare any more.
    lido.guardaBytes = !lido.confiavel;
    lido.bytes = lido.guardaBytes ? bytes : QByteArray();
    return lido.conteudo;
}

// A value is one line: each line break (CR LF, CR or LF) becomes one blank.
QString umaLinha(const QString& valor) {
    if (!valor.contains(QLatin1Char('\r')) && !valor.contains(QLatin1Char('\n'))) return valor;
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar ch = valor.at(i);
        if (ch == QLatin1Char('\r')) {
            r += QLatin1Char(' ');
            // Skips the LF of a CR LF pair: "a\r\nb" becomes "a b" with one blank, while "a\n\rb"
            // gets two.
            if (i + 1 < valor.size() && valor.at(i + 1) == QLatin1Char('\n')) ++i;
        } else if (ch == QLatin1Char('\n')) {
            r += QLatin1Char(' ');
        } else {
            r += ch;
        }
    }
    return r;
}

}  // namespace

IniFile::IniFile(const QString& caminho) : m_caminho(caminho), m_conteudo(conteudoDe(caminho)) {}

// Copies on the first change: a count above one means the cache or another IniFile also holds this
// content. The const_cast is allowed because the objects are created as non-const ConteudoIni.
// Pointers taken from m_conteudo before this call may still refer to the old content.
ConteudoIni& IniFile::alteravel() {
    if (m_conteudo.use_count() != 1) m_conteudo = std::make_shared<ConteudoIni>(*m_conteudo);
    return const_cast<ConteudoIni&>(*m_conteudo);
}

QString IniFile::readString(const QString& secao, const QString& chave, const QString& padrao) const {
    if (const ConteudoIni::Secao* s = m_conteudo->secao(secao))
        if (const ConteudoIni::Entrada* e = ConteudoIni::entrada(*s, chave)) return e->valor;
    return padrao;
}

// The whole trimmed value must be a decimal number that fits an int; "12px", an empty value or an
// overflow gives padrao.
int IniFile::readInteger(const QString& secao, const QString& chave, int padrao) const {
    bool ok = false;
    const int v = readString(secao, chave).trimmed().toInt(&ok);
    return ok ? v : padrao;
}

// Any integer other than 0 is true. A word such as "true" is not a number, so it gives padrao.
bool IniFile::readBool(const QString& secao, const QString& chave, bool padrao) const {
    return readInteger(secao, chave, padrao ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& secao) const { return m_conteudo->secao(secao) != nullptr; }

bool IniFile::valueExists(const QString& secao, const QString& chave) const {
    const ConteudoIni::Secao* s = m_conteudo->secao(secao);
    return s && ConteudoIni::entrada(*s, chave);
}

QStringList IniFile::readSections() const {
    QStringList r;
    r.reserve(qsizetype(m_conteudo->secoes.size()));
    for (const ConteudoIni::Secao& s : m_conteudo->secoes) r << s.nome;
    return r;
}

QStringList IniFile::readSection(const QString& secao) const {
    QStringList r;
    if (const ConteudoIni::Secao* s = m_conteudo->secao(secao))
        for (const ConteudoIni::Entrada& e : s->entradas) r << e.chave;
    return r;
}

// An existing key keeps its place and spelling and only its value changes; a new key goes to the
// end of its section, which is created when missing.
void IniFile::writeString(const QString& secao, const QString& chave, const QString& valor) {
    ConteudoIni::Secao& s = alteravel().secaoOuNova(secao);
    const QString linha = umaLinha(valor);
    const QString dobrada = ConteudoIni::dobra(chave);
    const auto it = s.indice.constFind(dobrada);
    if (it != s.indice.cend()) {
        s.entradas[*it].valor = linha;
        return;
    }
    s.indice.insert(dobrada, s.entradas.size());
    s.entradas.push_back({chave, linha});
}

void IniFile::writeInteger(const QString& secao, const QString& chave, int valor) {
    writeString(secao, chave, QString::number(valor));
}

void IniFile::writeBool(const QString& secao, const QString& chave, bool valor) {
    writeString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& secao, const QString& chave) {
    const ConteudoIni::Secao* lida = m_conteudo->secao(secao);
    // Checked on the content as it stands, because alteravel might copy it and secaoOuNova would
    // create the section with nothing to delete.
    if (!lida || !ConteudoIni::entrada(*lida, chave)) return;
    // The section is looked up again, since lida may point into the content that alteravel has
    // just left behind.
    ConteudoIni::Secao& s = alteravel().secaoOuNova(secao);
    const QString dobrada = ConteudoIni::dobra(chave);
    std::erase_if(s.entradas, [&](const ConteudoIni::Entrada& e) { return ConteudoIni::dobra(e.chave) == dobrada; });
    // With a, b and c at 0, 1 and 2, removing a puts b at 0 and c at 1, so the old positions no
    // longer hold.
    ConteudoIni::reindexa(s);
}

void IniFile::eraseSection(const QString& secao) {
    if (!m_conteudo->secao(secao)) return;
    ConteudoIni& c = alteravel();
    const QString dobrada = ConteudoIni::dobra(secao);
    std::erase_if(c.secoes, [&](const ConteudoIni::Secao& s) { return ConteudoIni::dobra(s.nome) == dobrada; });
    // Only the section index needs rebuilding: the key index of a section moves along with its
    // entries.
    c.reindexa();
}

void IniFile::updateFile() const {
    QString texto;
    for (const ConteudoIni::Secao& s : m_conteudo->secoes) {
        texto += QLatin1Char('[') + s.nome + QStringLiteral("]\r\n");
        for (const ConteudoIni::Entrada& e : s.entradas)
            texto += e.chave + QLatin1Char('=') + e.valor + QStringLiteral("\r\n");
        texto += QStringLiteral("\r\n");
    }
    QByteArray bytes;
    qsizetype pos = 0;
    // Encoding comes before the file is opened, so a character without a Windows-1252 form leaves
    // the existing file as it was.
    if (!tentaWin1252(texto, &bytes, &pos))
        throw ErroPlataforma(QStringLiteral("Não foi possível gravar o arquivo %1: há um caractere que não pode ser gravado em Windows-1252.")
                                     .arg(m_caminho));
    // QSaveFile writes to a temporary file and puts it in place on commit; when the exception
    // leaves before that, the old file remains.
    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErroPlataforma(QStringLiteral("Não foi possível gravar o arquivo %1.\rMotivo: %2")
                                     .arg(m_caminho, f.errorString()));
    esquece(m_caminho);
}

}  // namespace platform
