#include "print/ui/rpfqreport.h"

#include "print/ui/escritorrtf.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

constexpr double margemMm = 10;
constexpr int tamanhoMaximo = 20;
constexpr int pontosPorMetro96 = 3780;  // 96 dots per inch

// A device of 96 dots per inch to measure fonts on.
const QImage& medidor() {
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(pontosPorMetro96);
        i.setDotsPerMeterY(pontosPorMetro96);
        return i;
    }();
    return imagem;
}

QString semBrancosNoFim(QString texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1).isSpace()) --n;
    texto.truncate(n);
    return texto;
}

}  // namespace

QFont TRPFQReport::FonteMonoespacada(const QString& nome, int tamanho, EstilosFonte estilo) {
    QFont f(nome.trimmed().isEmpty() ? QStringLiteral("Courier New") : nome);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(qMax(1, tamanho));
    f.setBold(estilo & EstiloFonte::fsBold);
    f.setItalic(estilo & EstiloFonte::fsItalic);
    f.setUnderline(estilo & EstiloFonte::fsUnderline);
    f.setStrikeOut(estilo & EstiloFonte::fsStrikeOut);
    return f;
}

QPageLayout TRPFQReport::Layout() const {
    if (LayoutProprio) return *LayoutProprio;
    return QPageLayout(QPageSize(QPageSize::A4), Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(margemMm, margemMm, margemMm, margemMm), QPageLayout::Millimeter);
}

int TRPFQReport::PageCount() const {
    const int porPagina = qMax(1, LinesPerPage);
    return qMax(1, static_cast<int>((Linhas.size() + porPagina - 1) / porPagina));
}

QStringList TRPFQReport::Pagina(int indice) const {
    const int porPagina = qMax(1, LinesPerPage);
    QStringList pagina = Linhas.mid(static_cast<qsizetype>(indice) * porPagina, porPagina);
    while (!pagina.isEmpty() && pagina.back().trimmed().isEmpty()) pagina.removeLast();
    if (!pagina.isEmpty()) pagina.back() = semBrancosNoFim(pagina.back());
    return pagina;
}

QSize TRPFQReport::AreaEmPixels(const QPageLayout& layout) {
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    return QSize(static_cast<int>(std::lround(mm.width() * 3.7795)),
                 static_cast<int>(std::lround(mm.height() * 3.779527)));
}

int TRPFQReport::TamanhoEfetivo() const {
    if (FontSize > 0) return FontSize;
    const QSize area = AreaEmPixels(Layout());
    return FitFontSize(Linhas.join(QLatin1Char('\n')), area.height(), LinesPerPage, PageWidthChars, 0,
                       area.width(), FontName);
}

QFont TRPFQReport::Fonte(int tamanho) const { return FonteMonoespacada(FontName, tamanho, FontStyle); }

int TRPFQReport::FitFontSize(const QString&, int altura, int linhasPorPagina, int caracteresPorLinha,
                             int solicitado, int largura, const QString& nomeFonte) {
    if (solicitado > 0) return solicitado;
    int tamanho = tamanhoMaximo;
    const auto metricas = [&](int t) { return QFontMetricsF(FonteMonoespacada(nomeFonte, t), &medidor()); };
    while (tamanho >= 2 && caracteresPorLinha * metricas(tamanho).horizontalAdvance(QLatin1Char('_')) > largura)
        --tamanho;
    while (tamanho >= 2 && linhasPorPagina * metricas(tamanho).height() > altura) --tamanho;
    return qMax(1, tamanho);
}

void TRPFQReport::DesenhaPagina(QPainter& painter, const QRectF& area, int indice, int tamanho) const {
    painter.save();
    const QFont fonte = Fonte(tamanho);
    painter.setFont(fonte);
    painter.setPen(Qt::black);
    const QFontMetricsF m(fonte, painter.device());
    const double altura = m.height();
    double y = area.top() + m.ascent();
    for (const QString& linha : Pagina(indice)) {
        painter.drawText(QPointF(area.left(), y), semBrancosNoFim(linha));
        y += altura;
    }
    painter.restore();
}

bool TRPFQReport::Desenha(QPagedPaintDevice& dispositivo) const {
    QPainter painter;
    if (!painter.begin(&dispositivo)) return false;
    const int tamanho = TamanhoEfetivo();
    const QRectF area(QPointF(0, 0), dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiY()).size());
    for (int i = 0; i < PageCount(); ++i) {
        if (i > 0 && !dispositivo.newPage()) return false;
        DesenhaPagina(painter, area, i, tamanho);
    }
    return painter.end();
}

QImage TRPFQReport::Imagem(int indice, int dpi) const {
    const QPageLayout layout = Layout();
    const QRect pagina = layout.fullRectPixels(dpi);
    const QRect area = layout.paintRectPixels(dpi);
    QImage imagem(pagina.size(), QImage::Format_RGB32);
    const int pontosPorMetro = static_cast<int>(std::lround(dpi / 0.0254));
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    DesenhaPagina(painter, QRectF(area), indice, TamanhoEfetivo());
    painter.end();
    return imagem;
}

bool TRPFQReport::ExportaPDF(const QString& arquivo, QString* erro) const {
    QPdfWriter pdf(arquivo);
    pdf.setPageLayout(Layout());
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Pelvantori"));
    if (!Desenha(pdf) || !QFileInfo::exists(arquivo)) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo);
        return false;
    }
    return true;
}

bool TRPFQReport::ExportaRTF(const QString& arquivo, QString* erro) const {
    TDocumentoRTF d;
    for (int i = 0; i < PageCount(); ++i) d.Paginas << Pagina(i);
    d.Fonte = FontName.trimmed().isEmpty() ? QStringLiteral("Courier New") : FontName;
    d.TamanhoFonte = TamanhoEfetivo();
    d.Estilo = FontStyle;
    d.Paisagem = Paisagem;
    d.MargensMm = QMarginsF(margemMm, margemMm, margemMm, margemMm);
    return TEscritorRTF::Grava(d, arquivo, erro);
}

QStringList TRPFQReport::ExportaImagens(const QString& arquivo, const char* formato, QString* erro) const {
    QStringList gravados;
    const QFileInfo info(arquivo);
    for (int i = 0; i < PageCount(); ++i) {
        QString nome = arquivo;
        if (PageCount() > 1) {
            nome = info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1").arg(i + 1) +
                                       (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
        }
        if (!Imagem(i).save(nome, formato)) {
            if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(nome);
            return {};
        }
        gravados << nome;
    }
    return gravados;
}
