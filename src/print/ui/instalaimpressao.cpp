#include "print/ui/instalaimpressao.h"

#include "print/avisosimpressao.h"
#include "print/previewimpressao.h"
#include "print/ui/pfpreview.h"
#include "widgets/messageutil.h"

namespace {

class TAvisosImpressaoJanela : public IAvisosImpressao {
public:
    void Alerta(const QString& mensagem) override { TMessageUtil::Alerta(mensagem); }
    void Informacao(const QString& mensagem, const QString& titulo) override {
        if (titulo.isEmpty()) {
            TMessageUtil::Informacao(mensagem);
        } else if (!TMessageUtil::modoConsole()) {
            TMessageUtil::manipulador()->mostraComTitulo(TipoMensagem::Informacao, titulo, mensagem, nullptr);
        }
    }
};

TAvisosImpressaoJanela avisosJanela;

struct Anteriores {
    bool instalados = false;
    TFabricaPreview fabrica;
    TImpressoraPaginas impressora;
    IAvisosImpressao* avisos = nullptr;
} anteriores;

}  // namespace

void InstalaImpressaoJanelas() {
    if (anteriores.instalados) return;
    anteriores.instalados = true;
    anteriores.fabrica = DefineFabricaPreview(
        [](TPrintFast& dono) -> std::unique_ptr<IPreviewImpressao> { return std::make_unique<TPFPreview>(dono); });
    anteriores.impressora =
        DefineImpressoraPaginas([](const TPaginasWindows& paginas) { ImprimePaginasWindows(paginas); });
    anteriores.avisos = DefineAvisosImpressao(&avisosJanela);
}

void DesinstalaImpressaoJanelas() {
    if (!anteriores.instalados) return;
    DefineFabricaPreview(std::move(anteriores.fabrica));
    DefineImpressoraPaginas(std::move(anteriores.impressora));
    DefineAvisosImpressao(anteriores.avisos);
    anteriores = Anteriores{};
}
