// Registers 10 and 11: the branch, the period, the layout and the purpose of
// the file; the branch's address and the contact person.

#include "base/datas.h"
#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

namespace {

// Removes every occurrence of each listed character, wherever it stands: "(12)3456-7890" without
// "()-" is "1234567890". Other characters, blanks included, stay.
QString semCaracteres(QString texto, const QString& caracteres) {
    for (const QChar c : caracteres) texto.remove(c);
    return texto;
}

QDate dataDoPeriodo(const QString& texto) {
    QDate d;
    ConverteData(texto, &d);
    return d;
}

}  // namespace

void GravaRegistro10e11(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const TDadosArquivoSintegra& dados = e.Dados();
    TAndamento& andamento = e.Andamento();
    andamento.MostraGauge(false);
    andamento.Texto(0, QStringLiteral("Gravando Cabecalho"));

    const QString filial = QStringLiteral("filial %1").arg(dm.CodEmpresa());
    TLinhaSintegra r10 = e.NovaLinha(QStringLiteral("10"), filial);
    // The order of the calls is the order of the fields in the record, and the widths add up to
    // 126 with the type: 2+14+14+35+30+2+10+8+8+1+1+1. The last character is the purpose: "2" when
    // Finalidade is 1, "1" for any other value.
    r10.Numerico(QStringLiteral("CNPJ"), dm.CNPJEmpresa, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), dm.InscEstEmpresa, 14)
        .Texto(QStringLiteral("Razão Social"), dm.RazaoSocialEmpresa, 35)
        .Texto(QStringLiteral("Município"), dm.CidadeEmpresa, 30)
        .UF(QStringLiteral("UF"), dm.UFEmpresa)
        .Numerico(QStringLiteral("Fax"), semCaracteres(dados.Fax, QStringLiteral("()-")), 10)
        .Data(QStringLiteral("Data inicial"), dataDoPeriodo(dados.DataIni))
        .Data(QStringLiteral("Data final"), dataDoPeriodo(dados.DataFim))
        .Numero(QStringLiteral("Código do convênio"), e.CodigoConvenioAtual(), 1)
        .Constante(QStringLiteral("3"))
        .Constante(dados.Finalidade == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    e.Grava(r10);

    // The number is a numeric field: its digits, zero-filled; "00000" means
    // the address has none ("S/N").
    TLinhaSintegra r11 = e.NovaLinha(QStringLiteral("11"), filial);
    r11.Texto(QStringLiteral("Logradouro"), dm.EnderecoEmpresa, 34).Numerico(QStringLiteral("Número"), dados.Numero, 5);
    // Reads the number back as it was written, so it must come right after that field and before
    // anything else is appended; later the last five characters would belong to another field.
    const bool semNumero = r11.Conteudo().right(5) == QLatin1String("00000");
    // Both branches fill the same 22 positions ("SEM NUMERO" is 10 characters, plus 12 blanks), so
    // the fields after it keep their place.
    r11.Constante(semNumero ? QStringLiteral("SEM NUMERO") + Brancos(12) : Brancos(22))
        .Texto(QStringLiteral("Bairro"), dm.BairroEmpresa, 15)
        .Numerico(QStringLiteral("CEP"), semCaracteres(dm.CepEmpresa, QStringLiteral("-")), 8)
        .Texto(QStringLiteral("Contato"), dados.Contato, 28)
        .Numerico(QStringLiteral("Telefone"), semCaracteres(dados.Telefone, QStringLiteral("()-")), 12);
    e.Grava(r11);

    andamento.Texto(1, QString());
}
