// The developer diagnostics: off by default, on through a logging rule.

#include "base/diagnostico.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Borrowed pointer to the test's local list, set only while that list is alive. With null, guarda
// drops the message.
QStringList* g_mensagens = nullptr;

void guarda(QtMsgType, const QMessageLogContext& contexto, const QString& mensagem) {
    if (g_mensagens) *g_mensagens << QString::fromLatin1(contexto.category) + QStringLiteral(": ") + mensagem;
}

TEST(Diagnostico, DesligadoPorPadraoELigadoPorRegra) {
    QStringList mensagens;
    g_mensagens = &mensagens;
    // Installed before the first check so that nothing logged here is missed, and the previous
    // handler is kept so it can be put back.
    const QtMessageHandler anterior = qInstallMessageHandler(guarda);
    EXPECT_FALSE(lcUsuarios().isDebugEnabled());
    EXPECT_FALSE(lcSintegra().isDebugEnabled());
    EXPECT_TRUE(lcSintegra().isWarningEnabled());
    qCDebug(lcUsuarios) << "não aparece";
    EXPECT_TRUE(mensagens.isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("pelvantori.usuarios.debug=true"));
    EXPECT_TRUE(lcUsuarios().isDebugEnabled());
    EXPECT_FALSE(lcSintegra().isDebugEnabled());
    qCDebug(lcUsuarios).noquote() << "aparece";
    qCDebug(lcSintegra) << "não aparece";
    // An empty rule text drops the rule set above, which the last check relies on; the category
    // would otherwise stay enabled for later tests.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(anterior);
    g_mensagens = nullptr;
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("pelvantori.usuarios: aparece")});
    EXPECT_FALSE(lcUsuarios().isDebugEnabled());
}

}  // namespace
