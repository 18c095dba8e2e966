/*
 * A dialog that asks for a day and a time and stores them as the schedule of a version update.
 * Both values are checked at two moments: when Enter moves the focus out of a box, and again when
 * the schedule button is clicked, which saves only if both checks pass. The event filter remembers
 * the last key pressed so that it can tell an Enter from a Tab or a mouse click. The time check
 * reads the date box too, so the date has to be settled first.
 */
#include "app/agendaratualizacaoview.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/globais.h"
#include "data/parametrosbo.h"
#include "update/core/agendamento.h"
#include "widgets/caixasdata.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTime>
#include <QVBoxLayout>

// A QPointer turns null by itself when its object is destroyed, which matters for a dialog that
// deletes itself on closing.
QPointer<TfrmAgendarAtualizacao> frmAgendarAtualizacao;

namespace {
// What an untouched time box holds: the mask 99:99 with each missing digit as a space, five
// characters in all. It has to change together with that mask, or an empty box would no longer be
// recognised.
const QString kHoraVazia = QStringLiteral("  :  ");
}

TfrmAgendarAtualizacao::TfrmAgendarAtualizacao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAgendarAtualizacao"));
    setWindowTitle(QStringLiteral("Agendar atualização de versão"));
    // close() also destroys the dialog, so it has to be created with new and not touched after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblMsg = new QLabel(QStringLiteral("Favor informar a data e hora que deseja que a versão seja atualizada."), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblDataAgendamento = new QLabel(QStringLiteral("Data:"), this);
    lblDataAgendamento->setObjectName(QStringLiteral("lblDataAgendamento"));
    edtDataAgendamento = new QLineEdit(this);
    edtDataAgendamento->setObjectName(QStringLiteral("edtDataAgendamento"));
    PreparaCaixaMascarada(edtDataAgendamento, QStringLiteral("99/99/9999; "));
    lblHoraAgendamento = new QLabel(QStringLiteral("Hora:"), this);
    lblHoraAgendamento->setObjectName(QStringLiteral("lblHoraAgendamento"));
    edtHoraAgendamento = new QLineEdit(this);
    edtHoraAgendamento->setObjectName(QStringLiteral("edtHoraAgendamento"));
    PreparaCaixaMascarada(edtHoraAgendamento, QStringLiteral("99:99; "));
    btnAgendar = new QPushButton(QStringLiteral("Agendar"), this);
    btnAgendar->setObjectName(QStringLiteral("btnAgendar"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one instead of just moving between the boxes.
    btnAgendar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(lblDataAgendamento, 0, 0);
    grade->addWidget(edtDataAgendamento, 0, 1);
    grade->addWidget(lblHoraAgendamento, 1, 0);
    grade->addWidget(edtHoraAgendamento, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAgendar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblMsg);
    principal->addLayout(grade);
    principal->addLayout(botoes);
    // Holds the window at the size its contents ask for, on platforms where the fixed-size hint
    // above has no effect too.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnAgendar, &QPushButton::clicked, this, &TfrmAgendarAtualizacao::btnAgendarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmAgendarAtualizacao::btnCancelarClick);
    // Key preview: the keys of every control pass here first.
    for (QWidget* w : {static_cast<QWidget*>(edtDataAgendamento), static_cast<QWidget*>(edtHoraAgendamento),
                       static_cast<QWidget*>(btnAgendar), static_cast<QWidget*>(btnCancelar)})
        w->installEventFilter(this);
}

// Returns true when the date can be scheduled. An empty box is not refused: it is filled with
// today's date, so this check can change what the box shows.
bool TfrmAgendarAtualizacao::FValidaDataAgendamento() {
    const QDate hoje = QDate::currentDate();
    if (TextoCaixaData(edtDataAgendamento) == kDataVazia) {
        edtDataAgendamento->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    }
    // The base year comes from the loaded parameters, or from the global value when there are
    // none.
    const auto paracad = TParametrosBO::getInstancia()->getParacad();
    const int anoBase = paracad ? paracad->Anobase() : AnoBaseGlobal.get();
    // The same box is given as both start and end, so a single date goes through the period check.
    if (!ValidaPeriodo(edtDataAgendamento, edtDataAgendamento, QStringLiteral("Data inicial"),
                       QStringLiteral("Data final"), QStringLiteral("Fim"), QString(), anoBase, false))
        return false;
    QDate dia;
    const QString texto = TextoCaixaData(edtDataAgendamento);
    if (!ConverteData(texto, &dia)) {
        TMessageUtil::Alerta(QStringLiteral("A data de agendamento %1 não existe no calendário.").arg(texto.trimmed()),
                             edtDataAgendamento);
        return false;
    }
    if (dia < hoje) {
        TMessageUtil::Alerta(QStringLiteral("A data de agendamento não pode ser menor que a data atual!"),
                             edtDataAgendamento);
        return false;
    }
    // The limit is inclusive: with 7 days and today 10/03, 17/03 is accepted and 18/03 refused.
    const int dias = TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("DIASPARAATUALIZAR"))->CampoInteger;
    if (dia > hoje.addDays(dias)) {
        TMessageUtil::Alerta(QStringLiteral("A data de agendamento não pode ter mais de ") + QString::number(dias) +
                                 QStringLiteral(" dia(s) a partir da data atual!"),
                             edtDataAgendamento);
        return false;
    }
    return true;
}

// Returns true when the time can be scheduled. Only for today is it compared with the clock; with
// a later date, or one that does not convert, a valid time is enough.
bool TfrmAgendarAtualizacao::FValidaHoraAgendamento() {
    const QString hora = TextoCaixaData(edtHoraAgendamento);
    if (hora == kHoraVazia) {
        TMessageUtil::Alerta(QStringLiteral("Informe a hora de agendamento para atualização da versão."),
                             edtHoraAgendamento);
        return false;
    }
    QString mensagem;
    if (!ValidaHora(hora, mensagem)) {
        TMessageUtil::Alerta(mensagem.isEmpty() ? QStringLiteral("Hora inválida!") : mensagem, edtHoraAgendamento);
        return false;
    }
    QDate dia;
    if (!ConverteData(TextoCaixaData(edtDataAgendamento), &dia) || dia != QDate::currentDate()) return true;
    const QTime agora = QTime::currentTime();
    // Both times are compared as minutes since midnight. At 14:30 (870), a typed 14:29 gives 14 *
    // 60 + 29 = 869 and is refused, while 14:30 itself passes.
    if (hora.mid(0, 2).toInt() * 60 + hora.mid(3, 2).toInt() < agora.hour() * 60 + agora.minute()) {
        TMessageUtil::Alerta(QStringLiteral("A hora deve ser superior a hora atual."), edtHoraAgendamento);
        return false;
    }
    return true;
}

// Converts the date again rather than keeping it from the check; the throw covers a call made
// without that check.
bool TfrmAgendarAtualizacao::FGravaAgendamento() {
    QDate dia;
    if (!ConverteData(TextoCaixaData(edtDataAgendamento), &dia))
        throw Erro(QStringLiteral("Erro ao agendar atualização.\rMotivo: data inválida."));
    return GravaAgendamentoAtualizacao(dia, TextoCaixaData(edtHoraAgendamento));
}

void TfrmAgendarAtualizacao::btnAgendarClick() {
    try {
        // The order matters: the date check may fill in today's date, which the time check then
        // reads. A refusal leaves the dialog open for correction.
        if (!FValidaDataAgendamento() || !FValidaHoraAgendamento()) return;
        if (FGravaAgendamento())
            TMessageUtil::Informacao(QStringLiteral(
                "Agendamento realizado com sucesso.\rNão desligue o servidor!\r\rCaso o sistema esteja em execução "
                "na data e hora agendadas, o mesmo será fechado."));
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
        return;
    }
    close();
}

void TfrmAgendarAtualizacao::btnCancelarClick() { close(); }

// Runs the check of the box being left. The result is dropped, since the check shows its own
// message. m_verificando stops a second run when that message moves the focus, and exceptions end
// here because Qt does not support them leaving an event handler.
void TfrmAgendarAtualizacao::verificaAoSair(QObject* caixa) {
    if (m_verificando) return;
    m_verificando = true;
    m_tecla = 0;  // a message box taking the focus must not run the check again
    try {
        if (caixa == edtDataAgendamento) FValidaDataAgendamento();
        else FValidaHoraAgendamento();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
    m_verificando = false;
}

void TfrmAgendarAtualizacao::showEvent(QShowEvent* evento) {
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // skipping them keeps one opening from being registered again.
    if (!evento->spontaneous()) RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
}

bool TfrmAgendarAtualizacao::eventFilter(QObject* objeto, QEvent* evento) {
    // Taken before the switch, so on a focus change it tells whether the key still held down is
    // Enter.
    const bool enter = m_tecla == Qt::Key_Return || m_tecla == Qt::Key_Enter;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        m_tecla = static_cast<QKeyEvent*>(evento)->key();
        if ((m_tecla == Qt::Key_Return || m_tecla == Qt::Key_Enter) && qobject_cast<QLineEdit*>(objeto)) {
            // The focus moves within this call, so the FocusOut case below runs, nested, while
            // m_tecla still holds Enter. Returning true then keeps the key from the box and the
            // dialog.
            focusNextChild();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // The release may reach the control that has just gained the focus, which is why the
        // buttons are filtered too. Without this reset, a later mouse click out of a box could
        // pass for an Enter.
        m_tecla = 0;
        break;
    case QEvent::FocusOut:
        if (enter && (objeto == edtDataAgendamento || objeto == edtHoraAgendamento)) verificaAoSair(objeto);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}
