#pragma once
// Writes the SINTEGRA file from the data module's register tables: the
// register writers of ordemarquivo.cpp run in file order, each walking its
// table and building its records with the line builder; every record goes
// through Grava, which checks its length, writes it in Windows-1252 followed
// by CR LF (the file's last record, the last 90 line, has no line end) and
// counts it under its type. Register 90 reports those counts, and its "99"
// total is checked against the lines actually written before the file is
// accepted.
//
// Before anything is written, a register table that holds rows but that no
// writer walks fails the generation: rows are never left out silently.

#include "sintegra/core/andamento.h"
#include "sintegra/core/linhasintegra.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

class QIODevice;
class TDMSintegra;
class TDivergenciasSintegra;
class IProgressoSintegra;
class TEscritorSintegra;

// What the generation window adds to the branch header for registers 10/11.
struct TDadosArquivoSintegra {
    QString DataIni;      // "dd/mm/yyyy"
    QString DataFim;      // "dd/mm/yyyy"
    int Finalidade = 0;   // 0 "Normal", 1 "Retificação"
    QString Fax;          // as typed, "(99) 9999-9999"
    QString Numero;       // number of the address
    QString Contato;
    QString Telefone;
};

// One register writer of the file order: the tables it walks (by their names
// in TTabelasSintegra) and the function that writes them.
struct TGravadorRegistro {
    QString Registro;
    QStringList Tabelas;
    void (*Grava)(TEscritorSintegra& escritor);
};

// The writers in file order.
const std::vector<TGravadorRegistro>& OrdemDoArquivo();

class TEscritorSintegra {
public:
    // destino: an open device; divergencias: where the values that did not
    // fit are listed; progresso may be null.
    TEscritorSintegra(QIODevice& destino, const TDMSintegra& dm, const TDadosArquivoSintegra& dados,
                      TDivergenciasSintegra& divergencias, IProgressoSintegra* progresso = nullptr);

    // Layout code by the period's end: 1 up to 31/12/2002, 2 in 2003, 3 after.
    static int CodigoConvenio(const QDate& dataFinal);

    // Raises Erro naming the registers whose tables hold rows that no writer
    // of the file order walks.
    static void VerificaGravadores(const TDMSintegra& dm,
                                   const std::vector<TGravadorRegistro>& ordem = OrdemDoArquivo());

    // The writers this file runs (OrdemDoArquivo() unless given; tests give
    // a shorter order).
    void DefineOrdem(const std::vector<TGravadorRegistro>& ordem) { m_ordem = &ordem; }

    // Writes every register in file order. Raises Erro on any failure
    // (output error, a character with no Windows-1252 form left in a record
    // (the field forms write "?" for one and list it), a register 90 total
    // that differs from the lines written).
    void GravaArquivo();

    // ---- For the register writers ----
    const TDMSintegra& DM() const { return m_dm; }
    const TDadosArquivoSintegra& Dados() const { return m_dados; }
    int CodigoConvenioAtual() const { return m_codigoConvenio; }
    // A record of the register, bound to the divergence list.
    TLinhaSintegra NovaLinha(const QString& registro, const QString& documento = QString(),
                             int tamanho = TLinhaSintegra::TamanhoPadrao);
    // The same, with the document's name made only when a message needs it
    // (a function that gives it, called at most once).
    template <class F>
        requires std::is_invocable_r_v<QString, F&>
    TLinhaSintegra NovaLinha(const QString& registro, F documento, int tamanho = TLinhaSintegra::TamanhoPadrao) {
        return TLinhaSintegra(registro, &m_divergencias, std::function<QString()>(std::move(documento)), tamanho);
    }
    // Writes the record (CR LF after it unless it ends the file) and counts
    // it under its type: the first two characters of the register ("60M"
    // counts as "60", "61R" as "61", "88SME" as "88"). The records reach
    // the device some at a time, and all of them with the one that ends
    // the file.
    void Grava(const TLinhaSintegra& linha, bool fimDoArquivo = false);
    TAndamento& Andamento() { return m_andamento; }
    // Where a writer lists what it could not write.
    TDivergenciasSintegra& Divergencias() { return m_divergencias; }

    // Lines written per type ("10", "11", "50" ... "88", "90").
    qint64 Quantidade(const QString& tipo) const;
    const QMap<QString, qint64>& Contagem() const;
    qint64 LinhasGravadas() const { return m_linhas; }

private:
    QIODevice& m_destino;
    const TDMSintegra& m_dm;
    TDadosArquivoSintegra m_dados;
    TDivergenciasSintegra& m_divergencias;
    TAndamento m_andamento;
    const std::vector<TGravadorRegistro>* m_ordem = &OrdemDoArquivo();
    // Lines per type; std::map keeps its nodes where they are, so the
    // counter of the current register stays valid while others are added.
    std::map<QString, qint64> m_porTipo;
    qint64* m_contador = nullptr;
    QString m_ultimoRegistro;   // null: none yet
    QString m_tipoAtual;
    mutable QMap<QString, qint64> m_contagem;   // Contagem()'s copy
    static constexpr std::size_t kLoteSaida = 64 * 1024;
    std::string m_saida;  // records not yet handed to the device
    int m_codigoConvenio = 3;
    qint64 m_linhas = 0;
    bool m_terminado = false;
};

// ---- The register writers (each in its own file) ----
void GravaRegistro10e11(TEscritorSintegra& escritor);
void GravaRegistro50(TEscritorSintegra& escritor);
void GravaRegistro51(TEscritorSintegra& escritor);
void GravaRegistro53(TEscritorSintegra& escritor);
void GravaRegistro54(TEscritorSintegra& escritor);
void GravaRegistro55(TEscritorSintegra& escritor);
void GravaRegistro60(TEscritorSintegra& escritor);
void GravaRegistro61(TEscritorSintegra& escritor);
void GravaRegistro61R(TEscritorSintegra& escritor);
void GravaRegistro70(TEscritorSintegra& escritor);
void GravaRegistro71(TEscritorSintegra& escritor);
void GravaRegistro74(TEscritorSintegra& escritor);
void GravaRegistro75(TEscritorSintegra& escritor);
// The 88 records (registro88*.cpp). GravaRegistro88 writes the SAPI lines
// (88SP02 to 88SP05) and then the GAM-57 ones (88C, 88D, 88E, 88Q).
void GravaRegistro88(TEscritorSintegra& escritor);
void GravaRegistro88SAPI(TEscritorSintegra& escritor);
void GravaRegistro88GAM(TEscritorSintegra& escritor);
void GravaRegistro88STITNF(TEscritorSintegra& escritor);
void GravaRegistro88STES(TEscritorSintegra& escritor);
void GravaRegistro88SME(TEscritorSintegra& escritor);
void GravaRegistro88SMS(TEscritorSintegra& escritor);
void GravaRegistro88EAN(TEscritorSintegra& escritor);
void GravaRegistro88DV(TEscritorSintegra& escritor);
void GravaRegistro90(TEscritorSintegra& escritor);
