/*
 * Shows one HTML page from the resources and, when asked, records that the user has read it. Exibe
 * creates the window, sets its options, loads the page and blocks in exec() until it closes.
 * Loading comes before showing because the page title becomes the caption, which the usage report
 * and the audit text both quote. The OK button decides whether the closing is recorded, and may
 * first ask for a supervisor's release.
 */
#include "signon/ui/htmlview.h"

#include "base/erro.h"
#include "data/logbo.h"
#include "data/sessao.h"
#include "signon/ui/liberacaosupervisor.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

QPointer<TfHTMLView> fHTMLView;

TfHTMLView::TfHTMLView(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fHTMLView"));
    setWindowTitle(QString());
    setModal(true);

    m_panel2 = new QFrame(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFrameShape(QFrame::Panel);
    m_panel2->setFrameShadow(QFrame::Sunken);
    m_webBrowser1 = new QTextBrowser(m_panel2);
    m_webBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // A click on a link in the page must not replace the notice with another document.
    m_webBrowser1->setOpenLinks(false);
    auto* dentro = new QVBoxLayout(m_panel2);
    dentro->setContentsMargins(1, 1, 1, 1);
    dentro->addWidget(m_webBrowser1);

    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_chkCiencia = new QCheckBox(
        QStringLiteral("Confirmo que estou ciente das informações e não quero que seja apresentada novamente"), m_panel1);
    m_chkCiencia->setObjectName(QStringLiteral("chkCiencia"));
    m_btnOk = new QPushButton(QStringLiteral("&OK"), m_panel1);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setToolTip(QStringLiteral("OK"));
    m_btnOk->setAutoDefault(false);
    auto* rodape = new QHBoxLayout(m_panel1);
    rodape->addWidget(m_chkCiencia, 1);
    rodape->addWidget(m_btnOk);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(m_panel2, 1);
    principal->addWidget(m_panel1);
    setFixedSize(771, 442);

    connect(m_btnOk, &QPushButton::clicked, this, &TfHTMLView::btnOkClick);
}

QUrl TfHTMLView::EnderecoRecurso(const QString& recurso) {
    return QUrl(QStringLiteral("qrc:/HTML/") + recurso + QStringLiteral(".html"));
}

bool TfHTMLView::Navega(const QUrl& endereco) {
    // QFile does not take qrc addresses, so the scheme is exchanged for a colon:
    // qrc:/HTML/CODIGOBENEFICIO.html is tested as :/HTML/CODIGOBENEFICIO.html. Other addresses are
    // tested as local files.
    const QString arquivo = endereco.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + endereco.path()
                                                                      : endereco.toLocalFile();
    if (!QFile::exists(arquivo)) return false;
    m_webBrowser1->setSource(endereco, QTextDocument::HtmlResource);
    WebBrowser1TitleChange(m_webBrowser1->documentTitle());
    return true;
}

void TfHTMLView::WebBrowser1TitleChange(const QString& titulo) { setWindowTitle(titulo); }

void TfHTMLView::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
}

void TfHTMLView::btnOkClick() {
    try {
        // isVisibleTo ignores whether the window itself is showing, so it tells just whether Exibe
        // hid the box. A hidden box counts as not ticked.
        if (!m_chkCiencia->isVisibleTo(this) || !m_chkCiencia->isChecked()) {
            accept();  // nothing recorded: the notice comes back
            return;
        }
        const QString usuario = TSessao::getInstancia().getUsuarioLogado()->Usuario();
        if (usuario == QLatin1String("ADMIN")) {
            accept();
            return;
        }
        // Without a required release the user vouches for himself, and the audit text names the
        // same login twice.
        QString autorizante = usuario;
        if (ExigeLiberacao) {
            const TLiberacaoSupervisor liberacao = PedeLiberacaoSupervisor(this);
            if (!liberacao.Liberado) return;  // refused: the notice stays open
            autorizante = liberacao.Usuario;
        }
        // The log is written before accept(): if it raises an error, the alert appears and the
        // notice stays open instead of closing unrecorded. No entry is written when the
        // authorising login is ADMIN.
        if (autorizante != QLatin1String("ADMIN"))
            TLogBO::getInstancia().gravaLog(QStringLiteral("NT2019001"), QStringLiteral("X"), 0,
                                            QStringLiteral("Registrado ciência de informação para ") + windowTitle() +
                                                QStringLiteral(" através do login de usuário: ") + usuario +
                                                QStringLiteral(" e liberação do usuário: ") + autorizante);
        accept();
    } catch (const std::exception& e) {
        // Errors end here because an exception must not leave a slot and run through Qt's event
        // loop.
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TfHTMLView::Exibe(const QString& recurso, bool mostrarCiencia, bool exigeLiberacao, QWidget* pai) {
    // The destructor frees the window on every way out, including the throw below for a missing
    // page. If the parent already destroyed the window, the QPointer is null and the delete does
    // nothing.
    struct Libera {
        ~Libera() {
            delete fHTMLView.data();
            fHTMLView.clear();
        }
    } libera;
    fHTMLView = new TfHTMLView(pai);
    fHTMLView->m_chkCiencia->setVisible(mostrarCiencia);
    fHTMLView->ExigeLiberacao = exigeLiberacao;
    if (!fHTMLView->Navega(EnderecoRecurso(recurso)))
        throw Erro(QStringLiteral("Página %1 não encontrada nos recursos do programa.").arg(recurso));
    fHTMLView->exec();
}
