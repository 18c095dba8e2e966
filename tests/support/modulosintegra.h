#pragma once
// A SINTEGRA data module over a fresh test database, and the file the writer
// makes from its tables, as the tests of the SINTEGRA core use them.

#include "sintegra/core/dmsintegra.h"
#include "support/bancoteste.h"

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class IProgressoSintegra;

// The file written from a module's tables, split into lines (without CR LF).
struct ArquivoSintegra {
    QByteArray bytes;
    QStringList linhas;
    QStringList divergencias;

    // The lines of one register type (those that start with it).
    QStringList doTipo(const QString& tipo) const;
};

// The length in bytes a written line must have.
using ComprimentoLinha = std::function<int(const QByteArray& linha)>;

// What the tests of one file set on a new module: an empty text leaves the
// module's own value.
struct AjustesModulo {
    QString dataInicial;
    QString dataFinal;
    bool mostraMensagens = false;
    QString ufEmpresa;
};

// A data module of branch "01" over a fresh database, loaded with the rows
// given before the module is made.
struct ModuloSintegra {
    BancoTeste banco;
    std::unique_ptr<TDMSintegra> dm;
    // The length of each line grava() checks; every line 126 bytes when empty.
    ComprimentoLinha comprimento;

    explicit ModuloSintegra(const QString& dados = QString(), const AjustesModulo& ajustes = {});

    void periodo(const QString& inicial, const QString& final_);

    // The file written for the module's period, each line's length checked.
    ArquivoSintegra grava(IProgressoSintegra* progresso = nullptr) const;

    TDMSintegra* operator->() { return dm.get(); }
    const TDMSintegra* operator->() const { return dm.get(); }
};

// Options for a generation over the period given, with messages shown.
TOpcoesGeracao opcoesDoPeriodo(const QString& inicial = QStringLiteral("01/02/2024"),
                               const QString& final_ = QStringLiteral("29/02/2024"));

// The pairs of each 90 line (type and count), a "|" after each line.
QString pares90(const ArquivoSintegra& a);

// n zeros, n blanks.
QString z(int n);
QString b(int n);

// A registration text as the register rows hold it (kept for the whole
// test program), from its UTF-8 bytes.
sintegra::TTextoCadastro textoCadastro(const char* texto);

// The register 75 line of a code, found by walking the table (its lines
// wait in a file, where a code alone does not find them); none when absent.
std::optional<TRegistro75> linha75(const TTabela75& tabela, const QString& codigo);

// A record with the fields given, each typed after its value.
QSqlRecord registro(std::initializer_list<std::pair<const char*, QVariant>> campos);
