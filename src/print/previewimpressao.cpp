#include "print/previewimpressao.h"

#include "print/printfast.h"

#include <QTimer>

namespace {

TFabricaPreview fabricaPreview;
TImpressoraPaginas impressoraPaginas;

}  // namespace

TFabricaPreview DefineFabricaPreview(TFabricaPreview fabrica) {
    return std::exchange(fabricaPreview, std::move(fabrica));
}

const TFabricaPreview& FabricaPreview() { return fabricaPreview; }

TImpressoraPaginas DefineImpressoraPaginas(TImpressoraPaginas impressora) {
    return std::exchange(impressoraPaginas, std::move(impressora));
}

const TImpressoraPaginas& ImpressoraPaginas() { return impressoraPaginas; }

void TPreviewSemJanela::MostraPaginaCarregando(int pagina) {
    Status << QStringLiteral("Carregando página %1 de %2 ...").arg(pagina).arg(Maximo);
}

void TPreviewSemJanela::MostraModal() {
    // Nothing to show: a saved report that waits to load is loaded now.
    if (Carregando && m_dono.ReprintTimer()) {
        m_dono.ReprintTimer()->start();
        m_dono.ReprintPages();
    }
}
