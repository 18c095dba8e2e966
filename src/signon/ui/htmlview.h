#pragma once
// Notices to the user kept as HTML pages in the program's resources
// (qrc:/HTML/<name>.html), shown in a window whose caption is the page's
// <title>. A notice can ask the user to confirm having read it
// (chkCiencia); with a release required, the confirmation of a user other
// than "ADMIN" needs a supervisor's release (liberacaosupervisor.h) and is
// recorded in the audit log (table "NT2019001", key "X", action 0), after
// which the login no longer shows the notice. The login shows the page
// CODIGOBENEFICIO this way.
//
// Closing with Esc or the window's close button records nothing.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

class QCheckBox;
class QFrame;
class QPushButton;
class QTextBrowser;

class TfHTMLView : public QDialog {
    Q_OBJECT
public:
    explicit TfHTMLView(QWidget* pai = nullptr);

    // Shows the page modally in a new window kept in fHTMLView, which is
    // freed and cleared at the end, also after an error.
    static void Exibe(const QString& recurso, bool mostrarCiencia, bool exigeLiberacao, QWidget* pai = nullptr);
    // The address of a page of the program's resources.
    static QUrl EnderecoRecurso(const QString& recurso);

    // Loads the page; false when the resources have no such page.
    bool Navega(const QUrl& endereco);

    bool ExigeLiberacao = false;

    QTextBrowser* WebBrowser1() const { return m_webBrowser1; }
    QCheckBox* chkCiencia() const { return m_chkCiencia; }
    QPushButton* btnOk() const { return m_btnOk; }

public slots:
    void btnOkClick();
    void WebBrowser1TitleChange(const QString& titulo);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QFrame* m_panel2 = nullptr;
    QTextBrowser* m_webBrowser1 = nullptr;
    QFrame* m_panel1 = nullptr;
    QPushButton* m_btnOk = nullptr;
    QCheckBox* m_chkCiencia = nullptr;
};

// The notice window while it is shown.
extern QPointer<TfHTMLView> fHTMLView;
