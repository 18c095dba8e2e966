#pragma once
// Shows the divergence list of a generation that wrote its file: a
// scrollable, read-only list the user can copy from, with an OK button.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TFDivergencias : public QDialog {
    Q_OBJECT
public:
    explicit TFDivergencias(const QStringList& divergencias, QWidget* parent = nullptr);

    QPlainTextEdit* Lista() const { return m_lista; }

private:
    QPlainTextEdit* m_lista;
};
