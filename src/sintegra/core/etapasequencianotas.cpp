// Stage: the numbers missing in the sequence of the invoices the branch
// issued, per series, from the register 50 lines gathered so far (those of
// the issued invoices, emitter "P"). Each number between two invoices of a
// series that has no line is listed in the warnings; the list starts at the
// first number of each series in the period. Series "D" is not checked.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"

namespace {

const QString kTextoEtapa = QStringLiteral("Verificando Sequencia das Notas Fiscais");
constexpr int kLarguraLista = 120;

bool propria(const TRegistro50* l) { return Apara(l->Emitente) == QLatin1String("P"); }

}  // namespace

void TDMSintegra::VerificaSequenciaNotas() {
    // By emitter, series and number: numbers never decrease within a series,
    // so every gap ends at the number of the line that closes it.
    const std::vector<TRegistro50*> linhas = Tipo50.EmMemoria().OrdenadaPor<&TRegistro50::Ordem502>();
    const size_t n = linhas.size();
    IniciaProgresso(kTextoEtapa, static_cast<int>(n));

    QString faltantes;
    size_t i = 0;
    while (i < n && !propria(linhas[i])) ++i;
    while (i < n && propria(linhas[i])) {
        qint64 ultimo = linhas[i]->Numero;
        const QString serie = linhas[i]->Serie;
        AvancaProgresso(kTextoEtapa);
        ++i;
        if (serie == QLatin1String("D")) continue;
        while (i < n && propria(linhas[i]) && linhas[i]->Serie == serie) {
            const qint64 numero = linhas[i]->Numero;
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
