/*
 * Loads Qt's Portuguese texts into a translator owned by the application, and deletes it again
 * when loading or installing fails.
 */
#include "platform/traducaoqt.h"

#include <QCoreApplication>
#include <QTranslator>

QTranslator* InstalaTraducaoQt(QCoreApplication& app, const QString& pasta) {
    auto* traducao = new QTranslator(&app);
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), pasta) || !QCoreApplication::installTranslator(traducao)) {
        delete traducao;
        return nullptr;
    }
    return traducao;
}
