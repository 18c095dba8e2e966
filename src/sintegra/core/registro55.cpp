// Register 55: one line per GNRE payment of the table Tipo55, in order of
// payment date. A payment or due date that is missing is written as zeros
// (the empty date of the record) and listed.

#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

namespace {

QString semPontuacao(QString texto) {
    for (const QChar c : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('.')}) texto.remove(c);
    return texto;
}

QString semZerosAEsquerda(const QString& texto) {
    QString t = Apara(texto);
    while (t.startsWith(QLatin1Char('0'))) t.remove(0, 1);
    return t;
}

}  // namespace

void GravaRegistro55(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 55"), dm.Tipo55.Quantidade());
    for (const TRegistro55& r : dm.Tipo55) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("55"), [&] {
            const QString pagamento =
                r.DT_PAGAMENTO.isValid()
                    ? QStringLiteral(" paga em ") + r.DT_PAGAMENTO.toString(QStringLiteral("dd/MM/yyyy"))
                    : QString();
            return QStringLiteral("GNRE %1").arg(Apara(r.NUMEROGNRE)) + pagamento;
        });
        l.Numerico(QStringLiteral("CNPJ/CPF"), semPontuacao(r.CNPJ), 14)
            .Texto(QStringLiteral("Inscrição Estadual na UF favorecida"), r.Inscricao, 14)
            .Data(QStringLiteral("Data do pagamento"), r.DT_PAGAMENTO)
            .UF(QStringLiteral("UF do contribuinte"), r.UF_SUBS)
            .UF(QStringLiteral("UF favorecida"), r.UF_FAVOR)
            // The bank's three digits ("1" and "0001" are bank 001).
            .Numerico(QStringLiteral("Banco"), semZerosAEsquerda(r.CODBANCO), 3)
            // The agency's four digits, without the check digit after them.
            .Numerico(QStringLiteral("Agência"), Apara(r.CODAGENCIA).left(4), 4)
            .Texto(QStringLiteral("Número da GNRE"), r.NUMEROGNRE, 20)
            .Centavos(QStringLiteral("Valor da GNRE"), r.VLRGNRE, 13)
            .Data(QStringLiteral("Data de vencimento"), r.DT_VENCIMENTO)
            .Numerico(QStringLiteral("Mês e ano de referência"), semPontuacao(r.MESANOREF), 6)
            .Texto(QStringLiteral("Número do convênio ou protocolo"), r.CONVENIO, 30);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
