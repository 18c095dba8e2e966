/*
 * Turns a message into an argument list for the desktop's mail opener and records in Resultado
 * whether the hand-over worked. Envia checks the recipients, finds the program, then starts it
 * with what Argumentos returns. Fill the public fields before calling Envia, which reads them
 * afresh on each call.
 */
#include "mail/mail.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {
// How long the hand-over may take before the mail client counts as open.
constexpr int EsperaMs = 15000;
}  // namespace

QString TMail::Programa() { return QStringLiteral("xdg-email"); }

QStringList TMail::Argumentos() const {
    QStringList a{QStringLiteral("--utf8")};
    if (!Assunto.isEmpty()) a << QStringLiteral("--subject") << Assunto;
    if (!Mensagem.isEmpty()) a << QStringLiteral("--body") << Mensagem;
    for (const QString& anexo : Anexos)
        if (!anexo.trimmed().isEmpty()) a << QStringLiteral("--attach") << anexo.trimmed();
    // Recipients go last, trimmed and without blank lines: "a@x", an empty line and " b@y" give
    // two arguments.
    const QStringList linhas = Destinatarios.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& l : linhas)
        if (!l.trimmed().isEmpty()) a << l.trimmed();
    return a;
}

void TMail::Envia() {
    // Set first, so that each early return below reports failure.
    Resultado = Falha;
    // A recipient that starts with "-" would be read as an option.
    const QStringList linhas = Destinatarios.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& l : linhas)
        if (l.trimmed().startsWith(QLatin1Char('-'))) return;
    const QString programa = QStandardPaths::findExecutable(Programa());
    if (programa.isEmpty()) return;

    auto processo = std::make_unique<QProcess>();
    processo->setProgram(programa);
    processo->setArguments(Argumentos());
    processo->setProcessChannelMode(QProcess::ForwardedChannels);
    processo->setStandardInputFile(QProcess::nullDevice());
    processo->start();
    if (!processo->waitForStarted()) return;
    if (!processo->waitForFinished(EsperaMs)) {
        // The wait also returns false on an error; only a process still running counts as handed
        // over.
        if (processo->state() != QProcess::Running) return;
        // The mail client stays open with the message: leave it running.
        QProcess* p = processo.release();
        // Destroying a QProcess kills its program, so the released object must live until the
        // program ends.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        Resultado = Sucesso;
        return;
    }
    if (processo->exitStatus() == QProcess::NormalExit && processo->exitCode() == 0) Resultado = Sucesso;
}
