#pragma once
// TRPFQReport: the lines of a text report laid out as printed pages in a
// monospace font, LinesPerPage lines a page, on A4 paper with margins of
// 10 mm. It draws the pages of the preview's page face, the pages printed
// through the system's printer (from the preview or without it) and the
// exports: PDF, Word (RTF), BMP and JPEG pictures of the pages.
//
//   TRPFQReport r;
//   r.Linhas = linhas;  r.LinesPerPage = 60;  r.PageWidthChars = 120;
//   r.FontSize = 0;     // the largest size that fits, up to 20 points
//   r.ExportaPDF(QStringLiteral("relatorio.pdf"));
//
// Each page holds the next LinesPerPage lines, blanks at the end of the page
// left out; a report without lines has one empty page. The font is FontName
// ("Courier New" when empty; without it, the system's monospace font) in
// FontStyle; FontSize 0 takes FitFontSize for the printable area.

#include "base/funcoes.h"  // EstilosFonte

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

class TRPFQReport {
public:
    QStringList Linhas;
    int LinesPerPage = 60;
    int PageWidthChars = 80;
    int FontSize = 0;
    QString FontName;
    EstilosFonte FontStyle;
    bool Paisagem = false;
    // A page layout chosen by the user (page settings); none: Layout().
    std::optional<QPageLayout> LayoutProprio;

    // LayoutProprio, else A4 in the orientation with margins of 10 mm.
    QPageLayout Layout() const;
    int PageCount() const;
    // The lines of a page (0-based).
    QStringList Pagina(int indice) const;
    // The size in points the pages are drawn with: FontSize, or when it is 0
    // FitFontSize for the printable area of Layout().
    int TamanhoEfetivo() const;
    QFont Fonte(int tamanho) const;

    // Draws the pages on a paged device (a printer, a PDF writer) set to
    // Layout() or to a layout of its own: each page on a page of the device.
    // False when the device cannot be painted on (no printer).
    bool Desenha(QPagedPaintDevice& dispositivo) const;
    // Draws one page in the area (device pixels of the painter's device).
    void DesenhaPagina(QPainter& painter, const QRectF& area, int indice, int tamanho) const;
    // A picture of a whole page (paper white, margins included) at dpi.
    QImage Imagem(int indice, int dpi = 96) const;

    // The exports; false with the reason in *erro.
    bool ExportaPDF(const QString& arquivo, QString* erro = nullptr) const;
    bool ExportaRTF(const QString& arquivo, QString* erro = nullptr) const;
    // One picture a page, in the format "BMP" or "JPEG": the file itself for a
    // one-page report, else the name with "_1", "_2" ... before the
    // extension. Returns the files written (empty on failure).
    QStringList ExportaImagens(const QString& arquivo, const char* formato, QString* erro = nullptr) const;

    // The font size that fits: the requested size when above 0; otherwise,
    // from 20 points down, the largest size (at least 1) at which
    // caracteresPorLinha underscores fit the width and linhasPorPagina lines
    // of "Xg" fit the height, both in pixels at 96 dots per inch.
    static int FitFontSize(const QString& texto, int altura, int linhasPorPagina, int caracteresPorLinha,
                           int solicitado, int largura, const QString& nomeFonte = QString());
    // The printable area of a layout in pixels at 96 dots per inch.
    static QSize AreaEmPixels(const QPageLayout& layout);
    // The report's monospace font at a size.
    static QFont FonteMonoespacada(const QString& nome, int tamanho, EstilosFonte estilo = {});
};
