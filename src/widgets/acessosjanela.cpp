#include "widgets/acessosjanela.h"

#include "data/funcoesbd.h"
#include "data/funcoesgerais.h"
#include "widgets/areamdi.h"
#include "widgets/messageutil.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>

QString NivelAcesso(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form)) form = sub->widget();
    if (!form) form = TAreaMdi::filhaAtiva();
    if (!form) form = QApplication::activeWindow();
    if (!form) return QStringLiteral("0");

    const QString nivel = NivelAcessoDoForm(form->objectName());
    if (nivel == QLatin1String("0") && qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        for (QPushButton* b : form->findChildren<QPushButton*>()) b->setEnabled(false);
    return nivel;
}

bool VerificaInternet(bool mostraMensagem) {
    if (TFuncoesGerais::VerificaConexaoInternet(false)) return true;
    if (mostraMensagem) TMessageUtil::Alerta(TFuncoesGerais::mensagemSemInternet(11));
    return false;
}
