#pragma once
// The user's background picture of the main window: loading, storing,
// deleting and stretching it. The picture is stored in IMAGEMFUNDO (per login
// and branch where the table allows it, "ALL" as the fallback for everybody;
// data/imagemfundo.h) and shown in the window's TImagemTela. The main window
// calls CarregaImagemFundo at each activation and the other three from its
// background popup menu.
//
// Main thread. The functions report in message boxes and do not raise,
// except CarregaImagemFundo for a stored picture that is neither JPEG nor
// bitmap.

#include "data/imagemfundo.h"

#include <QString>
#include <functional>

class QAction;
class QWidget;
class TImagemTela;

// True while the window shows a picture these functions put there.
extern bool ImagemFundoCarregada;

// The picture-open dialog "AbreImagem". Execute asks for a file (an empty
// name: the user picked nothing); Escolhe replaces the question (tests).
class TAbreImagem {
public:
    QString Filter = QStringLiteral("Imagens(JPEG, BMP)|*.bmp;*.jpg;*.jpeg");
    QString FileName;
    std::function<QString(QWidget* pai, const QString& filtro)> Escolhe;
    // The chosen file's name, also left in FileName.
    QString Execute(QWidget* pai);
};

// Shows the stored picture of the logged login and branch (UsuarioLogadoLogin,
// CodEmpresaLogada), else of the login, else of "ALL". A stored bitmap is
// shown with a note that its format is old (once per picture while the
// program runs: the note itself re-activates the window).
void CarregaImagemFundo(TImagemTela* imagem, QWidget* janela, TImagemFundoDados& dataset);
// Deletes the user's stored picture; clears the screen when a stored picture was shown.
void ApagaImagemFundo(TImagemFundoDados& dataset, QWidget* janela, TImagemTela* imagem);
// Lets the user choose a picture, shows it and stores it in the user's row
// (a JPEG file byte for byte, any other picture converted to JPEG).
void GravaImagemFundo(TAbreImagem& dialogo, TImagemTela* imagem, QWidget* janela, TImagemFundoDados& dataset);
// Inverts the item's check mark; the picture is stretched while it is checked.
void EsticaImagemFundo(TImagemTela* imagem, QAction* item);
