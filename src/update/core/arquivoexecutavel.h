#pragma once
// Checks on a program file before it replaces the running one: is it a
// program for this machine, and what are its contents (SHA-256).

#include <QByteArray>
#include <QString>

// True when arquivo is a program of the same kind as referencia (the running
// executable): an ELF file of the same class, byte order and machine, of type
// executable or shared object; or a Windows PE file for the same machine.
// A file of any other format must begin with the same four bytes.
bool MesmoFormatoExecutavel(const QString& arquivo, const QString& referencia);

// SHA-256 of the file's contents; empty when it cannot be read.
QByteArray Sha256Arquivo(const QString& arquivo);

// Incremental SHA-256 (OpenSSL).
class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void adiciona(const char* dados, qint64 tamanho);
    QByteArray resultado();  // once

private:
    void* m_contexto;
};
