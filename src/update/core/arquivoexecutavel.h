#pragma once
// Checks on a program file before it replaces the running one: is it a
// program for this machine, and what are its contents (SHA-256).

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// True when arquivo is a program of the same kind as referencia (the running
// executable): an ELF file of the same class, byte order and machine, of type
// executable or shared object; or a Windows PE file for the same machine.
// A file of any other format must begin with the same four bytes.
bool MesmoFormatoExecutavel(const QString& arquivo, const QString& referencia);

// SHA-256 of the file's contents; empty when it cannot be read.
QByteArray Sha256Arquivo(const QString& arquivo);

// Incremental SHA-256.
class TSha256 {
public:
    void adiciona(const char* dados, qint64 tamanho);
    QByteArray resultado();  // once

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};
