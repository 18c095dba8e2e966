// Stage: the numbers missing in the sequence of the invoices the branch
// issued, per series, from the register 50 lines gathered so far (those of
// the issued invoices, emitter "P"). Each number between two invoices of a
// series that has no line is listed in the warnings; the list starts at the
// first number of each series in the period. Series "D" is not checked.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const QString kTextoEtapa = QStringLiteral("Verificando Sequencia das Notas Fiscais");
constexpr int kLarguraLista = 120;

// What the check reads of a line.
struct TNumeroNota {
    TCodigo emitente, serie;
    qint64 numero = 0;
    static auto Ordem502(const TNumeroNota& n) { return std::make_tuple(n.emitente, n.serie, n.numero); }
};

bool propria(const TNumeroNota& n) { return Apara(n.emitente) == QLatin1String("P"); }

}  // namespace

void TDMSintegra::VerificaSequenciaNotas() {
    // By emitter, series and number: numbers never decrease within a series,
    // so every gap ends at the number of the line that closes it. The lines
    // may be in the table's file: only these three fields are kept.
    std::vector<TNumeroNota> linhas;
    linhas.reserve(static_cast<size_t>(Tipo50.Quantidade()));
    for (const TRegistro50& l : Tipo50) linhas.push_back({l.Emitente, l.Serie, l.Numero});
    std::stable_sort(linhas.begin(), linhas.end(), [](const TNumeroNota& a, const TNumeroNota& b) {
        return TNumeroNota::Ordem502(a) < TNumeroNota::Ordem502(b);
    });
    const size_t n = linhas.size();
    IniciaProgresso(kTextoEtapa, static_cast<int>(n));

    QString faltantes;
    size_t i = 0;
    while (i < n && !propria(linhas[i])) ++i;
    while (i < n && propria(linhas[i])) {
        qint64 ultimo = linhas[i].numero;
        const QString serie = linhas[i].serie;
        AvancaProgresso(kTextoEtapa);
        ++i;
        if (serie == QLatin1String("D")) continue;
        while (i < n && propria(linhas[i]) && linhas[i].serie == serie) {
            const qint64 numero = linhas[i].numero;
            if (numero != ultimo) {
                for (qint64 esperado = ultimo + 1; esperado < numero; ++esperado)
                    faltantes += FormataValor(6, 0, static_cast<double>(esperado)) + QLatin1Char(' ') + serie +
                                 QStringLiteral(", ");
                ultimo = numero;
            }
            AvancaProgresso(kTextoEtapa);
            ++i;
        }
    }

    if (!faltantes.isEmpty()) {
        faltantes.chop(2);
        const QString separador(kLarguraLista, QLatin1Char('-'));
        AdicionaMensagem(separador);
        AdicionaMensagem(QString());
        AdicionaMensagem(QStringLiteral("As seguintes NFs não foram localizadas no arquivo "));
        AdicionaMensagem(QString());
        for (qsizetype inicio = 0; inicio < faltantes.size(); inicio += kLarguraLista) {
            QString pedaco = faltantes.mid(inicio, kLarguraLista);
            qsizetype k = 0;
            while (k < pedaco.size() && pedaco.at(k) == QLatin1Char(' ')) ++k;
            AdicionaMensagem(pedaco.mid(k));
        }
        AdicionaMensagem(separador);
    }
    FinalizaProgresso();
    // The lines gathered so far are final and leave memory; the received
    // invoices' lines, gathered later, fold among themselves.
    Tipo50.EntregaTodas();
}
