// Stages: the electronic freight bills (CT-e, model 57) the branch issued in
// the period.
//
//   VerificaCTeInutilizados  one register 70 line per CT-e number the branch
//                            voided in the period
//   VerificaCTe              one register 70 line per bill, and one register
//                            71 line per outgoing invoice the bill carried
//
// Register 70 keeps the first line of a date and number, so a voided number
// stays when a bill carries the same date and number.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "sintegra/core/consultas.h"

#include <QDateTime>
#include <QSqlQuery>
#include <vector>

using namespace sintegra;

namespace {

// Amounts within a tenth of a cent are equal.
constexpr double kTolerancia = 0.001;

// A party of the bill as registers 70 and 71 carry it.
struct Parte {
    QString cnpj;
    QString ie;
    QString uf;
    QString codigo;
    QString nome;
};

// A blank state registration is "ISENTO".
QString regraIE(const QString& ie) { return Apara(ie).isEmpty() ? QStringLiteral("ISENTO") : Apara(ie); }

// The last six characters of a document number, as a number.
qint64 numeroSeisDigitos(const QString& numero, const QString& documento) {
    try {
        return NumeroDocumento(Direita(Apara(numero), 6));
    } catch (const ErroConversao&) {
        throw ErroConversao(QStringLiteral("%1: o número \"%2\" não é um número válido.").arg(documento, Apara(numero)));
    }
}

// The period as from the first moment of its first day to before the day
// after its end, so that bills of the last day count whatever their time.
// (Midnight as written, whatever the local clock does that night.)
void ligaPeriodoComHora(QSqlQuery& q, const TDMSintegra& dm) {
    const auto meiaNoite = [](const QDate& d) { return QDateTime(d, QTime(0, 0), Qt::UTC); };
    q.bindValue(QStringLiteral(":PDataIni"), meiaNoite(dm.DataInicialData()));
    q.bindValue(QStringLiteral(":PDataDepois"), meiaNoite(dm.DataFinalData().addDays(1)));
}

// An outgoing invoice carried by a bill.
struct NotaDoConhecimento {
    QString numero;
    QString serie;
    QDate emissao;
    double total = 0;
};

}  // namespace

void TDMSintegra::VerificaCTeInutilizados() {
    // Only the branch's own voided numbers: the table keeps every branch's.
    QSqlQuery q = Prepara(CnVeltraxLocal(), QStringLiteral(
        "SELECT SERIE, LIMITEINICIAL, LIMITEFINAL, DATA FROM INUTILIZACAOCTE "
        "WHERE CAST(DATA AS DATE) BETWEEN :PDataIni AND :PDataFim%1 ORDER BY DATA, ID")
        .arg(FiltroEmpresa(*this, QStringLiteral("INUTILIZACAOCTE"), QString(), CnVeltraxLocal())));
    LigaPeriodo(q, *this);
    LigaEmpresa(q, *this);
    Executa(q);
    while (q.next()) {
        const QDate data = Data(q, QStringLiteral("DATA"));
        const QString serie = Texto(q, QStringLiteral("SERIE"));
        const qint64 inicial = Valor(q, QStringLiteral("LIMITEINICIAL")).toLongLong();
        const qint64 final_ = Valor(q, QStringLiteral("LIMITEFINAL")).toLongLong();
        for (qint64 numero = inicial; numero <= final_; ++numero) {
            TRegistro70 l;
            l.Proprio = true;
            l.CNPJ = QStringLiteral("00000000000000");
            l.Inscricao = QStringLiteral("00000000000000");
            l.DataEmissao = data;
            l.UF = QStringLiteral("00");
            l.Modelo = QStringLiteral("57");
            l.Serie = serie;
            l.SubSerie = QStringLiteral("00");
            l.Numero = numero;
            l.CFOP = QStringLiteral("0000");
            l.ciffob = QStringLiteral("0");
            l.Situacao = QStringLiteral("4");
            l.CodEmiDest = QStringLiteral("00000000");
            l.DataEntrada = data;
            AdicionaRegistro70(l);
        }
    }
}

void TDMSintegra::VerificaCTe() {
    const QString texto = QStringLiteral("Verificando Conhecimento de Transporte Eletrônico");
    MostraStatus(0, texto);
    MostraStatus(1, QString());

    // The bills of the branch in the period that have their tax situation and
    // operation registered, with the sender's branch and the recipient's
    // client.
    QSqlQuery qBills = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT C.ID, C.CPFCNPJREMETENTE, C.IEREMETENTE, C.UFREMETENTE, C.CPFCNPJDESTINATARIO, C.IEDESTINATARIO, "
        "C.UFDESTINATARIO, C.CPFCNPJOUTRO, C.IEOUTRO, C.UFOUTRO, C.STATUS, C.TOMADORSERVICO, C.DATAEMISSAO, "
        "C.MODELO, C.SERIE, C.NUMEROCTE, C.CFOP, C.VALORRECEBER, C.BASECALCULO, C.VALORICMS, C.ALIQUOTA, "
        "T.ISENTOOUTRAS, T.NAOGERACREDITOICMS, O.GERALIVROS, "
        "(SELECT FIRST 1 F.CODEMPRESA FROM FILIAIS F WHERE F.CGC = C.CPFCNPJREMETENTE ORDER BY F.CODEMPRESA) "
        "AS CODREMETENTE, "
        "(SELECT FIRST 1 F.NOMEEMPRESA FROM FILIAIS F WHERE F.CGC = C.CPFCNPJREMETENTE ORDER BY F.CODEMPRESA) "
        "AS NOMEREMETENTE, "
        "CL.CODCLIENTE, CL.NOME AS NOMEDESTINATARIO "
        "FROM CTE C "
        "INNER JOIN CST T ON T.CODTRIBUT = C.CST "
        "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
        "LEFT JOIN CLIENTE CL ON CL.CODCLIENTE = C.DESTINATARIO "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.DATAEMISSAO >= :PDataIni AND C.DATAEMISSAO < :PDataDepois "
        "ORDER BY C.DATAEMISSAO, C.ID"));
    qBills.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    ligaPeriodoComHora(qBills, *this);
    Executa(qBills);
    std::vector<QSqlRecord> conhecimentos;
    while (qBills.next()) conhecimentos.push_back(sintegra::Registro(qBills));

    // The current invoices those bills carried, in one statement; cancelled
    // invoices are left out.
    QSqlQuery qNotas = Prepara(CnVeltrax(), QStringLiteral(
        "SELECT N.IDCTE, N.NUMNF, N.SERIE, S.DT_EMISSAO, S.TOTALNF "
        "FROM CTENFE N "
        "INNER JOIN CTE C ON C.ID = N.IDCTE "
        "INNER JOIN COMPLNFE P ON P.CODEMPRESA = N.CODEMPRESA AND P.NUMNF = N.NUMNF "
        "AND P.SERIEARQUIVOELETRONICO = N.SERIE "
        "INNER JOIN NFSAIDC S ON S.CODEMPRESA = N.CODEMPRESA AND S.NUMNF = N.NUMNF AND S.SERIE = P.SERIE "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.DATAEMISSAO >= :PDataIni AND C.DATAEMISSAO < :PDataDepois "
        "AND N.CANCELADO = 0 AND (S.CANCELADO IS NULL OR S.CANCELADO <> 'S') "
        "ORDER BY N.IDCTE, S.DT_EMISSAO, N.SERIE, N.NUMNF"));
    qNotas.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    ligaPeriodoComHora(qNotas, *this);
    Executa(qNotas);
    QHash<qint64, std::vector<NotaDoConhecimento>> notas;
    while (qNotas.next())
        notas[Valor(qNotas, QStringLiteral("IDCTE")).toLongLong()].push_back(
            NotaDoConhecimento{.numero = Texto(qNotas, QStringLiteral("NUMNF")),
                               .serie = Texto(qNotas, QStringLiteral("SERIE")),
                               .emissao = Data(qNotas, QStringLiteral("DT_EMISSAO")),
                               .total = Numero(qNotas, QStringLiteral("TOTALNF"))});

    IniciaProgresso(texto, static_cast<int>(conhecimentos.size()));
    for (const QSqlRecord& c : conhecimentos) {
        const auto texto_ = [&c](const char* campo) { return Texto(c, QLatin1String(campo)); };
        const auto numero = [&c](const char* campo) { return c.value(QLatin1String(campo)).toDouble(); };
        const QString serieCte = texto_("SERIE");
        const QString documento =
            QStringLiteral("CT-e %1 série %2").arg(Apara(texto_("NUMEROCTE")), Apara(serieCte));
        AvancaProgresso(texto + QLatin1Char(' '), Apara(texto_("NUMEROCTE")));
        // Operations kept out of the fiscal books.
        if (Apara(texto_("GERALIVROS")) == QLatin1String("2")) continue;

        const Parte remetente{texto_("CPFCNPJREMETENTE"), regraIE(texto_("IEREMETENTE")), texto_("UFREMETENTE"),
                              texto_("CODREMETENTE"), texto_("NOMEREMETENTE")};
        const Parte destinatario{texto_("CPFCNPJDESTINATARIO"), regraIE(texto_("IEDESTINATARIO")),
                                 texto_("UFDESTINATARIO"), texto_("CODCLIENTE"), texto_("NOMEDESTINATARIO")};
        Parte tomador;
        Parte outro;
        QString ciffob;
        const QString tomadorServico = Apara(texto_("TOMADORSERVICO"));
        if (tomadorServico == QLatin1String("0")) {          // the sender
            tomador = remetente;
            outro = destinatario;
            ciffob = QStringLiteral("1");
        } else if (tomadorServico == QLatin1String("3")) {   // the recipient
            tomador = destinatario;
            outro = remetente;
            ciffob = QStringLiteral("2");
        } else if (tomadorServico == QLatin1String("4")) {   // another party
            tomador = Parte{texto_("CPFCNPJOUTRO"), regraIE(texto_("IEOUTRO")), texto_("UFOUTRO"), {}, {}};
            outro = destinatario;
            ciffob = QStringLiteral("0");
        } else {
            // The shipper or the receiver: the bill keeps no data of them.
            tomador = Parte{{}, QStringLiteral("ISENTO"), {}, {}, {}};
            outro = destinatario;
            ciffob = QStringLiteral("0");
            Divergencias.Adiciona(QStringLiteral(
                "Registro 70, %1: o tomador do serviço (\"%2\") não é o remetente, o destinatário nem outro "
                "informado no conhecimento; os registros 70 e 71 foram gerados sem o CNPJ, a inscrição e a UF "
                "do tomador.").arg(documento, tomadorServico));
        }

        // Values: the base is the share BASECALCULO (in percent) of the
        // total; what is not in the base is exempt or other.
        const double total = numero("VALORRECEBER");
        double base = ArredondaPorMascara(total * numero("BASECALCULO") / 100, 2);
        double icms = numero("VALORICMS");
        double aliquota = c.value(QStringLiteral("ALIQUOTA")).toDouble();
        double naoTributado = total;
        const bool tributado = Apara(texto_("NAOGERACREDITOICMS")) != QLatin1String("S") && base > kTolerancia &&
                               icms > kTolerancia && aliquota != 0;
        if (!tributado) {
            base = icms = aliquota = 0;
        } else {
            naoTributado = total - base > kTolerancia ? total - base : 0;
        }
        const bool isento = c.value(QStringLiteral("ISENTOOUTRAS")).toInt() == 0;

        const QDate emissao = c.value(QStringLiteral("DATAEMISSAO")).toDate();
        const qint64 numeroCte = numeroSeisDigitos(texto_("NUMEROCTE"), documento);
        TRegistro70 l;
        l.Proprio = true;
        l.CNPJ = tomador.cnpj;
        l.Inscricao = tomador.ie;
        l.DataEmissao = emissao;
        l.UF = tomador.uf;
        l.Modelo = texto_("MODELO");
        l.Serie = serieCte.left(1);
        l.SubSerie = serieCte.mid(1, 2);
        l.Numero = numeroCte;
        l.CFOP = texto_("CFOP");
        l.ValorTotal = total;
        l.BaseICMS = base;
        l.ValorICMS = icms;
        (isento ? l.Isenta : l.Outras) = naoTributado;
        l.ciffob = ciffob;
        l.Situacao = c.value(QStringLiteral("STATUS")).toInt() == 4 ? QStringLiteral("S") : QStringLiteral("N");
        l.DataEntrada = emissao;
        l.DataEmissaoOriginal = emissao;
        l.CodEmiDest = tomador.codigo;
        l.NomeEmiDest = tomador.nome;
        l.AliqICMS = aliquota;
        AdicionaRegistro70(l);

        for (const NotaDoConhecimento& nf : notas.value(c.value(QStringLiteral("ID")).toLongLong())) {
            TRegistro71 r;
            r.CNPJ = tomador.cnpj;
            r.Inscricao = tomador.ie;
            r.DataEmissao = emissao;
            r.UF = tomador.uf;
            r.Modelo = l.Modelo;
            r.Serie = l.Serie;
            r.SubSerie = l.SubSerie;
            r.Numero = numeroCte;
            r.UFNota = outro.uf;
            r.CNPJNota = outro.cnpj;
            r.InscricaoNota = outro.ie;
            r.DataEmissaoNota = nf.emissao;
            r.ModeloNota = QStringLiteral("55");
            r.SerieNota = nf.serie;
            r.NumeroNota = numeroSeisDigitos(nf.numero, documento + QStringLiteral(", NF ") + Apara(nf.numero));
            r.ValorTotalNota = nf.total;
            AdicionaRegistro71(r);
        }
    }
    FinalizaProgresso();
}
