#pragma once
// The options of one generation, as the generation window sets them and the
// gathering stages read them (held once, by TDMSintegra, which derives
// from it). Fields carry the names the stages use; the window's control
// each comes from is noted beside it.

#include <QString>

struct TOpcoesGeracao {
    QString DataInicial;              // DataIni, "dd/mm/yyyy" (both ends inclusive)
    QString DataFinal;                // DataFim
    QString DataEstoque;              // DataEstoque: stock date of the inventory
    QString DataInventarioSapi;       // DtInventarioSapi
    QString dataMudancaST;            // dataMudancaST
    bool ckECF = false;               // fiscal printers: 60M, 60A, 60D, 60I, 60R, 75
    bool ckNfSaidC = false;           // issued invoices: 50, 51, 53, 54, 61, 61R, 70, 71, 88EGam
    bool ckNfEntrC = false;           // received invoices: 50, 51, 54, 70, 88SP03, 88SP04, 88EGam
    bool GeraInventario = false;      // register 74
    bool GeraSAPI = false;            // CkSAPI
    bool CkSAPIEst = false;           // 88SP02
    bool GeraGAM = false;             // CkGam: 88QGam
    bool GeraRestituicaoST = false;   // passed by the window; no stage reads it
    bool GNRE = false;                // register 55
    bool AjustaCentavos = false;      // ckAjustar
    bool Gera60D = false;             // Reg60d
    bool Gera60I = false;             // Reg60I
    bool MostraMensagens = false;     // warnings of the gathering are listed
    int EstAtualOuEmData = 0;         // 0 "Atual", 1 "Em uma determinada data"
    int PrecoInventario = 0;          // rgPrecoInventario: 0 "Médio", 1 "Custo"
    int TipoCusto = 0;                // rgCusto: 0 "Atual", 1 "Do Dia"
    bool reg88SME = false;
    bool reg88SMS = false;
    bool reg88EAN = false;
    bool reg88DV = false;
    bool reg88STETSTITNF = false;
    bool SerieUEmBranco = false;      // CkSerieUEmBranco
    bool ConverterUnidadeNF = false;
    bool UsaRefFabricanteCodBarra = false;  // chkCodBarra
    bool GeraDecreto47547 = false;    // the branch's MG decree setting
    bool GeraIntegTron = false;       // GeraIntegTron: partners and documents for the XML side file
    // Set by the window from its check boxes before every run.
    bool Gera60R = true;              // chkRegistro60R
    bool AjustaPreco60I = false;      // CkAjustaPreco60I
    QString ConsideraProdDesativado = QStringLiteral("N");     // cbProdDesativado, "S"/"N"
    QString ConsideraNotasInutilizadas = QStringLiteral("N");  // CbNotasInutilizadas, "S"/"N"
};

// Sets a field of the options by its name, as the command-line tool takes
// it: "ckECF" alone sets a flag ("ckECF=0" clears it), "EstAtualOuEmData=1",
// "DataEstoque=31/01/2024". False for an unknown name or a value the field
// does not take.
bool DefineOpcao(TOpcoesGeracao& opcoes, const QString& opcao);

// A date of the command line is written "dd/mm/aaaa" with the year in four
// digits: "01/02/24" would be taken for a year of the first century.
bool DataComAnoDeQuatroAlgarismos(const QString& texto);
