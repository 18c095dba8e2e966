#pragma once
// The divergence list of one generation: the gathering's warnings about the
// data, then what the writers could not put in the file as it was (a value
// that does not fit its field, a character the record cannot hold). A text is
// listed once, in the order it first came.

#include <QSet>
#include <QString>
#include <QStringList>

class TDivergenciasSintegra {
public:
    void Limpa() {
        m_lista.clear();
        m_listadas.clear();
    }
    // Adds the text unless it is listed already.
    void Adiciona(const QString& texto) {
        if (m_listadas.contains(texto)) return;
        m_listadas.insert(texto);
        m_lista.append(texto);
    }
    const QStringList& Lista() const { return m_lista; }
    bool Vazia() const { return m_lista.isEmpty(); }

private:
    QStringList m_lista;
    QSet<QString> m_listadas;
};
