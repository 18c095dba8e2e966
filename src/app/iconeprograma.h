#pragma once
// The program's icon: the main window's, its child windows' and the dialogs'
// (instead of the toolkit's own logo), and the picture of "Menu Veltrax".

#include <QIcon>

QIcon IconePrograma();
