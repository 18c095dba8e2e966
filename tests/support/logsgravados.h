#pragma once
// The text of the program's log files under a folder, once every pending
// write has reached the disk.

#include "base/logarquivo.h"
#include "platform/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString logsGravados(const QString& pastaPrograma) {
    TLogArquivo::aguardaGravacao();
    QString r;
    for (const QFileInfo& f : QDir(pastaPrograma + QStringLiteral("/log")).entryInfoList({QStringLiteral("*.txt")})) {
        QFile arq(f.filePath());
        arq.open(QIODevice::ReadOnly);
        r += platform::deWin1252(arq.readAll());
    }
    return r;
}
