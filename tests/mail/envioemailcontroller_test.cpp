/*
 * Checks the mailing of note XMLs by period, from the pure rules up to whole runs. The first tests
 * call static helpers with literal values. The fixture then sets up a test database, a mail
 * settings file and loopback notes and mail servers, and a run reads its settings, asks for notes
 * page by page, zips them and mails the zip. Tests judge a run by the requests and messages the
 * servers recorded, the log and the FILIAIS row. That row carries the state between runs: the date
 * of the last send and the mark of a run in progress.
 */
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "mail/configmail.h"
#include "mail/consultanotasrecepcao.h"
#include "mail/envioemailcontroller.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "support/bancoteste.h"
#include "support/logsgravados.h"
#include "support/conexaoprograma.h"
#include "support/servidorsmtp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSqlQuery>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <zip.h>

#include <map>
#include <thread>

// Googletest finds PrintTo through the namespace of the argument's type, so these overloads stay
// outside the unnamed namespace. They turn a failed comparison into readable text and dates.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }
static void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }

namespace {

// ---- The period ----------------------------------------------------------------------------------------

TEST(GeraDatas, PeriodoPorModoIntervaloEUltimoEnvio) {
    // In mode 0 intervalo is the day of the month from which a send is due; in mode 1 it is a
    // number of days. A mode 1 period starts on the day of the last send itself, because the run
    // of that day stopped at the day before. A run on 8 May covers 1 to 7 May and the next one
    // starts at 8 May, so periods meet without a gap or an overlap.
    const struct {
        int modo, intervalo;
        QDate ultimo, hoje, inicio, fim;
    } casos[] = {
        // Monthly, from the 10th: the whole previous month.
        {0, 10, QDate(2024, 4, 15), QDate(2024, 5, 9), QDate(), QDate()},
        {0, 10, QDate(2024, 4, 15), QDate(2024, 5, 10), QDate(2024, 4, 1), QDate(2024, 4, 30)},
        {0, 10, QDate(2024, 5, 2), QDate(2024, 5, 20), QDate(), QDate()},         // already sent this month
        {0, 1, QDate(2023, 12, 5), QDate(2024, 1, 3), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        // Same month number of another year: still due.
        {0, 1, QDate(2023, 1, 20), QDate(2024, 1, 5), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {0, 1, QDate(), QDate(2024, 12, 5), QDate(2024, 11, 1), QDate(2024, 11, 30)},  // never sent
        {0, 1, QDate(2024, 3, 1), QDate(2024, 3, 1), QDate(), QDate()},
        // Every N days: due from L + N on, up to yesterday.
        {1, 7, QDate(2024, 5, 1), QDate(2024, 5, 7), QDate(), QDate()},
        {1, 7, QDate(2024, 5, 1), QDate(2024, 5, 8), QDate(2024, 5, 1), QDate(2024, 5, 7)},
        {1, 7, QDate(2024, 5, 1), QDate(2024, 5, 20), QDate(2024, 5, 1), QDate(2024, 5, 19)},
        {1, 1, QDate(2024, 5, 19), QDate(2024, 5, 20), QDate(2024, 5, 19), QDate(2024, 5, 19)},
        // Any other mode: never.
        {2, 7, QDate(2024, 1, 1), QDate(2024, 5, 20), QDate(), QDate()},
    };
    for (const auto& c : casos) {
        // The outputs start with a valid date, so the rows that expect null dates also prove that
        // GeraDatas clears them when nothing is due.
        QDate inicio(1, 1, 1), fim(1, 1, 1);
        TEnvioEmailController::GeraDatas(c.modo, c.intervalo, c.ultimo, c.hoje, inicio, fim);
        EXPECT_EQ(inicio, c.inicio) << c.modo << " " << c.hoje.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(fim, c.fim) << c.modo << " " << c.hoje.toString(Qt::ISODate).toStdString();
    }
}

// Codes are compared whole, never as substrings: 1 is not found in 10;11;12, nor 001 in 0010.
// Semicolon, comma and blank all separate codes, the code asked for is trimmed first, and an empty
// code takes part in nothing.
TEST(EnvioXML, CodigosDeEmpresaInteiros) {
    EXPECT_FALSE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("10;11;12"), QStringLiteral("1")));
    EXPECT_TRUE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("10;1;12"), QStringLiteral("1")));
    EXPECT_TRUE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("001, 002"), QStringLiteral("002")));
    EXPECT_TRUE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("001 002"), QStringLiteral(" 001 ")));
    EXPECT_FALSE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("0010"), QStringLiteral("001")));
    EXPECT_FALSE(TEnvioEmailController::EmpresaParticipa(QStringLiteral("001"), QString()));
}

// In a file name each character other than an ASCII letter, a digit, underscore or hyphen becomes
// one underscore, so the six characters of ../../ give six underscores and no path separator
// survives. The address list splits on semicolons and blanks and drops the empty pieces.
TEST(EnvioXML, NomesDeArquivoEDestinatarios) {
    EXPECT_EQ(TEnvioEmailController::ParteNomeArquivo(QStringLiteral("NF_E-1")), QStringLiteral("NF_E-1"));
    EXPECT_EQ(TEnvioEmailController::ParteNomeArquivo(QStringLiteral("../../etc/x")), QStringLiteral("______etc_x"));
    EXPECT_EQ(TEnvioEmailController::ParteNomeArquivo(QStringLiteral("1 2.ç")), QStringLiteral("1_2__"));
    EXPECT_EQ(TEnvioEmailController::ListaEmails(QStringLiteral(" a@x.com;b@x.com  c@x.com;; ")),
              (QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@x.com"), QStringLiteral("c@x.com")}));
}

// ---- The whole run against the loopback notes and mail servers -----------------------------------------

std::map<QString, QByteArray> conteudoZip(const QByteArray& bytes) {
    // Entries are keyed by name, so a comparison does not depend on their order in the zip, and a
    // repeated name would keep only the last content. Bytes that do not open as a zip give an
    // empty map.
    std::map<QString, QByteArray> r;
    zip_error_t erro;
    // The zero leaves the buffer with the caller: libzip reads straight from bytes, which must
    // stay alive until zip_close.
    zip_source_t* fonte = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &erro);
    zip_t* z = zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!z) {
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open it belongs to the archive and zip_close releases it; freeing it again would be a
        // double free.
        zip_source_free(fonte);
        return r;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The buffer takes the uncompressed size from the entry's stat, so one read can bring the
        // whole content.
        QByteArray dados(qsizetype(st.size), '\0');
        zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        r[QString::fromUtf8(st.name)] = dados;
    }
    zip_close(z);
    return r;
}

// A page of the notes service as it answers.
QByteArray paginaJSON(const QList<TNotaXML>& notas, int totalPages, int totalElements) {
    // The type, number, series and XMLs come from the note, and cancelada follows from a non-empty
    // cancellation XML. The other note fields are fixed and do not follow the request, the
    // environment included. The totals come from the caller because they describe the whole result
    // and not this page.
    QJsonArray conteudo;
    int id = 1;
    for (const TNotaXML& n : notas) {
        conteudo.append(QJsonObject{{QStringLiteral("id"), id++},
                                    {QStringLiteral("cnpj"), QStringLiteral("12345678000195")},
                                    {QStringLiteral("tipoAmbiente"), QStringLiteral("PRODUCAO")},
                                    {QStringLiteral("tipoNFe"), n.tipoNFe},
                                    {QStringLiteral("codEmpresa"), QStringLiteral("001")},
                                    {QStringLiteral("numNF"), n.numNF},
                                    {QStringLiteral("serie"), n.serie},
                                    {QStringLiteral("dataEmissao"), QStringLiteral("2024-05-10")},
                                    {QStringLiteral("dataSincronizacao"), QStringLiteral("2024-05-10T10:00:00")},
                                    {QStringLiteral("numeroNFSe"), QString()},
                                    {QStringLiteral("chave"), QStringLiteral("3524")},
                                    {QStringLiteral("xml"), n.xml},
                                    {QStringLiteral("xmlCancelamento"), n.xmlCancelamento},
                                    {QStringLiteral("cancelada"), !n.xmlCancelamento.isEmpty()},
                                    {QStringLiteral("gerouCobranca"), false}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("content"), conteudo},
                                     {QStringLiteral("totalPages"), totalPages},
                                     {QStringLiteral("totalElements"), totalElements}})
        .toJson(QJsonDocument::Compact);
}

// The series is always 1, which is the last _1 in the zip entry names expected below. Leaving
// cancelamento out makes a note that was not cancelled.
TNotaXML nota(const QString& tipo, const QString& numero, const QString& xml, const QString& cancelamento = QString()) {
    return {tipo, numero, QStringLiteral("1"), xml, cancelamento};
}

// Holds a company whose send is due on the fixed day, with everything a run needs in place. Each
// test then changes one thing and looks at how the run ends.
class EnvioXMLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The query object already exists when SetUp runs, and one test points this variable at
        // another server later still. Both work because the address is read when notes are asked
        // for, not when the object is built.
        qputenv("PELVANTORI_URLRECEPCAONF", http.url().toUtf8());
        // The last send on 1 May, the interval of 7 days below and the fixed day of 20 May make
        // the period 1 to 19 May. The mark N means that no run is in progress.
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, CGC, RAZAOSOCIAL, ENVXML_DATA_ULT_DISPARO, ENVXML_EMPROCESSAMENTO) "
            "VALUES ('001', '12345678000195', 'Padaria São João Ltda', '2024-05-01', 'N')"));
        banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, DISPARAENVIOXML) VALUES ('JOSE', 1)"));
        // Two note types are on (NF_E and NFC_E) and the third is off. With two recipients a
        // complete run therefore sends 2 x 2 = 4 messages.
        banco.executa(QStringLiteral(
            "INSERT INTO PARANF (ENVXML_ATIVO, ENVXML_CODEMPRESAS, ENVXML_TIPOENVIO, ENVXML_INTERVALODIAS, "
            "ENVXML_TPNFE, ENVXML_TPNFCE, ENVXML_TPNFSE, ENVXML_EMAILDESTINATARIOS) "
            "VALUES (1, '001;002', 1, 7, 1, 1, 0, 'contador@exemplo.com.br; socio@exemplo.com.br')"));
        // Environment 2 is what turns into HOMOLOGACAO in the request the first run test compares.
        banco.executa(QStringLiteral("INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('001', 2)"));
        // The port of the test mail server is known only at run time, so it reaches the program
        // through the database, while the host comes from the settings file below.
        banco.executa(QStringLiteral("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (%1)").arg(smtp.porta()));
        // The settings are read from the program folder. User and password go in through Codifica,
        // since the program decodes them; the first run test checks that the server receives them
        // in clear.
        QFile f(QDir(banco.pasta()).filePath(QStringLiteral("ConfigMail.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=Padaria\r\nDe=padaria@exemplo.com.br\r\n"
                "Servidor_smtp=127.0.0.1\r\nAutenticado=S\r\nCriptografia=S\r\nUsuario=" +
                TConfigMail::Codifica(QStringLiteral("padaria")).toLatin1() + "\r\nSenha=" +
                TConfigMail::Codifica(QStringLiteral("segredo")).toLatin1() + "\r\nSSL=N\r\nAUTENTICASERVIDORHH=N\r\n");
        f.close();

        // Two pages, of two notes and one, force a second request. The third note has path
        // characters in its number and also a cancellation XML, so it yields two zip entries.
        notas[QStringLiteral("NF_E")] = {
            {nota(QStringLiteral("NF_E"), QStringLiteral("1"), QStringLiteral("<nfe n=\"1\"/>")),
             nota(QStringLiteral("NF_E"), QStringLiteral("2"), QStringLiteral("<nfe n=\"2\"/>"))},
            {nota(QStringLiteral("NF_E"), QStringLiteral("../../etc/x"), QStringLiteral("<nfe n=\"3\"/>"),
                  QStringLiteral("<cancelamento/>"))}};
        notas[QStringLiteral("NFC_E")] = {{nota(QStringLiteral("NFC_E"), QStringLiteral("7"), QStringLiteral("<nfce/>"))}};
    }
    void TearDown() override {
        qunsetenv("PELVANTORI_URLRECEPCAONF");
        // The factory is static and would outlive the test. SemFonteDeNotasNadaEEnviado needs it
        // empty, whatever ran before.
        TEnvioEmailController::setFabricaConsultaNotas({});
        // Waits for pending log writes while the fixture's members, the program folder among them,
        // still exist.
        TLogArquivo::aguardaGravacao();
    }

    // Answers for the notes service out of notas, with 404 for another path. An unknown type or a
    // page past the end is no error: value() gives an empty list, so the answer is 200 without
    // notes.
    ServidorHttpNotasTeste::Resposta responde(const QString& caminho, const QString& parametros) {
        if (caminho != QLatin1String("/v1/nota")) return {404, "{\"mensagem\":\"rota\"}"};
        const QUrlQuery q(parametros);
        const QString tipo = q.queryItemValue(QStringLiteral("tipoNFe"));
        // Lets a test stop a run in the middle of its download. The first semaphore reports that
        // the request has arrived and the second holds the answer back until the test allows it.
        if (tipo == QLatin1String("NF_E") && bloqueia) {
            entrou.release();
            libera.acquire();
        }
        const QList<QList<TNotaXML>> paginas = notas.value(tipo);
        int total = 0;
        for (const auto& p : paginas) total += int(p.size());
        const int pagina = q.queryItemValue(QStringLiteral("page")).toInt();
        return {200, paginaJSON(paginas.value(pagina), int(paginas.size()), total)};
    }

    // A column name cannot be a bound value, so it goes into the SQL text. Reading through the
    // test's own connection shows what a run has really left in the database.
    QVariant coluna(const QString& nome) {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT %1 FROM FILIAIS WHERE CODEMPRESA = '001'").arg(nome));
        q.next();
        return q.value(0);
    }

    // Fixes today at 20 May 2024, so the due period does not move with the calendar. The
    // controller gets a pointer to the fixture's query object, which has to outlive it.
    std::unique_ptr<TEnvioEmailController> controlador(const QSqlDatabase& conexao) {
        auto c = std::make_unique<TEnvioEmailController>(conexao, QStringLiteral("001"), QStringLiteral("JOSE"));
        c->setConsultaNotas(&consulta);
        c->setHoje([] { return QDate(2024, 5, 20); });
        return c;
    }

    QString log() { return logsGravados(banco.pasta()); }

    BancoTeste banco;
    ConexaoPrograma programa{banco};
    ServidorSMTPTeste smtp{ServidorSMTPTeste::Modo::Simples};
    // For each note type, its pages in order, and in each page its notes.
    QMap<QString, QList<QList<TNotaXML>>> notas;
    // Atomic because the test thread changes it while requests are being answered.
    std::atomic<bool> bloqueia{false};
    QSemaphore entrou, libera;
    // Declared after the data that responde reads, so it is destroyed before them and no late
    // request can reach members that are gone.
    ServidorHttpNotasTeste http{[this](const QString& c, const QString& q) { return responde(c, q); }};
    // The program's own query of the notes service, pointed at the loopback server.
    TConsultaNotasRecepcaoNF consulta;
};

TEST_F(EnvioXMLTest, PeriodoDevidoChegaZipadoAUmEmailPorDestinatario) {
    // The rest of the test reads what this run produced, so a failure stops here and shows the
    // log.
    ASSERT_TRUE(controlador(banco.db())->Executa()) << log().toStdString();

    // Three requests: two pages of NF_E and one of NFC_E. The type that is off is never asked for.
    const QStringList requisicoes = http.requisicoes();
    ASSERT_EQ(requisicoes.size(), 3);
    // The whole query is compared once. The last day is 19 May, the day before the run, and pages
    // count from 0.
    EXPECT_EQ(requisicoes[0], QStringLiteral(
        "/v1/nota?cnpj=12345678000195&tipoAmbiente=HOMOLOGACAO&tipoNFe=NF_E&dataEmissaoInicial=2024-05-01"
        "&dataEmissaoFinal=2024-05-19&numNfInicial=00000001&numNfFinal=99999999&serieInicial=01&serieFinal=99"
        "&page=0&size=10&sort=numNF"));
    EXPECT_TRUE(requisicoes[1].contains(QStringLiteral("tipoNFe=NF_E&")) && requisicoes[1].contains(QStringLiteral("page=1&")));
    EXPECT_TRUE(requisicoes[2].contains(QStringLiteral("tipoNFe=NFC_E&")) && requisicoes[2].contains(QStringLiteral("page=0&")));

    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 4u);
    const QStringList para = {QStringLiteral("contador@exemplo.com.br"), QStringLiteral("socio@exemplo.com.br")};
    // Messages come type by type and, within a type, recipient by recipient: 0 and 1 carry NF_E, 2
    // and 3 NFC_E. So i % 2 picks the recipient, and each message is addressed to one of them
    // alone.
    for (size_t i = 0; i < recebidas.size(); ++i) {
        EXPECT_EQ(recebidas[i].para, QStringList{para[int(i % 2)]});
        EXPECT_EQ(recebidas[i].usuario, QStringLiteral("padaria"));
        EXPECT_EQ(recebidas[i].senha, QStringLiteral("segredo"));
        const auto partes = mimeteste::Partes(recebidas[i].dados);
        ASSERT_EQ(partes.size(), 2u);
        // The body is ISO-8859-1, where í is the single byte ED. The letter o after the escape is
        // no hexadecimal digit, so the escape ends where it should.
        EXPECT_TRUE(mimeteste::DecodificaQP(partes[0].corpo)
                        .contains("no per\xedodo de 01/05/2024 a 19/05/2024."));
    }
    EXPECT_EQ(mimeteste::Mensagem(recebidas[0].dados).cabecalho("Subject"),
              QByteArray("=?ISO-8859-1?Q?Notas_Fiscais_Eletr=F4nicas?="));
    EXPECT_EQ(mimeteste::Mensagem(recebidas[2].dados).cabecalho("Subject"),
              QByteArray("=?ISO-8859-1?Q?Notas_Fiscais_de_Consumidor_Eletr=F4nicas?="));

    const auto nfe = mimeteste::Partes(recebidas[0].dados)[1];
    // The zip name joins type, CNPJ and both ends of the period as ddMMyyyy.
    EXPECT_EQ(nfe.cabecalho("Content-Type"),
              QByteArray("application/octet-stream; name=\"XMLS_NF_E_12345678000195_01052024_19052024.zip\""));
    const auto arquivos = conteudoZip(QByteArray::fromBase64(nfe.corpo));
    // An entry is named by type, AUT, number and series, with CANC in front of the type for a
    // cancellation. The cancelled note keeps its own XML as well, so three notes give four
    // entries. Each XML gains a line end.
    const std::map<QString, QByteArray> esperados = {
        {QStringLiteral("NF_E_AUT_1_1.xml"), "<nfe n=\"1\"/>\r\n"},
        {QStringLiteral("NF_E_AUT_2_1.xml"), "<nfe n=\"2\"/>\r\n"},
        {QStringLiteral("NF_E_AUT_______etc_x_1.xml"), "<nfe n=\"3\"/>\r\n"},
        {QStringLiteral("CANC_NF_E_______etc_x_1.xml"), "<cancelamento/>\r\n"}};
    EXPECT_EQ(arquivos, esperados);
    const auto nfce = conteudoZip(QByteArray::fromBase64(mimeteste::Partes(recebidas[2].dados)[1].corpo));
    EXPECT_EQ(nfce, (std::map<QString, QByteArray>{{QStringLiteral("NFC_E_AUT_7_1.xml"), "<nfce/>\r\n"}}));
    // The note number with ../../ must leave nothing outside the zip under that name in the
    // program folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(banco.pasta()).filePath(QStringLiteral("etc"))));

    // The date stored is the day of the run, not the last day of the period. The next period then
    // starts at 20 May, the first day this one left out.
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate(2024, 5, 20));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_USUARIO_DISPARO")).toString(), QStringLiteral("JOSE"));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
    const QString linhas = log();
    for (const char* linha : {"Período Calculado:01/05/2024 - 19/05/2024", "Dados validados, pronto para iniciar.",
                              "Entrei em NFE.", "Entrei em NFCe.", "Baixando XMLs.", "Compactando arquivos.",
                              "E-mail enviado com sucesso."})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(linha))) << linha;
    // The password goes to the server in clear but must not reach the log.
    EXPECT_FALSE(linhas.contains(QStringLiteral("segredo")));
}

TEST_F(EnvioXMLTest, TipoSemNotasNaoGravaAData) {
    // The service still answers 200 for NF_E, only with no pages. One type without notes is enough
    // to make the run fail as a whole: the other type is mailed, but the date stays, so the same
    // period remains due for both.
    notas[QStringLiteral("NF_E")].clear();
    EXPECT_FALSE(controlador(banco.db())->Executa());
    EXPECT_EQ(smtp.mensagens().size(), 2u);  // NFC-e still goes out
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
}

TEST_F(EnvioXMLTest, FalhaDoEmailNaoGravaAData) {
    // The notes are downloaded as usual and the failure comes only at the mail server. The mark
    // must still be given back, or later runs would be refused.
    smtp.respostaRcpt(550);
    EXPECT_FALSE(controlador(banco.db())->Executa());
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
    const QString linhas = log();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Falha ao enviar e-mail NF_E")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Erro ao enviar e-mail. Motivo:")));
}

TEST_F(EnvioXMLTest, FalhaDoServicoDeNotasNaoGravaAData) {
    notas.clear();
    ServidorHttpNotasTeste quebrado([](const QString&, const QString&) {
        return ServidorHttpNotasTeste::Resposta{500, "{\"mensagem\":\"Servico indisponivel\",\"status\":\"500\"}"};
    });
    // Takes the place of the address set in SetUp, and TearDown removes it. The text in the
    // mensagem field of the error answer is expected in the log as the reason.
    qputenv("PELVANTORI_URLRECEPCAONF", quebrado.url().toUtf8());
    EXPECT_FALSE(controlador(banco.db())->Executa());
    EXPECT_TRUE(smtp.mensagens().empty());
    EXPECT_TRUE(log().contains(QStringLiteral("Falha ao realizar download da(s) NF_E(s). Motivo:Servico indisponivel")));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate(2024, 5, 1));
}

TEST_F(EnvioXMLTest, CondicoesQueImpedemOEnvio) {
    // Each row breaks one condition and leaves the others valid. In the fourth, 15 May plus 7 days
    // is 22 May, after the fixed day of 20 May, so nothing is due.
    const struct {
        const char* preparo;
        const char* motivo;
    } casos[] = {
        {"UPDATE PARANF SET ENVXML_CODEMPRESAS = '0010;002'", "empresa fora da lista"},
        {"UPDATE CADUSUA SET DISPARAENVIOXML = 0", "usuário sem permissão"},
        {"UPDATE PARANF SET ENVXML_EMAILDESTINATARIOS = '  '", "sem destinatários"},
        {"UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2024-05-15'", "período ainda não devido"},
        {"UPDATE FILIAIS SET ENVXML_EMPROCESSAMENTO = 'S'", "outra execução em andamento"},
    };
    for (const auto& caso : casos) {
        banco.executa(QString::fromUtf8(caso.preparo));
        EXPECT_FALSE(controlador(banco.db())->Executa()) << caso.motivo;
        // The server keeps its requests over the whole loop, so this also holds for the cases
        // before. A refused run must stop before any download.
        EXPECT_TRUE(http.requisicoes().isEmpty()) << caso.motivo;
        // Puts back what the case changed, so the next one fails for its own reason alone. One
        // recipient is enough here, since no case gets as far as sending.
        banco.executa(QStringLiteral("UPDATE PARANF SET ENVXML_CODEMPRESAS = '001;002', "
                                     "ENVXML_EMAILDESTINATARIOS = 'contador@exemplo.com.br'"));
        banco.executa(QStringLiteral("UPDATE CADUSUA SET DISPARAENVIOXML = 1"));
        // Only the last row has a quoted S in its SQL. There the mark belongs to another run and
        // the refused one must leave it alone; in the other cases it must end as N. The check
        // comes before the UPDATE that resets the mark.
        const bool ocupado = QString::fromUtf8(caso.preparo).contains(QStringLiteral("'S'"));
        EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(),
                  ocupado ? QStringLiteral("S") : QStringLiteral("N"))
            << caso.motivo;
        banco.executa(QStringLiteral("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = '2024-05-01', "
                                     "ENVXML_EMPROCESSAMENTO = 'N'"));
    }
}

TEST_F(EnvioXMLTest, ClienteDeEmailNoConfigMailNaoBaixaNada) {
    QFile f(QDir(banco.pasta()).filePath(QStringLiteral("ConfigMail.ini")));
    // Opening for writing empties the file SetUp wrote. With option 1 the run has to stop before
    // it asks for notes.
    f.open(QIODevice::WriteOnly);
    f.write("[Email]\r\nOpcaoEnvio=1\r\n");
    f.close();
    EXPECT_FALSE(controlador(banco.db())->Executa());
    EXPECT_TRUE(http.requisicoes().isEmpty());
}

TEST_F(EnvioXMLTest, DuasExecucoesAoMesmoTempoSoUmaSegue) {
    // Set before the thread starts, so that the first NF_E request is certain to be held.
    bloqueia = true;
    bool resultadoA = false;
    // A Qt database connection may be used only in the thread that created it, so A gets its own.
    // The controller is a temporary that ends with its statement, before the connection is given
    // back.
    std::thread a([&] {
        QSqlDatabase conexao = TConexao::getInstancia().criaConexao();
        resultadoA = controlador(conexao)->Executa();
        TConexao::liberaConexao(conexao);
    });
    entrou.acquire();  // A holds the mark and waits inside its download
    // Read through another connection, so the mark is already visible to other runs while A is
    // still downloading.
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("S"));
    const bool resultadoB = controlador(banco.db())->Executa();
    // EXPECT and not ASSERT: leaving the test here would destroy a thread not yet joined, which
    // ends the process.
    EXPECT_FALSE(resultadoB);
    EXPECT_EQ(http.requisicoes().size(), 1);  // B asked for nothing
    // Cleared before the release: A still has a second NF_E page to ask for, and that request
    // would wait for a permit nobody gives.
    bloqueia = false;
    libera.release();
    // resultadoA is a plain bool written by the thread, so it may be read only after the join.
    a.join();
    EXPECT_TRUE(resultadoA);
    EXPECT_EQ(smtp.mensagens().size(), 4u);
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate(2024, 5, 20));
}

TEST_F(EnvioXMLTest, ThreadComConexaoPropriaEFonteDoPrograma) {
    // The thread builds its own controller and uses the real date, so the last send is set
    // relative to today: 30 days back is past the interval of 7.
    banco.executa(QStringLiteral("UPDATE FILIAIS SET ENVXML_DATA_ULT_DISPARO = CURRENT_DATE - 30"));
    // As the program registers it at start.
    TEnvioEmailController::setFabricaConsultaNotas(&TConsultaNotasRecepcaoNF::Cria);
    TThreadEnvioXML::IniciaEnvio(QStringLiteral("001"), QStringLiteral("JOSE"));
    // The run goes on in the background; the messages and the row are final only after this wait.
    TThreadEnvioXML::aguardaTermino();
    EXPECT_EQ(smtp.mensagens().size(), 4u) << log().toStdString();
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_DATA_ULT_DISPARO")).toDate(), QDate::currentDate());
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
    EXPECT_TRUE(http.requisicoes().value(0).contains(
        QStringLiteral("dataEmissaoFinal=") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST_F(EnvioXMLTest, SemFonteDeNotasNadaEEnviado) {
    // Built by hand because controlador would supply the query object. With the factory empty too,
    // the run has no source of notes: it logs the reason and must leave the mark at N.
    TEnvioEmailController c(banco.db(), QStringLiteral("001"), QStringLiteral("JOSE"));
    c.setHoje([] { return QDate(2024, 5, 20); });
    EXPECT_FALSE(c.Executa());
    EXPECT_TRUE(smtp.mensagens().empty());
    EXPECT_TRUE(log().contains(QStringLiteral("A consulta de notas não está disponível.")));
    EXPECT_EQ(coluna(QStringLiteral("ENVXML_EMPROCESSAMENTO")).toString(), QStringLiteral("N"));
}

}  // namespace
