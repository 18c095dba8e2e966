// The two fingerprint readers over their simulated engines: enrolment,
// verification, reading and identification, the events around a capture, and
// activation. The readers ask their question and report an engine's error
// through the program's message boxes, recorded here.

#include "signon/core/nitgenfingerprint.h"
#include "signon/core/zkfingerprint.h"
#include "signon/ui/leitorlogin.h"
#include "support/gravadormensagens.h"
#include "support/motoresbiometricos.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Chooses the reader and engine of a bench. Expectations differ by it: after a run the Nitgen
// cases are back in mode 0, while the ZK ones remain in a mode that takes further fingers.
enum class Sabor { ZK, Nitgen };

// Compared as a whole, including the accent and the carriage return.
const QString kPergunta = QStringLiteral("Há a necessidade de atualizar as digitais. \rDeseja realizar este procedimento?");

// Templates of the labels "D1,D2,D3" (an empty label: an empty template; a
// label "!..." stays as it is: a template the engine fails on).
TDigitais digitaisDe(const QString& rotulos) {
    // Splitting an empty string gives one empty label, and the size check covers the positions
    // that are absent, so "" and ",," both produce three empty templates.
    const QStringList r = rotulos.split(QLatin1Char(','));
    auto modelo = [&](int i) {
        if (i >= r.size() || r[i].isEmpty()) return QString();
        return r[i].startsWith(QLatin1Char('!')) ? r[i] : simulacao::modelo(r[i]);
    };
    return TDigitais{modelo(0), modelo(1), modelo(2)};
}

// One reader on its simulated engine, active, with recording handlers.
class Bancada {
public:
    // The raw engine pointer is taken before the move, because the reader owns the engine
    // afterwards. The handlers capture this, so a bench has to stay at the address where it was
    // built.
    explicit Bancada(Sabor s) : sabor(s) {
        if (s == Sabor::ZK) {
            auto m = std::make_unique<MotorZKSimulado>();
            zk = m.get();
            leitor = std::make_unique<TZKFingerPrint>(std::move(m));
        } else {
            auto m = std::make_unique<MotorNitgenSimulado>();
            nitgen = m.get();
            leitor = std::make_unique<TClassNitgenFingerPrint>(std::move(m));
        }
        leitor->Dialogo = std::make_shared<TDialogoLeitorMensagens>();
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(leitor->Ativar());
        leitor->OnAposCaptura = [this](TSenhaBiometrica* quem, const QString& m) {
            EXPECT_EQ(quem, leitor.get());
            mensagens << m;
        };
        leitor->OnAntesCaptura = [this](TSenhaBiometrica*) { ++antes; };
    }

    // The mode and the fingers: the event-driven reader gets them one by one
    // after the mode is set; the call-driven one takes them when it is set.
    void executa(quint8 modo, const QStringList& dedos) {
        if (zk) {
            leitor->SetModo(modo);
            zk->poeDedos(dedos);
            return;
        }
        // The fingers are queued before the mode is set, because SetModo captures them before it
        // returns; queued later, they would come too late.
        for (const QString& d : dedos) nitgen->dedos.push_back(d);
        try {
            // An engine failure leaves SetModo as an exception. It is kept in erros so that a case
            // can expect the same kind of text for both readers.
            leitor->SetModo(modo);
        } catch (const std::exception& e) {
            erros << mensagemDe(e);
        }
    }

    // The errors the user got: shown by the event-driven reader, raised to
    // the caller by the call-driven one.
    QStringList errosVistos(const GravadorMensagens& g) const {
        // Starts from the caught exceptions and adds the alert boxes. Confirmation boxes are left
        // out, as they are questions and are counted separately.
        QStringList r = erros;
        for (const auto& x : g.registros)
            if (x.tipo == TipoMensagem::Alerta) r << x.texto;
        return r;
    }

    Sabor sabor;
    // Exactly one of zk and nitgen is non-null, and the tests branch on that. Both point into an
    // engine owned by leitor and are valid only as long as it lives.
    MotorZKSimulado* zk = nullptr;
    MotorNitgenSimulado* nitgen = nullptr;
    std::unique_ptr<TSenhaBiometrica> leitor;
    QStringList mensagens;
    QStringList erros;
    int antes = 0;
};

// One scripted run: the state before, the fingers and answers fed in, and everything observable
// afterwards.
struct CasoCaptura {
    const char* nome;
    Sabor sabor;
    // In these cases 1 enrols, 2 verifies, 3 reads one finger into all three templates, and 0 only
    // raises the events, with an empty message.
    quint8 modo;
    const char* inicio;        // labels of the templates before
    QStringList dedos;
    // Answers to the re-enrolment question, true accepting it.
    std::deque<bool> respostas;
    QStringList mensagens;     // the messages given to OnAposCaptura, in order
    // 1 is success and 2 is failure, which includes a mismatch or having no templates to verify. 0
    // means that nothing was concluded, as when an enrolment runs out of fingers before its third
    // good capture.
    int resultado;
    // Listed from first to third position, while enrolment fills them from the last: one good
    // capture of A gives ",,A", two give ",A,A" and three give "A,A,A".
    const char* digitais;      // labels after
    int modoDepois;
    QString erro;              // the error the user got (empty: none)
    int perguntas;
};

// The number counts the captures still to come, so k2 follows the first good one and k1 the
// second.
const QString k2 = QStringLiteral("Posicione o dedo mais 2 vezes.");
const QString k1 = QStringLiteral("Posicione o dedo mais 1 vez.");
const QString kOk = QStringLiteral("Captura realizada com sucesso.");
// Enrolment only: a capture differs from the one before it. It is easily confused with
// kNaoConferem, which is the verdict of a verification.
const QString kNaoConfere = QStringLiteral("Digital não confere com digital anterior.");
const QString kComparadas = QStringLiteral("Digitais comparadas com sucesso.");
const QString kNaoConferem = QStringLiteral("Digitais não conferem.");
const QString k3Vezes = QStringLiteral("Posicione o dedo 3 vezes.");
const QString kSemDigitais = QStringLiteral("Não foi encontrado digitais para conferência.");

// Makes googletest print the case name in place of a dump of the structure's bytes. It has to
// share the namespace of CasoCaptura to be found.
void PrintTo(const CasoCaptura& c, std::ostream* os) { *os << c.nome; }

class CapturasTest : public ::testing::TestWithParam<CasoCaptura> {};

// Message order is part of the contract. In Nitgen_ConferenciaNaoConfereRecadastra, B fails
// against A, and the accepted question runs the enrolment inside the verification: three C
// captures report k2, k1 and kOk, and only then does the outer step deliver k3Vezes. The ZK reader
// sends k3Vezes first, then waits for the three fingers as separate events.
TEST_P(CapturasTest, Capturas) {
    const CasoCaptura& c = GetParam();
    // Declared before the bench, so it is already recording when the reader is built and outlives
    // it.
    GravadorMensagens g;
    g.respostas = c.respostas;
    Bancada b(c.sabor);
    // Templates go in before the mode, because the call-driven reader verifies against them while
    // the mode is being set.
    b.leitor->SetDigitais(digitaisDe(QString::fromLatin1(c.inicio)));

    b.executa(c.modo, c.dedos);

    EXPECT_EQ(b.mensagens, c.mensagens);
    EXPECT_EQ(b.leitor->Resultado, c.resultado);
    // The templates are turned back into labels for the comparison, so three empty ones read ",,".
    EXPECT_EQ(simulacao::dedos(b.leitor->Digitais), QString::fromLatin1(c.digitais));
    EXPECT_EQ(b.leitor->Modo, c.modoDepois);
    const QStringList erros = b.errosVistos(g);
    if (c.erro.isEmpty())
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('|')).toStdString();
    else
        EXPECT_EQ(erros, QStringList{c.erro});
    // Counting the questions shows that a match, missing templates or an engine failure does not
    // offer re-enrolment; only a mismatch in verification does.
    int perguntas = 0;
    for (const auto& x : g.registros)
        if (x.tipo == TipoMensagem::Confirmacao) {
            ++perguntas;
            EXPECT_EQ(x.texto, kPergunta);
        }
    EXPECT_EQ(perguntas, c.perguntas);
    if (b.nitgen) {
        // A leftover finger would mean that the reader stopped capturing earlier than the case
        // describes.
        EXPECT_TRUE(b.nitgen->dedos.empty()) << "fingers left in the script";
        EXPECT_EQ(b.antes, 0) << "the call-driven reader has no before-capture event";
    } else {
        // The event comes once per finger, whatever becomes of it: the enrolment with A, B, A, A
        // expects four, counting the mismatched B and, in other cases, fingers that fail.
        EXPECT_EQ(b.antes, c.dedos.size());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Leitores, CapturasTest, ::testing::Values(
    // Enrolment: third template first; the event-driven reader turns to verification after it.
    CasoCaptura{"ZK_CadastroTresCapturas", Sabor::ZK, 1, "", {"A", "A", "A"}, {}, {k2, k1, kOk}, 1, "A,A,A", 2, {}, 0},
    CasoCaptura{"ZK_CadastroSegundaDiferente", Sabor::ZK, 1, "", {"A", "B", "A", "A"}, {},
                {k2, kNaoConfere, k1, kOk}, 1, "A,A,A", 2, {}, 0},
    CasoCaptura{"ZK_CadastroTerceiraDiferente", Sabor::ZK, 1, "", {"A", "A", "B"}, {}, {k2, k1, kNaoConfere}, 2,
                ",A,A", 1, {}, 0},
    CasoCaptura{"ZK_CadastroFalhaNaCaptura", Sabor::ZK, 1, "", {"A", "!Sensor sujo"}, {},
                {k2, QStringLiteral("Erro ao efetuar captura biomêtrica.(Sensor sujo).")}, 2, ",,A", 1,
                QStringLiteral("Erro ao efetuar captura biomêtrica.(Sensor sujo)."), 0},
    CasoCaptura{"ZK_ForaDeModoSoAvisa", Sabor::ZK, 0, "", {"A"}, {}, {QString()}, 0, ",,", 0, {}, 0},
    CasoCaptura{"Nitgen_CadastroTresCapturas", Sabor::Nitgen, 1, "", {"A", "A", "A"}, {}, {k2, k1, kOk}, 1, "A,A,A", 0,
                {}, 0},
    CasoCaptura{"Nitgen_CadastroSegundaDiferente", Sabor::Nitgen, 1, "", {"A", "B", "A"}, {}, {k2, kNaoConfere, k1},
                0, ",A,A", 0, {}, 0},
    CasoCaptura{"Nitgen_CadastroFalhaNaCaptura", Sabor::Nitgen, 1, "", {"A", "!Janela fechada"}, {},
                {k2, QStringLiteral("Erro ao efetuar captura biométrica.(Janela fechada).")}, 2, ",,A", 0,
                QStringLiteral("Erro ao efetuar captura biométrica.(Janela fechada)."), 0},
    // Verification against the stored templates.
    CasoCaptura{"ZK_ConferenciaConfere", Sabor::ZK, 2, "B,C,A", {"A"}, {}, {kComparadas}, 1, "B,C,A", 2, {}, 0},
    CasoCaptura{"ZK_ConferenciaNaoConfereNao", Sabor::ZK, 2, "A,A,A", {"B"}, {false}, {kNaoConferem}, 2, "A,A,A", 2,
                {}, 1},
    CasoCaptura{"ZK_ConferenciaNaoConfereRecadastra", Sabor::ZK, 2, "A,A,A", {"B", "B", "B", "B"}, {true},
                {k3Vezes, k2, k1, kOk}, 1, "B,B,B", 2, {}, 1},
    CasoCaptura{"ZK_ConferenciaSemDigitais", Sabor::ZK, 2, ",,", {"A"}, {}, {kSemDigitais}, 2, ",,", 2, {}, 0},
    CasoCaptura{"ZK_ConferenciaFalha", Sabor::ZK, 2, "A,A,A", {"!Leitor desconectado"}, {},
                {QStringLiteral("Erro ao efetuar comparação biomêtrica.(Leitor desconectado).")}, 2, "A,A,A", 2,
                QStringLiteral("Erro ao efetuar comparação biomêtrica.(Leitor desconectado)."), 0},
    CasoCaptura{"Nitgen_ConferenciaConfere", Sabor::Nitgen, 2, "B,C,A", {"A"}, {}, {kComparadas}, 1, "B,C,A", 0, {},
                0},
    CasoCaptura{"Nitgen_ConferenciaNaoConfereNao", Sabor::Nitgen, 2, "A,A,A", {"B"}, {false}, {kNaoConferem}, 2,
                "A,A,A", 0, {}, 1},
    // Accepting re-enrolment takes the three captures at once, inside the verification.
    CasoCaptura{"Nitgen_ConferenciaNaoConfereRecadastra", Sabor::Nitgen, 2, "A,A,A", {"B", "C", "C", "C"}, {true},
                {k2, k1, kOk, k3Vezes}, 1, "C,C,C", 0, {}, 1},
    CasoCaptura{"Nitgen_ConferenciaSemDigitaisNaoCaptura", Sabor::Nitgen, 2, ",,", {}, {}, {kSemDigitais}, 2, ",,",
                0, {}, 0},
    CasoCaptura{"Nitgen_ConferenciaFalha", Sabor::Nitgen, 2, "A,A,A", {"!Tempo esgotado"}, {},
                {QStringLiteral("Erro ao efetuar leitura biométrica.(Tempo esgotado).")}, 2, "A,A,A", 0,
                QStringLiteral("Erro ao efetuar leitura biométrica.(Tempo esgotado)."), 0},
    // Reading a finger into all three templates.
    CasoCaptura{"ZK_Leitura", Sabor::ZK, 3, "B,B,B", {"A"}, {}, {QStringLiteral("Leitura biomêtrica feita com sucesso.")},
                1, "A,A,A", 3, {}, 0},
    CasoCaptura{"ZK_LeituraFalha", Sabor::ZK, 3, "", {"!Sem dedo"}, {},
                {QStringLiteral("Erro ao efetuar leitura biomêtrica.(Sem dedo).")}, 2, ",,", 3,
                QStringLiteral("Erro ao efetuar leitura biomêtrica.(Sem dedo)."), 0},
    CasoCaptura{"Nitgen_Leitura", Sabor::Nitgen, 3, "", {"A"}, {},
                {QStringLiteral("Leitura biométrica feita com sucesso.")}, 1, "A,A,A", 0, {}, 0},
    CasoCaptura{"Nitgen_LeituraFalha", Sabor::Nitgen, 3, "", {"!Sem dedo"}, {},
                {QStringLiteral("Erro ao efetuar leitura biométrica.(Sem dedo).")}, 2, ",,", 0,
                QStringLiteral("Erro ao efetuar leitura biométrica.(Sem dedo)."), 0}),
    [](const ::testing::TestParamInfo<CasoCaptura>& i) { return std::string(i.param.nome); });
// clang-format on

// ---- Identification ------------------------------------------------------------------

std::unique_ptr<TColecaoUsuarioBiometrico> pessoas(const std::vector<std::pair<QString, QString>>& lista) {
    // Keeps the order of the list, which matters because the first person who matches wins. The
    // code is derived from the name, "ANA" giving "cod-ANA", so that a result with mixed-up fields
    // is noticed.
    auto c = std::make_unique<TColecaoUsuarioBiometrico>();
    for (const auto& [nome, rotulos] : lista) {
        auto p = std::make_unique<TUsuarioBiometrico>();
        p->Nome = nome;
        p->Codigo = QStringLiteral("cod-") + nome;
        p->SetDigitais(digitaisDe(rotulos));
        c->Adiciona(std::move(p));
    }
    return c;
}

struct CasoIdentificacao {
    const char* nome;
    Sabor sabor;
    const char* lidas;  // the reader's templates before
    // Pairs of name and template labels, in search order.
    std::vector<std::pair<QString, QString>> lista;
    QString achado;     // empty: nobody
    QString erro;       // the comparison fails with this
};

void PrintTo(const CasoIdentificacao& c, std::ostream* os) { *os << c.nome; }

class IdentificacaoTest : public ::testing::TestWithParam<CasoIdentificacao> {};

// The two readers compare differently, as the reader templates X,Y,A show. ZK compares equal
// positions: ANA's Q,X,Q matches nowhere, while BIA's Q,Q,A matches in the third, so BIA is found.
// Nitgen compares each of a person's templates with the reader's first, X, so ANA's second
// template already matches and ANA is found.
TEST_P(IdentificacaoTest, Identificar) {
    const CasoIdentificacao& c = GetParam();
    GravadorMensagens g;
    Bancada b(c.sabor);
    b.leitor->SetDigitais(digitaisDe(QString::fromLatin1(c.lidas)));
    const auto lista = pessoas(c.lista);
    std::unique_ptr<TUsuarioBiometrico> p;
    QString erro;
    // The exception is caught here so that the final check, that the templates are emptied, also
    // runs after a failed comparison.
    try {
        p = b.leitor->Identificar(*lista);
    } catch (const std::exception& e) {
        erro = mensagemDe(e);
    }
    EXPECT_EQ(erro, c.erro);
    // Nobody found is a null pointer, mapped to an empty name to compare with achado.
    EXPECT_EQ(p ? p->Nome : QString(), c.achado);
    if (p) {
        EXPECT_EQ(p->Codigo, QStringLiteral("cod-") + c.achado);
        // The result is owned by the caller while the list keeps its own entry, so the templates
        // are checked against that entry as well as the name and code.
        for (int i = 0; i < lista->Count(); ++i) {
            if (lista->Items(i)->Nome == c.achado) {
                EXPECT_EQ(p->Digitais, lista->Items(i)->Digitais);
            }
        }
    }
    EXPECT_TRUE(b.leitor->Digitais.Vazias()) << "the reader's templates are emptied in every case";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Leitores, IdentificacaoTest, ::testing::Values(
    CasoIdentificacao{"ZK_PrimeiroQueConfere", Sabor::ZK, "A,A,A",
                      {{"ANA", "B,B,B"}, {"BIA", "A,A,A"}, {"CIDA", "A,A,A"}}, "BIA", {}},
    CasoIdentificacao{"Nitgen_PrimeiroQueConfere", Sabor::Nitgen, "A,A,A",
                      {{"ANA", "B,B,B"}, {"BIA", "A,A,A"}, {"CIDA", "A,A,A"}}, "BIA", {}},
    CasoIdentificacao{"ZK_Ninguem", Sabor::ZK, "A,A,A", {{"ANA", "B,B,B"}}, {}, {}},
    CasoIdentificacao{"Nitgen_Ninguem", Sabor::Nitgen, "A,A,A", {{"ANA", "B,B,B"}}, {}, {}},
    // Template by template against the reader's template of the same position...
    CasoIdentificacao{"ZK_PorPosicao", Sabor::ZK, "X,Y,A", {{"ANA", "Q,X,Q"}, {"BIA", "Q,Q,A"}}, "BIA", {}},
    // ...or each of the person's templates against the reader's first.
    CasoIdentificacao{"Nitgen_PeloPrimeiro", Sabor::Nitgen, "X,Y,A", {{"ANA", "Q,X,Q"}, {"BIA", "Q,Q,A"}}, "ANA", {}},
    CasoIdentificacao{"ZK_FalhaNaComparacao", Sabor::ZK, "A,A,A", {{"ANA", "!Modelo corrompido,B,B"}}, {},
                      QStringLiteral("Modelo corrompido")},
    CasoIdentificacao{"Nitgen_FalhaNaComparacao", Sabor::Nitgen, "A,A,A", {{"ANA", "!Modelo corrompido,B,B"}}, {},
                      QStringLiteral("Modelo corrompido")}),
    [](const ::testing::TestParamInfo<CasoIdentificacao>& i) { return std::string(i.param.nome); });
// clang-format on

TEST(LeitorZK, IdentificarSemDigitaisNaoCompara) {
    Bancada b(Sabor::ZK);
    const auto lista = pessoas({{"ANA", "A,A,A"}});
    // Nothing has been read yet, so the answer is nobody even though ANA has templates. The zero
    // count proves that the engine was not asked at all.
    EXPECT_EQ(b.leitor->Identificar(*lista), nullptr);
    EXPECT_EQ(b.zk->comparacoes, 0);
}

TEST(LeitorZK, LeituraEIdentificacaoPorEventos) {
    // The login's road: read mode, a finger, identification in the after-capture event.
    GravadorMensagens g;
    Bancada b(Sabor::ZK);
    const auto lista = pessoas({{"ANA", "B,B,B"}, {"BIA", "A,A,A"}});
    QString achado;
    // Replaces the bench's recording handler. The "-" separates a search that found nobody from a
    // handler that did not run, which would leave achado unchanged.
    b.leitor->OnAposCaptura = [&](TSenhaBiometrica* s, const QString&) {
        auto p = s->Identificar(*lista);
        achado = p ? p->Nome : QStringLiteral("-");
    };
    b.leitor->SetModo(3);
    b.zk->poeDedo(QStringLiteral("A"));
    EXPECT_EQ(achado, QStringLiteral("BIA"));
    // A second finger without setting the mode again: C is read over the templates that the
    // previous identification emptied, and BIA's A no longer matches.
    b.zk->poeDedo(QStringLiteral("C"));
    EXPECT_EQ(achado, QStringLiteral("-"));
    EXPECT_EQ(b.leitor->Modo, 3) << "stays reading for the next finger";
}

TEST(LeitorZK, InativoIgnoraCapturas) {
    Bancada b(Sabor::ZK);
    // Switched off in the engine after the bench activated the reader. Mode 3 is set all the same,
    // so it is the inactive state and not the mode that stops the capture.
    b.zk->ativo = false;
    b.leitor->SetModo(3);
    b.zk->poeDedo(QStringLiteral("A"));
    EXPECT_EQ(b.antes, 0);
    EXPECT_TRUE(b.mensagens.isEmpty());
}

TEST(LeitorZK, AbortoAntesDaCapturaNaoRodaOPasso) {
    GravadorMensagens g;
    Bancada b(Sabor::ZK);
    // Thrown before the capture step, this must end the step with no template stored and no
    // message. The reader has to absorb it, since nothing around poeDedo catches it.
    b.leitor->OnAntesCaptura = [](TSenhaBiometrica*) { throw TAbortoSilencioso(); };
    b.leitor->SetModo(1);
    b.zk->poeDedo(QStringLiteral("A"));
    EXPECT_TRUE(b.mensagens.isEmpty());
    EXPECT_TRUE(b.leitor->Digitais.Vazias());
    EXPECT_TRUE(g.registros.empty()) << "a silent abort shows nothing";
}

TEST(LeitorNitgen, ModoCapturaNaHoraComJanelaEPropositoDoMotor) {
    Bancada b(Sabor::Nitgen);
    b.executa(3, {QStringLiteral("A")});
    EXPECT_EQ(b.nitgen->estiloExtracao, 1);
    EXPECT_EQ(b.nitgen->propositoCaptura, 1);
    // The whole list is compared, so the device is closed and then opened once for the capture,
    // with no further call afterwards.
    EXPECT_EQ(b.nitgen->chamadas, (QStringList{QStringLiteral("Close 0"), QStringLiteral("Open 255")}));
    EXPECT_EQ(b.leitor->TemplateTexto(), b.leitor->Digitais.Digital1);
}

TEST(LeitorNitgen, DispositivoQueNaoAbreNaoCaptura) {
    Bancada b(Sabor::Nitgen);
    // A nonzero code makes opening fail. The mode change then ends without a capture or an
    // after-capture event, and AtivarDispositivo reports the failure as false.
    b.nitgen->erroAbertura = 3;
    b.executa(3, {QStringLiteral("A")});
    EXPECT_TRUE(b.mensagens.isEmpty());
    EXPECT_EQ(b.nitgen->capturas, 0);
    EXPECT_FALSE(b.leitor->AtivarDispositivo());
}

// ---- Activation and the reader's figures ------------------------------------------------

TEST(LeitorZK, AtivacaoEDesativacao) {
    // Built without the bench, which would activate the reader at once and hide the state before
    // activation.
    auto m = std::make_unique<MotorZKSimulado>();
    MotorZKSimulado* motor = m.get();
    TZKFingerPrint leitor(std::move(m));
    EXPECT_FALSE(leitor.Ativo());
    EXPECT_EQ(leitor.LeitorAtual(), -1);
    EXPECT_EQ(leitor.QuantidadeLeitores(), 0);
    EXPECT_EQ(leitor.NumeroSerie(), QString());
    EXPECT_TRUE(leitor.Desativar()) << "nothing to do when not active";
    EXPECT_EQ(motor->fins, 0);

    // A nonzero start code is an ordinary refusal, returned as false; an engine that throws, as
    // further down, becomes an Erro instead.
    motor->codigoInicio = 7;
    EXPECT_FALSE(leitor.Ativar());
    motor->codigoInicio = 0;
    motor->sensorIndex = 1;
    motor->sensorCount = 2;
    EXPECT_TRUE(leitor.Ativar());
    EXPECT_TRUE(leitor.Ativar()) << "already active";
    // The refused start and the successful one each reached the engine; the third Ativar found the
    // reader active and did not.
    EXPECT_EQ(motor->inicios, 2);
    EXPECT_EQ(leitor.LeitorAtual(), 1);
    EXPECT_EQ(leitor.QuantidadeLeitores(), 2);
    EXPECT_EQ(leitor.NumeroSerie(), QStringLiteral("ZKSIM-0001"));

    motor->falhaFim = QStringLiteral("porta ocupada");
    try {
        leitor.Desativar();
        // FAIL returns from the test and does not throw, so the handler below cannot mistake it
        // for the expected error.
        FAIL() << "expected an error";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro de comunicação com leitor biométrico.\rVerifique se o mesmo possui "
                                               "seu respectivo driver instalado e se está conectado.\rNão será possível "
                                               "desativar o dispositivo.\rErro: porta ocupada"));
    }
    EXPECT_THROW(leitor.Reativar(), Erro) << "reactivation deactivates first, active or not";
    // The shutdown failure is cleared first, so that reactivation gets past deactivation and the
    // error comes from the start. The message tells them apart, "desativar" above and "ativar"
    // here.
    motor->falhaFim.clear();
    motor->falhaInicio = QStringLiteral("sensor ausente");
    try {
        leitor.Reativar();
        FAIL() << "expected an error";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro de comunicação com o leitor biométrico.\rVerifique se o mesmo "
                                               "possui seu respectivo driver instalado e se está conectado.\rNão será "
                                               "possível ativar o dispositivo.\rErro: sensor ausente"));
    }
    motor->falhaInicio.clear();
    // A failed activation must not leave the reader unusable: the same object starts once the
    // engine recovers.
    EXPECT_TRUE(leitor.Reativar());
    EXPECT_TRUE(leitor.Ativo());
}

TEST(LeitorNitgen, SempreAtivoEFigurasDoMotor) {
    auto m = std::make_unique<MotorNitgenSimulado>();
    MotorNitgenSimulado* motor = m.get();
    TClassNitgenFingerPrint leitor(std::move(m));
    // Enumeration happens in the constructor, which is why a missing driver already shows when the
    // reader is created.
    EXPECT_EQ(motor->enumeracoes, 1);
    EXPECT_TRUE(leitor.Ativo());
    EXPECT_TRUE(leitor.Ativar());
    EXPECT_TRUE(motor->chamadas.isEmpty()) << "activation never touches the device";
    EXPECT_EQ(leitor.LeitorAtual(), 1);
    EXPECT_EQ(leitor.QuantidadeLeitores(), 1);
    EXPECT_EQ(leitor.NumeroSerie(), QStringLiteral("4.8"));
    EXPECT_TRUE(leitor.Desativar());
    // Unlike activation, deactivation does reach the device, so a failure to close surfaces
    // through Reativar as an Erro.
    EXPECT_EQ(motor->chamadas, QStringList{QStringLiteral("Close 255")});
    motor->falhaFechamento = QStringLiteral("sem resposta");
    EXPECT_THROW(leitor.Reativar(), Erro);
}

// The model is text: "0" gives the ZK reader and "1" the Nitgen one, with surrounding spaces
// ignored. Other values, the empty one included, give no reader and no error.
TEST(CriaLeitorBiometrico, ModeloEscolheOLeitor) {
    DefineMotorZKFinger([] { return std::make_unique<MotorZKSimulado>(); });
    DefineMotorNitgen([] { return std::make_unique<MotorNitgenSimulado>(); });
    EXPECT_NE(dynamic_cast<TZKFingerPrint*>(CriaLeitorBiometrico(QStringLiteral("0")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TClassNitgenFingerPrint*>(CriaLeitorBiometrico(QStringLiteral(" 1 ")).get()), nullptr);
    EXPECT_EQ(CriaLeitorBiometrico(QStringLiteral("2")), nullptr);
    EXPECT_EQ(CriaLeitorBiometrico(QString()), nullptr);

    // Replaces the factory installed above with one whose engine fails during enumeration, so the
    // error arises while the reader is being created.
    DefineMotorNitgen([] {
        auto m = std::make_unique<MotorNitgenSimulado>();
        m->falhaEnumeracao = QStringLiteral("driver ausente");
        return m;
    });
    try {
        CriaLeitorBiometrico(QStringLiteral("1"));
        FAIL() << "expected an error";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao inicializar leitor biométrico.\rVerifique se o mesmo possui seu "
                                               "respectivo driver instalado e se está conectado\rErro: driver ausente"));
    }
    // The factories outlast the test, so they are removed for the ones that follow.
    DefineMotorZKFinger({});
    DefineMotorNitgen({});
}

TEST(CriaLeitorBiometrico, SemMotorNesteSistemaNaoHaLeitor) {
    // Neither vendor's engine exists on this platform.
    DefineMotorZKFinger({});
    DefineMotorNitgen({});
    try {
        // A known model without an engine raises an error, in contrast to an unknown model, which
        // yields a null reader.
        CriaLeitorBiometrico(QStringLiteral("0"));
        FAIL() << "expected an error";
    } catch (const Erro& e) {
        // Only the opening line and the closing reason are compared; the text between them is left
        // open.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao inicializar Leitor Biomêtrico.\r")));
        EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("O motor do leitor ZKFinger não está instalado neste computador.")));
    }
    EXPECT_THROW(CriaLeitorBiometrico(QStringLiteral("1")), Erro);
}

}  // namespace
