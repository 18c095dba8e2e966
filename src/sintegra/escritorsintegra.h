#pragma once
// Writes the SINTEGRA file from the data module's register tables, in file
// order, with the record conventions of the file: every record 126
// characters in Windows-1252, followed by CR LF, except the last 90 line,
// which ends the file without a line end.
//
// Fields are built by the common formatters. Text fields are cut at their
// width on purpose (names, addresses, contact); a numeric field whose value
// does not fit is still written with its rightmost digits (the layout has no
// room for more), but never silently: the writer lists it in Divergencias(),
// naming the register and the field.
//
// Registers written so far: 10, 11 and 90. The writers of 50 to 88 plug in
// at GravaRegistrosDoModulo, each adding its lines to the counter of its
// register; register 90 counts exactly what was written.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class QIODevice;
class TDMSintegra;
class IProgressoSintegra;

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

// Lines written per register, for register 90.
struct TContagemSintegra {
    int FQtdReg50 = 0, FQtdInutilizadas = 0, FQtdReg51 = 0, FQtdReg53 = 0, FQtdReg54 = 0, FQtdReg55 = 0;
    int FQtdReg60 = 0, FQtdReg61 = 0, FQtdReg70 = 0, FQtdReg71 = 0, FQtdReg74 = 0, FQtdReg75 = 0;
    int FQtdReg88 = 0;
};

class TEscritorSintegra {
public:
    // destino: an open device; progresso may be null.
    TEscritorSintegra(QIODevice& destino, IProgressoSintegra* progresso = nullptr);

    // Layout code by the period's end: 1 up to 31/12/2002, 2 in 2003, 3 after.
    static int CodigoConvenio(const QDate& dataFinal);

    // The records as texts of 126 characters (no line end). Numeric fields
    // that do not fit are added to *divergencias when given.
    static QString Registro10(const TDMSintegra& dm, const TDadosArquivoSintegra& dados, int codigoConvenio,
                              QStringList* divergencias = nullptr);
    static QString Registro11(const TDMSintegra& dm, const TDadosArquivoSintegra& dados,
                              QStringList* divergencias = nullptr);
    // The 90 lines for the counts (126 characters each, no line end). A 90
    // line holds at most nine type/count pairs: the types 50 to 74 go on the
    // first line(s), 75, 88 and the total "99" on the last one; position 126
    // of every line holds the number of 90 lines.
    static QStringList Registros90(const QString& cnpj, const QString& inscEst, const TContagemSintegra& contagem,
                                   QStringList* divergencias = nullptr);

    // Writes every register in file order. Raises Erro on any failure
    // (output error, a character with no Windows-1252 form).
    void GravaArquivo(const TDMSintegra& dm, const TDadosArquivoSintegra& dados);

    void GravaRegistro10e11(const TDMSintegra& dm, const TDadosArquivoSintegra& dados);
    // The writers of registers 50 to 88, in file order (50, 51, 53, 54, 55,
    // 60, 61, 61R, 70, 71, 74, 75, 88). Not written yet: a table that holds
    // rows is reported in the divergence list instead of being dropped silently.
    void GravaRegistrosDoModulo(const TDMSintegra& dm);
    void GravaRegistro90(const TDMSintegra& dm);

    int CodigoConvenioAtual() const { return m_codigoConvenio; }
    TContagemSintegra& Contagem() { return m_contagem; }
    const TContagemSintegra& Contagem() const { return m_contagem; }
    const QStringList& Divergencias() const { return m_divergencias; }
    int LinhasGravadas() const { return m_linhas; }

private:
    // Checks the record's length, converts it and writes it (with CR LF
    // unless ultima). registro names the register in error messages.
    void gravaLinha(const QString& linha, const QString& registro, bool finalDeLinha = true);

    QIODevice& m_destino;
    IProgressoSintegra* m_progresso;
    TContagemSintegra m_contagem;
    QStringList m_divergencias;
    int m_codigoConvenio = 3;
    int m_linhas = 0;
};
