// Page selection and the reprint of a saved page index file.
#include "print/printfast.h"

#include "print/avisosimpressao.h"
#include "print/filepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// A range wider than this is refused: listing it would take the program's
// memory, and no report has that many pages.
constexpr qint64 maximoPaginasIntervalo = 100000;

// Needed because toInt alone accepts signs and surrounding blanks: "+5" would otherwise pass as a
// page. Empty text is refused too, which is how "5-", split into "5" and "", fails.
bool soDigitos(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

// Each early return below leaves the list empty, which IsPageSelected reads as all pages. The list
// has no effect while AllPages is true.
void TPrintFast::SetPageSelection(const QString& texto) {
    PageSelection.clear();
    QString t = texto.trimmed();
    if (t.isEmpty()) return;  // all pages
    for (const QChar c : t)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-') && c != QLatin1Char(';'))
            return;
    for (const char* par : {";;", "--", "-;", ";-"})
        if (t.contains(QLatin1String(par))) return;
    while (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char(';'))) t.remove(0, 1);
    if (t.isEmpty()) return;  // nothing but separators

    QString resultado;
    // Without a range the text is kept as typed: "1;3" becomes "1;3;", with order and duplicates
    // unchanged. With a range, the whole list is rebuilt, so "1;5-7;4" becomes "1;5;6;7;4;".
    if (!t.contains(QLatin1Char('-'))) {
        resultado = t;
    } else {
        // Empty parts are skipped because a final ";" is allowed, and AddPageItem would refuse the
        // empty item it leaves.
        const QStringList itens = t.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& item : itens)
            if (!AddPageItem(resultado, item)) return;
    }
    if (!resultado.endsWith(QLatin1Char(';'))) resultado += QLatin1Char(';');
    PageSelection = resultado;
}

// A single number splits into one part, so front and back are the same and it becomes a range of
// one page. The list is touched only after all checks, so a refused item adds nothing to it.
bool TPrintFast::AddPageItem(QString& lista, const QString& item) {
    const QStringList partes = item.split(QLatin1Char('-'));
    if (partes.size() > 2) return false;  // "3-5-7"
    for (const QString& parte : partes)
        if (!soDigitos(parte)) return false;  // "5-", "a"
    // Digits alone can still exceed an int; toInt reports that through these flags.
    bool okInicio = false, okFim = false;
    const int inicio = partes.front().toInt(&okInicio);
    const int fim = partes.back().toInt(&okFim);
    if (!okInicio || !okFim || fim < inicio) return false;
    // Subtracts in 64 bits. "1-100000" differs by 99999 and passes; "1-100001" reaches the limit
    // and is refused.
    if (static_cast<qint64>(fim) - inicio >= maximoPaginasIntervalo) return false;
    // The counter is wider than int so that it can step past the largest int and end the loop.
    for (qint64 n = inicio; n <= fim; ++n) lista += QString::number(n) + QLatin1Char(';');
    return true;
}

// Compares numbers, not text, so "007" matches page 7. An entry that toInt refuses ends the
// search, and pages listed after it are not found.
bool TPrintFast::PageInList(int pagina) const {
    const QStringList itens = PageSelection.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (i == itens.size() - 1 && itens[i].isEmpty()) break;  // after the final ";"
        bool ok = false;
        const int n = itens[i].toInt(&ok);
        if (!ok) return false;
        if (n == pagina) return true;
    }
    return false;
}

bool TPrintFast::IsPageSelected(int pagina) const {
    return AllPages || PageSelection.isEmpty() || PageInList(pagina);
}

// Only the folder has to exist, not the file. The name is stored as an absolute path, so a later
// change of the working directory does not affect it.
void TPrintFast::SetPageFileName(const QString& nome) {
    PageFileName.clear();
    if (nome.isEmpty()) return;
    const QFileInfo arquivo(nome);
    if (arquivo.absoluteDir().exists()) PageFileName = arquivo.absoluteFilePath();
}

void TPrintFast::adicionaLinhasJanela(const QString& texto) {
    QStringList linhas = texto.split(QStringLiteral("\r\n"));
    // A page ending in a line break yields one extra empty piece: "A\r\nB\r\n" splits into "A",
    // "B" and "". Only that one goes; blank lines before it stay.
    if (!linhas.isEmpty() && linhas.back().isEmpty()) linhas.removeLast();
    for (const QString& linha : std::as_const(linhas)) m_preview->AdicionaLinha(linha);
}

void TPrintFast::Reprint() {
    if (!JobAberto()) return;
    Reprinting = true;
    // Resets the reprint state and deletes the timer on every way out, including the rethrow at
    // the end.
    struct Fim {
        TPrintFast& p;
        ~Fim() {
            p.Reprinting = false;
            p.ReprintMode = false;
            delete p.m_reprintTimer;
            p.m_reprintTimer = nullptr;
        }
    } fim{*this};

    m_pageFile->SetFileName(PageFileName);
    if (!m_pageFile->OpenForRead()) {
        AvisosImpressao().Informacao(QStringLiteral(
            "Atenção !!! Não conseguiu abrir o arquivo que permite a seleção das páginas a serem impressas. "));
        encerra();  // nothing was printed: the job ends here
        return;
    }

    if (!Preview) {
        ReprintPages();
        return;
    }

    // The timer is only prepared here. ReprintPages, when Preview is set, returns at once unless
    // it finds the timer active.
    m_reprintTimer = new QTimer(this);
    m_reprintTimer->setInterval(1);
    connect(m_reprintTimer, &QTimer::timeout, this, [this] {
        // Runs inside the preview's event loop: an error waits for the window
        // to close and then reaches the caller of Reprint.
        try {
            ReprintPages();
        } catch (...) {
            m_erroReimpressao = std::current_exception();
        }
    });
    m_preview->EscondeTexto();
    m_preview->SelecionaInicio();
    TConfiguracaoPreview c;
    c.SpoolPath = m_spoolFileName;
    c.Fonte = Windows.Font;
    c.QtLinesMotor = QtLines;
    c.WindowsMode = Windows.PrintForWindows;
    c.RowSpacing = Windows.LineSpace;
    c.PageOrientation = Windows.Orientation;
    c.LinesPerPage = QtLines;
    c.PageWidthChars = PageWidth;
    m_preview->DefineConfiguracao(c);
    m_preview->DefineCarregando(true);
    try {
        m_preview->MostraModal();
    } catch (...) {
        // An error already kept by the timer came first and takes precedence over one from the
        // window.
        if (!m_erroReimpressao) m_erroReimpressao = std::current_exception();
    }
    if (m_preview) m_preview->DefineCarregando(false);
    // A job still open means that ReprintPages never reached EndDoc. Otherwise the job has ended,
    // and the preview, spool file and reserved names are released here.
    if (JobAberto()) {
        encerra();  // the window closed before the pages were loaded
    } else {
        m_preview.reset();
        QFile::remove(m_spoolFileName);
        liberaNomes();
    }
    // The member is emptied before the throw, so a later Reprint cannot raise the same error
    // again.
    if (std::exception_ptr erro = std::exchange(m_erroReimpressao, nullptr)) std::rethrow_exception(erro);
}

void TPrintFast::ReprintPages() {
    if (!JobAberto()) return;
    if (Preview) {
        if (!m_reprintTimer || !m_reprintTimer->isActive()) return;
        m_reprintTimer->stop();  // runs once
    }
    try {
        PageNumber = 1;
        const int ultima = m_pageFile->LastPage();
        if (Preview) m_preview->DefineMaximoProgresso(ultima);
        if (m_preview && modoJanela()) m_preview->LimpaLinhas();
        // Only skipped or unreadable pages are counted by the loop itself. After a printed page it
        // relies on NewPage and DoBeforeNewPage to move PageNumber on.
        while (PageNumber <= ultima) {
            if (Preview) m_preview->MostraPaginaCarregando(PageNumber);
            QString texto;
            if (IsPageSelected(PageNumber) && m_pageFile->ReadPage(PageNumber, texto)) {
                // The output gets printer bytes, while the window gets the unconverted text.
                if (!GerarRelatorioMemoria) escreve(ConvertAccents(texto));
                if (m_preview && modoJanela()) adicionaLinhasJanela(texto);
                NewPage();
                if (!InBeforeNewPage) DoBeforeNewPage();
            } else {
                ++PageNumber;
            }
        }
    } catch (...) {
        // The job is closed even after an error; a second error from EndDoc is dropped so that the
        // first one reaches the caller.
        try {
            EndDoc();
        } catch (...) {
        }
        throw;
    }
    EndDoc();
}
