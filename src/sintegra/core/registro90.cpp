// Register 90: the totals. Each type of the file with lines gets a pair
// (type, count) in a fixed order; a 90 line holds at most nine whole pairs:
// the types 50 to 74 go on the first line(s), 75, 88 and the total "99" on
// the last one, and position 126 of every 90 line holds the number of 90
// lines. The counts are those of the records written; the "99" total is
// checked against the lines actually in the file.

#include "base/erro.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

#include <vector>

namespace {

constexpr int kParesPorLinha = 9;  // positions 31 to 125: nine pairs of 10

const QStringList kPrimeiros = {QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("53"),
                                QStringLiteral("54"), QStringLiteral("55"), QStringLiteral("60"),
                                QStringLiteral("61"), QStringLiteral("70"), QStringLiteral("71"),
                                QStringLiteral("74")};
const QStringList kUltimos = {QStringLiteral("75"), QStringLiteral("88")};

struct Par {
    QString tipo;
    qint64 quantidade;
};

}  // namespace

void GravaRegistro90(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    e.Andamento().Texto(0, QStringLiteral("Gravando Registro 90"));

    // The pairs of the first line(s), nine at most per line.
    std::vector<std::vector<Par>> linhas;
    qint64 total = 2;   // registers 10 and 11
    for (const QString& tipo : kPrimeiros) {
        const qint64 q = e.Quantidade(tipo);
        if (q <= 0) continue;
        total += q;
        if (linhas.empty() || linhas.back().size() == kParesPorLinha) linhas.emplace_back();
        linhas.back().push_back({tipo, q});
    }
    std::vector<Par> ultima;
    for (const QString& tipo : kUltimos) {
        const qint64 q = e.Quantidade(tipo);
        if (q <= 0) continue;
        total += q;
        ultima.push_back({tipo, q});
    }
    const int linhas90 = static_cast<int>(linhas.size()) + 1;
    total += linhas90;
    ultima.push_back({QStringLiteral("99"), total});
    linhas.push_back(ultima);

    for (std::size_t i = 0; i < linhas.size(); ++i) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("90"));
        l.Numerico(QStringLiteral("CNPJ"), dm.CNPJEmpresa, 14)
            .Texto(QStringLiteral("Inscrição Estadual"), dm.InscEstEmpresa, 14);
        for (const Par& p : linhas[i])
            l.Constante(p.tipo).Numero(QStringLiteral("Total do tipo %1").arg(p.tipo), p.quantidade, 8);
        l.Brancos(TLinhaSintegra::TamanhoPadrao - l.Posicao());
        l.Numero(QStringLiteral("Quantidade de registros 90"), linhas90, 1);
        e.Grava(l, i + 1 == linhas.size());
    }

    if (e.LinhasGravadas() != total)
        throw Erro(QStringLiteral("O total do registro 90 (%1 linhas) difere das linhas gravadas no arquivo (%2).")
                       .arg(total)
                       .arg(e.LinhasGravadas()));
    e.Andamento().Texto(1, QString());
}
