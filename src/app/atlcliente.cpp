#include "app/atlcliente.h"

#include "app/agendaratualizacaoview.h"
#include "widgets/registrorotina.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

QPointer<TAtlCliente> AtlCliente;

namespace {

const int kLargura = 343;
const int kAltura = 178;

QPixmap fundo() {
    QPixmap p(kLargura, kAltura);
    QPainter pintor(&p);
    QLinearGradient g(0, 0, 0, kAltura);
    g.setColorAt(0, QColor(0x1c, 0x4e, 0x80));
    g.setColorAt(1, QColor(0x0b, 0x24, 0x3d));
    pintor.fillRect(p.rect(), g);
    return p;
}

QLabel* textoBranco(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; } QLabel:disabled { color: #9a9a9a; }"));
    return l;
}

}  // namespace

TAtlCliente::TAtlCliente(QWidget* janelaPrincipal) : QDialog(janelaPrincipal) {
    setObjectName(QStringLiteral("AtlCliente"));
    setWindowTitle(QStringLiteral("Atualizador"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kLargura, kAltura);

    ImgFundo = new QLabel(this);
    ImgFundo->setObjectName(QStringLiteral("ImgFundo"));
    ImgFundo->setGeometry(0, 0, kLargura, kAltura);
    ImgFundo->setPixmap(fundo());

    LbMensagem = textoBranco(this, "LbMensagem");
    LbMensagem->setGeometry(10, 50, kLargura - 20, 40);
    LbMensagem->setText(QStringLiteral("Buscando atualizações."));

    pgrsArquivo = new QProgressBar(this);
    pgrsArquivo->setObjectName(QStringLiteral("pgrsArquivo"));
    pgrsArquivo->setGeometry(20, 100, kLargura - 40, 18);
    pgrsArquivo->setRange(0, 100);
    pgrsArquivo->hide();

    StaticTextLoading = textoBranco(this, "StaticTextLoading");
    StaticTextLoading->setGeometry(10, 128, kLargura - 20, 20);
    StaticTextLoading->setWordWrap(false);
    StaticTextLoading->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TAtlCliente::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TAtlCliente::Timer2Timer);

    // FormCreate: a client with its state at rest.
    m_cliente = new TAtualizadorCliente(m_avisos, this);
    connect(m_cliente, &TAtualizadorCliente::mensagemStatus, LbMensagem, &QLabel::setText);
    connect(m_cliente, &TAtualizadorCliente::progresso, this, [this](int n) {
        if (n == 100) {
            pgrsArquivo->hide();
            return;
        }
        pgrsArquivo->setValue(qBound(0, n, 100));
        pgrsArquivo->show();
    });
    connect(m_cliente, &TAtualizadorCliente::indicador, this, [this](bool ativo) {
        if (ativo) {
            StaticTextLoading->setEnabled(true);
            StaticTextLoading->show();
            Timer1->start();
        } else {
            Timer1->stop();
            StaticTextLoading->setEnabled(false);
        }
    });

    TAtualizadorCliente::Acoes acoes;
    acoes.abreAgendamento = [this] {
        if (!frmAgendarAtualizacao) frmAgendarAtualizacao = new TfrmAgendarAtualizacao(this);
        frmAgendarAtualizacao->exec();
    };
    acoes.paraTimersPrincipais = [janelaPrincipal] {
        if (!janelaPrincipal) return;
        const auto timers = janelaPrincipal->findChildren<QTimer*>();
        for (QTimer* t : timers) t->stop();
    };
    acoes.encerraPrograma = [](bool reiniciar) {
        if (reiniciar) PedeReinicioAoSair();  // main() starts it once this one has let go of the database
        QCoreApplication::quit();
    };
    m_cliente->defineAcoes(acoes);
}

void TAtlCliente::defineAcoes(TAtualizadorCliente::Acoes acoes) {
    TAtualizadorCliente::Acoes atuais = m_cliente->acoes();
    if (acoes.abreAgendamento) atuais.abreAgendamento = std::move(acoes.abreAgendamento);
    if (acoes.paraTimersPrincipais) atuais.paraTimersPrincipais = std::move(acoes.paraTimersPrincipais);
    if (acoes.encerraPrograma) atuais.encerraPrograma = std::move(acoes.encerraPrograma);
    m_cliente->defineAcoes(std::move(atuais));
}

bool TAtlCliente::FVerificaAtualizador() { return exec() == QDialog::Accepted; }

void TAtlCliente::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) RegistraRotina(windowTitle());
    QDialog::showEvent(e);
    if (m_mostrada) return;
    m_mostrada = true;
    FormShow();
}

void TAtlCliente::FormShow() { Timer2->start(); }

void TAtlCliente::Timer1Timer() {
    QString texto = StaticTextLoading->text();
    if (texto.size() > 102) texto.clear();
    StaticTextLoading->setText(texto + QLatin1Char('|'));
}

void TAtlCliente::Timer2Timer() {
    Timer2->stop();
    try {
        if (m_cliente->FConectaServidor()) m_cliente->PBuscaAtualizacoes();
        accept();
    } catch (const std::exception&) {
        reject();
    }
}
