#pragma once
// The suite's company row (EMPRESA): the company name the main window shows
// and the name printed on reports. The table has no key the module relies
// on: the first row the server gives is the company.

#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// One company row.
class TEmpresa : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Empresa MEMBER Empresa)
    Q_PROPERTY(QString EmpresaRel MEMBER EmpresaRel)
public:
    QString Empresa;     // empty when null
    QString EmpresaRel;  // name for reports; empty when null
};

class TEmpresaDao {
public:
    explicit TEmpresaDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The first row of EMPRESA (only its columns EMPRESA and EMPRESAREL are
    // read); none when the table is empty. The caller owns it.
    std::unique_ptr<TEmpresa> busca();

private:
    QSqlDatabase m_conexao;
};
