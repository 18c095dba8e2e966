/*
 * Writes a report's printed lines to a text file as page entries and reads them back page by page.
 * A writing run is NewFile, WriteLine in page order, then Finish; a reading run is OpenForRead,
 * then ReadPage or LastPage, and m_modo makes reads and writes of the wrong kind do nothing.
 * proxima hands out parsed entries one at a time, and m_devolvida holds one that ReadPage took too
 * early and gave back. m_currentPage tells the writer when to end a page and the reader when to
 * rewind.
 */
#include "print/filepage.h"

#include "print/pastaimpressao.h"
#include "platform/win1252.h"

TFilePage::TFilePage() : m_fileName(ArquivoPaginasPadrao()) {}

TFilePage::~TFilePage() { fecha(); }

// Leaves m_disabled and the position as they are, so Finish can set the flag before this call and
// keep it.
void TFilePage::fecha() {
    if (m_file.isOpen()) m_file.close();
    m_modo = Modo::Fechado;
    m_devolvida.reset();
}

bool TFilePage::NewFile() {
    fecha();
    m_disabled = false;
    m_currentPage = 0;
    m_currentLine = 0;
    m_file.setFileName(m_fileName);
    if (QFile::exists(m_fileName)) QFile::remove(m_fileName);
    if (m_fileName.isEmpty() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_disabled = true;
        return false;
    }
    m_modo = Modo::Escrita;
    return true;
}

bool TFilePage::OpenForRead() {
    fecha();
    m_disabled = false;
    m_currentPage = 0;
    m_currentLine = 0;
    m_file.setFileName(m_fileName);
    if (m_fileName.isEmpty() || !m_file.open(QIODevice::ReadOnly)) {
        m_disabled = true;
        return false;
    }
    m_modo = Modo::Leitura;
    return true;
}

void TFilePage::grava(const QString& linha) {
    // Checked again here because one WriteLine may call this three times, and a failed write
    // closes the file in between.
    if (m_disabled || m_modo != Modo::Escrita) return;
    const QByteArray bytes = platform::paraWin1252(linha) + "\r\n";
    if (m_file.write(bytes) != bytes.size()) {
        // The disk refused the entry: stop writing rather than leave gaps.
        fecha();
        m_disabled = true;
    }
}

void TFilePage::WriteLine(int page, int line, const QString& text) {
    if (m_disabled || m_modo != Modo::Escrita) return;
    if (page <= 1 && line <= 1) {
        m_currentPage = 0;
        m_currentLine = 0;
    }
    if (page != m_currentPage && m_currentPage > 0)
        grava(QStringLiteral("[Pag%1 FIM]").arg(m_currentPage));
    if (line == 1) grava(QStringLiteral("[Pag%1 INICIO]").arg(page));
    grava(QStringLiteral("[Pag%1,Lin%2]=").arg(page).arg(line) + text);
    m_currentPage = page;
    m_currentLine = line;
}

void TFilePage::WriteEnd() {
    if (m_disabled || m_modo != Modo::Escrita) return;
    grava(QStringLiteral("[Pag%1 FIM]").arg(m_currentPage));
    ++m_currentLine;
}

void TFilePage::Finish() {
    if (m_disabled || m_modo != Modo::Escrita) return;
    WriteEnd();
    // QFile buffers its writes, so a full disk may show only at this flush.
    if (m_file.isOpen() && !m_file.flush()) m_disabled = true;
    fecha();
}

void TFilePage::Remove() {
    fecha();
    if (!m_fileName.isEmpty()) QFile::remove(m_fileName);
}

// ---- Reading -------------------------------------------------------------

namespace {

// Reads a decimal number (optionally negative) at pos; moves pos past it.
bool leNumero(const QString& s, qsizetype& pos, int& numero) {
    // Only ASCII digits are taken, as isDigit also accepts those of other scripts. On failure,
    // such as 99999999999 overflowing an int, pos stays where it was.
    qsizetype fim = pos;
    if (fim < s.size() && s.at(fim) == QLatin1Char('-')) ++fim;
    const qsizetype inicioDigitos = fim;
    while (fim < s.size() && s.at(fim).isDigit() && s.at(fim).unicode() < 128) ++fim;
    if (fim == inicioDigitos) return false;
    bool ok = false;
    numero = s.mid(pos, fim - pos).toInt(&ok);
    if (!ok) return false;
    pos = fim;
    return true;
}

}  // namespace

// In "[Pag2,Lin3]=AB" the page number ends at position 5, the line number is read at 9 and the
// text starts at 12. A line that fits none of the forms comes back as Outra with page 0.
TFilePage::Entrada TFilePage::analisa(const QString& linha) {
    Entrada e;
    static const QString pag = QStringLiteral("[Pag");
    if (!linha.startsWith(pag)) return e;
    qsizetype pos = pag.size();
    int pagina = 0;
    if (!leNumero(linha, pos, pagina)) return e;
    const QString resto = linha.mid(pos);
    if (resto.startsWith(QLatin1String(" INICIO]"))) {
        e.tipo = Entrada::Tipo::Inicio;
    } else if (resto.startsWith(QLatin1String(" FIM]"))) {
        e.tipo = Entrada::Tipo::Fim;
    } else if (resto.startsWith(QLatin1String(",Lin"))) {
        qsizetype p = pos + 4;
        int numero = 0;
        if (!leNumero(linha, p, numero) || linha.mid(p, 2) != QLatin1String("]=")) return e;
        e.tipo = Entrada::Tipo::Texto;
        e.linha = numero;
        e.texto = linha.mid(p + 2);
    } else {
        return e;
    }
    e.pagina = pagina;
    return e;
}

bool TFilePage::PageOfLine(const QString& line, int& number) {
    const Entrada e = analisa(line);
    if (e.tipo == Entrada::Tipo::Outra) return false;
    number = e.pagina;
    return true;
}

bool TFilePage::LineNumberOfLine(const QString& line, int& number) {
    const Entrada e = analisa(line);
    if (e.tipo != Entrada::Tipo::Texto) return false;
    number = e.linha;
    return true;
}

std::optional<TFilePage::Entrada> TFilePage::proxima() {
    if (m_devolvida) {
        std::optional<Entrada> e = std::move(m_devolvida);
        // A moved-from optional still counts as holding a value; without the reset the next call
        // would return a hollow entry instead of reading on.
        m_devolvida.reset();
        return e;
    }
    while (!m_file.atEnd()) {
        QByteArray bytes = m_file.readLine();
        if (bytes.endsWith('\n')) bytes.chop(1);
        if (bytes.endsWith('\r')) bytes.chop(1);
        Entrada e = analisa(platform::deWin1252(bytes));
        if (e.tipo == Entrada::Tipo::Outra) continue;  // no readable page or line
        return e;
    }
    return std::nullopt;
}

void TFilePage::rebobina() {
    m_file.seek(0);
    m_devolvida.reset();
    m_currentPage = 0;
    m_currentLine = 0;
}

bool TFilePage::ReadPage(int page, QString& text) {
    text.clear();
    if (m_disabled || m_modo != Modo::Leitura) return false;
    // Reading only moves forward, so asking for the same or an earlier page starts again from the
    // top.
    if (page <= m_currentPage) rebobina();

    // The page begins at its start entry, or at a line of it written before
    // that entry (line 0 of a page without a header).
    for (;;) {
        std::optional<Entrada> e = proxima();
        if (!e) return false;
        // A higher page number means the wanted page is not ahead; the entry is given back so that
        // a later ReadPage for its page still gets it.
        if (e->pagina > page) {
            m_devolvida = std::move(e);
            return false;
        }
        if (e->pagina < page) {
            m_currentPage = e->pagina;
            m_currentLine = e->linha;
            continue;
        }
        if (e->tipo == Entrada::Tipo::Fim) {
            m_currentPage = page;
            return false;
        }
        // A text entry is already page content, so it is given back for the second loop to
        // collect; a start entry carries no text and is dropped.
        if (e->tipo == Entrada::Tipo::Texto) m_devolvida = std::move(e);
        m_currentPage = page;
        m_currentLine = 0;
        break;
    }
    for (;;) {
        std::optional<Entrada> e = proxima();
        // A file that stops without an end entry still yields the lines read so far.
        if (!e) break;
        if (e->pagina > page) {
            m_devolvida = std::move(e);
            break;
        }
        if (e->pagina < page) continue;
        if (e->tipo == Entrada::Tipo::Fim) break;
        if (e->tipo != Entrada::Tipo::Texto) continue;
        text += e->texto + QStringLiteral("\r\n");
        m_currentLine = e->linha;
    }
    return true;
}

// Takes the page of the last readable entry, so a file ending in "[Pag3 FIM]" gives 3. The reading
// position is lost.
int TFilePage::LastPage() {
    if (m_disabled || m_modo != Modo::Leitura) return 0;
    rebobina();
    int ultima = 1;
    while (std::optional<Entrada> e = proxima()) ultima = e->pagina;
    rebobina();
    return ultima;
}
