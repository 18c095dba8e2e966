#include "print/printfast.h"

#include "base/erro.h"
#include "print/avisosimpressao.h"
#include "print/filepage.h"
#include "print/pastaimpressao.h"
#include "print/portasimpressao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTimer>

ValorGlobal<bool> PreviewPrintForWindows;

namespace {

const QString msgNaoPronta = QStringLiteral("Impressora sendo utilizada ou não pronta.");
const QString msgPastaInvalida = QStringLiteral(
    "Atenção!!! O sistema está tentando criar os arquivos utilizados pela impressora em um Diretório Inválido !\r"
    "Verifique se a pasta \"/Tavrenis/Tmp/\" existe em sua unidade local.");
const QString msgSemArquivoPaginas = QStringLiteral(
    "Atenção !!! Não conseguiu criar o arquivo que permite a seleção das páginas a serem impressas. ");

// Spool and page index names held by the open jobs of this process.
QMutex mutexNomes;
QSet<QString> nomesEmUso;

bool nomeLivre(const QString& nome) {
    return !nomesEmUso.contains(nome) && !QFileInfo::exists(nome);
}

}  // namespace

TPrintFast::TPrintFast(QObject* owner)
    : QObject(owner), PageFileName(ArquivoPaginasPadrao()), m_printerCodes(CodigosDoModelo(PrinterName)) {}

TPrintFast::~TPrintFast() {
    // A job still open here was left by an error: nothing of it is delivered
    // and its temporary files go.
    if (m_estado == Estado::Aberto) {
        try {
            encerra();
        } catch (...) {
        }
    }
    if (m_preview) {
        m_preview.reset();
        if (!m_spoolFileName.isEmpty() && modoJanela()) QFile::remove(m_spoolFileName);
    }
    liberaNomes();
}

QDateTime TPrintFast::agora() const { return Relogio ? Relogio() : QDateTime::currentDateTime(); }

QString TPrintFast::Replicate(QChar caractere, int quantidade) {
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

// ---- Opening the job ------------------------------------------------------

bool TPrintFast::escolheSpool(bool paginaTemporaria) {
    const QDateTime momento = agora();
    m_data = momento.toString(QStringLiteral("dd/MM/yyyy"));
    m_hora = momento.toString(QStringLiteral("hh:mm:ss"));
    const QString segundos = QLatin1Char('.') + momento.toString(QStringLiteral("ss"));

    QString pasta;
    QString base;
    if (PageFileName.isEmpty() || ReprintMode) {
        if (ReprintMode && !PageFileName.isEmpty()) pasta = QFileInfo(PageFileName).absolutePath() + QLatin1Char('/');
        if (pasta.isEmpty()) pasta = PastaSpool();
        base = pasta + momento.toString(QStringLiteral("ddMMhhmm"));
    } else {
        const QFileInfo arquivo(PageFileName);
        pasta = arquivo.absolutePath() + QLatin1Char('/');
        base = pasta + arquivo.completeBaseName();
    }

    const QString paginas = QFileInfo(PageFileName).absoluteFilePath();
    {
        QMutexLocker lock(&mutexNomes);
        for (int n = 0;; ++n) {
            const QString b = n == 0 ? base : base + QStringLiteral("-%1").arg(n);
            const QString spool = b + segundos;
            const QString pagina = paginaTemporaria ? b + QStringLiteral(".txt") : QString();
            if (!nomeLivre(spool) || spool == paginas) continue;
            if (!pagina.isEmpty() && !nomeLivre(pagina)) continue;
            m_spoolFileName = spool;
            m_paginaTemporaria = pagina;
            m_nomesReservados = {spool};
            if (!pagina.isEmpty()) m_nomesReservados << pagina;
            for (const QString& nome : std::as_const(m_nomesReservados)) nomesEmUso.insert(nome);
            break;
        }
    }
    return QDir().mkpath(pasta);
}

void TPrintFast::liberaNomes() {
    QMutexLocker lock(&mutexNomes);
    for (const QString& nome : std::as_const(m_nomesReservados)) nomesEmUso.remove(nome);
    m_nomesReservados.clear();
}

bool TPrintFast::BeginDoc() {
    // A job left open by this engine ends here, delivering nothing.
    if (m_estado == Estado::Aberto) encerra();
    if (m_preview) {
        m_preview.reset();
        if (!m_spoolFileName.isEmpty()) QFile::remove(m_spoolFileName);
    }
    liberaNomes();
    m_estado = Estado::Falhou;  // until the job is open
    m_destino.reset();
    m_saidaNoSpool = false;
    m_pageFile.reset();
    m_pageFileCriado = false;
    m_pageFileCompleto = false;
    m_erroReimpressao = nullptr;

    m_portName = PrinterPort;
    if (QtLines <= 0) QtLines = 60;
    const bool janela = modoJanela();

    if (janela && !Preview && !ImpressoraPaginas()) {
        // Printing through the system's printer needs the page printer of the windows.
        AvisosImpressao().Alerta(msgNaoPronta);
        return false;
    }
    if (janela) {
        const TFabricaPreview& fabrica = FabricaPreview();
        m_preview = fabrica ? fabrica(*this) : nullptr;
        if (!m_preview) m_preview = std::make_unique<TPreviewSemJanela>(*this);
        m_preview->DefineFastReport(UtilizarFastReport);
        m_preview->DefinePortaImpressora(m_portName);
    }

    DeletePageFile = PageFileName.isEmpty() && !ReprintMode;
    const bool pastaCriada = escolheSpool(DeletePageFile);

    if (!GerarRelatorioMemoria) {
        m_saidaNoSpool = janela || PrinterTermic;
        if (!janela) {
            // Direct and thermal printing go to a port of the port map only.
            std::optional<TDestinoPorta> destino = DestinoDaPorta(m_portName);
            if (!destino) {
                // No printer behind the port: said as such, with how to name one.
                AvisosImpressao().Alerta(ComoConfigurarPorta(m_portName));
                encerra();
                m_estado = Estado::Falhou;
                return false;
            }
            m_destino = std::make_unique<TDestinoPorta>(*destino);
            if (m_destino->tipo == TDestinoPorta::Tipo::Fila) m_saidaNoSpool = true;
        }
        if (!pastaCriada && m_saidaNoSpool) AvisosImpressao().Informacao(msgPastaInvalida);
        m_outputFile = std::make_unique<QFile>(m_saidaNoSpool ? m_spoolFileName : m_destino->caminho);
        if (!m_outputFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            AvisosImpressao().Alerta(msgNaoPronta);
            m_outputFile.reset();
            encerra();
            m_estado = Estado::Falhou;
            return false;
        }
    }

    m_lineBuffer.clear();
    Conteudo.clear();
    m_currentColumn = 0;
    m_pcol = 0;
    PageNumber = HeaderData.FirstPage;
    LineNumber = 0;
    m_headerPending = true;
    LoadPrinterCodes();
    m_pageFile = std::make_unique<TFilePage>();
    if (!GerarRelatorioMemoria && !ReprintMode) {
        m_pageFile->SetFileName(PageFileName.isEmpty() ? m_paginaTemporaria : PageFileName);
        m_pageFileCriado = m_pageFile->NewFile();
        if (!m_pageFileCriado) AvisosImpressao().Informacao(msgSemArquivoPaginas);
    }
    m_estado = Estado::Aberto;
    return true;
}

// ---- Output ----------------------------------------------------------------

void TPrintFast::escreve(const QByteArray& bytes) {
    if (!m_outputFile || bytes.isEmpty()) return;
    if (m_outputFile->write(bytes) != bytes.size() || !m_outputFile->flush())
        throw Erro(msgNaoPronta + QLatin1Char('\r') + m_outputFile->errorString());
}

void TPrintFast::SendControl(const QByteArray& codigos) {
    if (!JobAberto() || Windows.PrintForWindows || GerarRelatorioMemoria) return;
    escreve(codigos);
}

void TPrintFast::PrintText(const QByteArray& prefix, const QString& text, int column, bool endOfLine) {
    if (!JobAberto()) return;
    if (!InBeforeNewPage) DoBeforeNewPage();
    const QByteArray convertido = ConvertAccents(text);
    if (PageHeader && LineNumber == 0) PrintPageHeader();

    const int brancos = column > m_currentColumn ? column - m_currentColumn : 0;
    QByteArray segmento = QByteArray(brancos, ' ') + convertido;
    if (!prefix.isEmpty() && !Windows.PrintForWindows) segmento.prepend(prefix);
    m_lineBuffer += QString(brancos, QLatin1Char(' ')) + text;
    const bool selecionada = IsPageSelected(PageNumber);

    if (!endOfLine) {
        if (selecionada && !GerarRelatorioMemoria) escreve(segmento);
        // The column where the next text starts: where this one ended, also
        // when it was appended past its own column.
        m_currentColumn = qMax(column, m_currentColumn) + static_cast<int>(text.size());
        m_pcol = static_cast<quint8>(segmento.size());
        return;
    }

    if (selecionada) {
        if (!GerarRelatorioMemoria) {
            escreve(segmento + "\r\n");
            m_pageFile->WriteLine(PageNumber, LineNumber, m_lineBuffer);
        }
        if (m_lineBuffer.trimmed().isEmpty()) m_lineBuffer = QStringLiteral(" ");
        if (m_preview && modoJanela()) m_preview->AdicionaLinha(m_lineBuffer);
        if (ForcarGuardarConteudo || UtilizarFastReport) Conteudo << m_lineBuffer;
    }
    ++LineNumber;
    m_lineBuffer.clear();
    m_currentColumn = 0;
    m_pcol = 0;
    if (PageHeader) PrintPageHeader();
}

// ---- Pages -------------------------------------------------------------------

void TPrintFast::PrintPageHeader() {
    if (LineNumber >= 1 && LineNumber <= QtLines) return;
    // A header taller than the page is printed whole instead of breaking
    // the page again and again.
    if (m_imprimindoCabecalho) return;
    if (LineNumber > QtLines) {
        NewPage();
        if (!InBeforeNewPage) DoBeforeNewPage();
    } else if (LineNumber == 0 && !m_headerPending) {
        NewPage();
    }
    LinesHeader = 0;
    ++LineNumber;

    m_imprimindoCabecalho = true;
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{m_imprimindoCabecalho};

    const THeaderData& h = HeaderData;
    const auto centro = [this](const QString& titulo) {
        return PageWidth / 2 - static_cast<int>(titulo.size()) / 2;
    };

    if (h.PrintDateTime) PrintText({}, m_data + QLatin1Char(' ') + m_hora, 0, false);
    if (h.PrintPageNumber) {
        PrintText({}, h.Title1, centro(h.Title1), false);
        PrintText({}, QStringLiteral("Página:"), PageWidth - 12, false);
        PrintText({}, QStringLiteral("%1").arg(PageNumber, 4, 10, QLatin1Char('0')), PageWidth - 4, true);
    } else {
        PrintText({}, h.Title1, centro(h.Title1), true);
    }
    ++LinesHeader;

    const auto linha = [&](const QString& esquerda, const QString& titulo, const QString& direita) {
        PrintText({}, esquerda, 0, false);
        PrintText({}, titulo, centro(titulo), false);
        PrintText({}, direita, PageWidth - static_cast<int>(direita.size()), true);
        ++LinesHeader;
    };
    linha(h.Left2, h.Title2, h.Right2);
    if (!h.Left3.isEmpty() || !h.Title3.isEmpty() || !h.Right3.isEmpty()) linha(h.Left3, h.Title3, h.Right3);
    if (!h.Left4.isEmpty() || !h.Title4.isEmpty() || !h.Right4.isEmpty()) linha(h.Left4, h.Title4, h.Right4);

    if (!h.ColHeader1.isEmpty() || !h.ColHeader2.isEmpty() || !h.ColHeader3.isEmpty()) {
        PrintText({}, QString(), 0, true);
        for (const QString* c : {&h.ColHeader1, &h.ColHeader2, &h.ColHeader3}) {
            if (c->isEmpty()) continue;
            imprimeColHeader(*c);
            ++LinesHeader;
        }
    }

    PrintText({}, Replicate(QLatin1Char('-'), PageWidth), 0, true);
    ++LinesHeader;
    m_headerPending = false;
}

void TPrintFast::imprimeColHeader(const QString& colHeader) {
    // Items "title,column" separated by ";"; the last one ends the line.
    QString resto = colHeader;
    for (;;) {
        const qsizetype pontoVirgula = resto.indexOf(QLatin1Char(';'));
        const bool ultimo = pontoVirgula < 0;
        const QString item = ultimo ? resto : resto.left(pontoVirgula);
        const qsizetype virgula = item.indexOf(QLatin1Char(','));
        bool ok = false;
        const int coluna = virgula < 0 ? 0 : item.mid(virgula + 1).toInt(&ok);
        if (!ok)
            throw Erro(QStringLiteral("A coluna do título \"%1\" no cabeçalho de colunas \"%2\" não é um número inteiro.")
                           .arg(virgula < 0 ? item : item.left(virgula), colHeader));
        PrintText({}, item.left(virgula), coluna, ultimo);
        if (ultimo) return;
        resto = resto.mid(pontoVirgula + 1);
    }
}

void TPrintFast::NewPage() {
    if (!JobAberto()) return;
    if (IsPageSelected(PageNumber)) {
        if ((!ReprintMode || Reprinting) && !GerarRelatorioMemoria)
            escreve(PrinterCode(TCodigoImpressora::FimDePagina));
        if (!ReprintMode) {
            while (LineNumber <= QtLines) {
                if (m_preview && modoJanela())
                    m_preview->AdicionaLinha(QStringLiteral(" "));
                else if (ForcarGuardarConteudo || UtilizarFastReport)
                    Conteudo << QStringLiteral(" ");
                ++LineNumber;
            }
        }
    }
    ++PageNumber;
    LineNumber = 0;
    m_headerPending = true;
}

void TPrintFast::DoBeforeNewPage() {
    const int lembrada = PageNumber;
    if (LineNumber == 0 && OnBeforeNewPage) {
        InBeforeNewPage = true;
        struct Fim {
            bool& flag;
            ~Fim() { flag = false; }
        } fim{InBeforeNewPage};
        if (!PageHeader) LineNumber = 1;
        OnBeforeNewPage(*this, PageNumber);
    }
    if (Reprinting && ReprintMode) PageNumber = lembrada;
}

// ---- Closing the job ---------------------------------------------------------

void TPrintFast::fechaSaida() {
    if (!m_outputFile) return;
    const bool ok = m_outputFile->flush();
    m_outputFile->close();
    m_outputFile.reset();
    if (!ok) throw Erro(msgNaoPronta);
}

void TPrintFast::entregaNaPorta(bool termica) {
    if (GerarRelatorioMemoria || !m_destino) return;
    QString erro;
    if (!EnviaArquivoParaPorta(*m_destino, m_spoolFileName, &erro)) {
        AvisosImpressao().Alerta(msgNaoPronta + QLatin1Char('\r') + erro);
        return;
    }
    if (termica) AvisosImpressao().Informacao(QStringLiteral("Printed Termic"), QStringLiteral("Information"));
}

void TPrintFast::encerra() {
    // Ends the job without delivering it: output closed, the preview gone,
    // temporary files deleted. A page index file this job began is
    // removed too: it would hold a part of the report only.
    if (m_outputFile) {
        m_outputFile->close();
        m_outputFile.reset();
    }
    if (m_pageFile && m_pageFileCriado && (DeletePageFile || !m_pageFileCompleto)) m_pageFile->Remove();
    m_pageFile.reset();
    m_pageFileCriado = false;
    m_preview.reset();
    // The spool name was free when the job took it: a file of that name is the job's.
    if (!m_spoolFileName.isEmpty()) QFile::remove(m_spoolFileName);
    liberaNomes();
    m_estado = Estado::Fechado;
}

void TPrintFast::EndDoc() {
    if (!JobAberto()) return;
    try {
        entrega();
    } catch (...) {
        encerra();
        throw;
    }
    m_estado = Estado::Fechado;
    if (!m_preview) liberaNomes();
}

void TPrintFast::entrega() {
    if (!GerarRelatorioMemoria) fechaSaida();
    if (!ReprintMode && !GerarRelatorioMemoria && m_pageFile) {
        m_pageFile->Finish();
        m_pageFileCompleto = m_pageFileCriado && !m_pageFile->Disabled();
    }

    if (modoJanela()) {
        if (ReprintMode && Preview) {
            // Reprint shows the preview and closes it.
            m_preview->Concluido();
            m_preview->HabilitaBotoes();
        } else {
            m_preview->SelecionaInicio();
            TConfiguracaoPreview c;
            c.SpoolPath = m_spoolFileName;
            c.Fonte = Windows.Font;
            c.QtLinesMotor = QtLines;
            c.WindowsMode = PreviewPrintForWindows.get();
            c.RowSpacing = Windows.LineSpace;
            c.PageOrientation = Windows.Orientation;
            c.LinesPerPage = QtLines;
            c.PageWidthChars = PageWidth;
            if (Preview) {
                if (UtilizarFastReport) {
                    c.UsaFastReport = true;
                    c.Landscape = Paisagem;
                    c.FontSize = TamFonteWin;
                    c.FontName = NomeFonte;
                    c.FontStyle = EstiloFonte;
                    const QString dados = Conteudo.join(QStringLiteral("\r\n"));
                    c.EmptyReport = dados.trimmed().isEmpty();
                    c.Dados = c.EmptyReport ? QString() : dados;
                    c.TotalLinhas = static_cast<int>(Conteudo.size());
                    c.LinhasPorPagina = QtLines;
                    c.MargemSuperior = MargemSuperior;
                }
                m_preview->DefineConfiguracao(c);
                m_preview->MostraModal();
            } else {
                m_preview->DefineConfiguracao(c);
                TPaginasWindows paginas;
                paginas.Paisagem = Paisagem;
                paginas.Linhas = m_preview->Linhas();
                paginas.LinhasPorPagina = QtLines;
                paginas.LarguraPagina = PageWidth;
                paginas.TamanhoFonte = TamFonteWin;
                paginas.NomeFonte = NomeFonte;
                paginas.EstiloFonte = EstiloFonte;
                if (const TImpressoraPaginas& impressora = ImpressoraPaginas()) {
                    try {
                        impressora(paginas);
                    } catch (const std::exception& e) {
                        // The page file the user asked for is on disk all the same.
                        if (PageFileName.isEmpty() || !m_pageFileCompleto) throw;
                        throw Erro(mensagemDe(e) + QStringLiteral("\rO relatório foi gravado no arquivo \"%1\".")
                                                       .arg(QDir::toNativeSeparators(PageFileName)));
                    }
                }
            }
            m_preview.reset();
            QFile::remove(m_spoolFileName);
        }
    } else if (PrinterTermic) {
        entregaNaPorta(true);
        QFile::remove(m_spoolFileName);
    } else if (m_saidaNoSpool) {
        // A port mapped to a printer queue gets the whole job at its end.
        entregaNaPorta(false);
        QFile::remove(m_spoolFileName);
    }

    if (DeletePageFile && m_pageFileCriado && m_pageFile) m_pageFile->Remove();
    m_pageFile.reset();
    m_pageFileCriado = false;
}
