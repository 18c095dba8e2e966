#include "support/modulosintegra.h"

#include "platform/win1252.h"
#include "sintegra/core/escritorsintegra.h"

#include <QBuffer>
#include <QSqlField>
#include <gtest/gtest.h>

QStringList ArquivoSintegra::doTipo(const QString& tipo) const {
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(tipo)) r << l;
    return r;
}

ModuloSintegra::ModuloSintegra(const QString& dados, const AjustesModulo& ajustes) {
    if (!dados.isEmpty()) banco.executa(dados);
    dm = std::make_unique<TDMSintegra>(banco.db(), banco.db(), QStringLiteral("01"));
    if (ajustes.mostraMensagens) dm->MostraMensagens = true;
    if (!ajustes.ufEmpresa.isEmpty()) dm->UFEmpresa = ajustes.ufEmpresa;
    if (!ajustes.dataInicial.isEmpty()) dm->DataInicial = ajustes.dataInicial;
    if (!ajustes.dataFinal.isEmpty()) dm->DataFinal = ajustes.dataFinal;
}

void ModuloSintegra::periodo(const QString& inicial, const QString& final_) {
    dm->DataInicial = inicial;
    dm->DataFinal = final_;
}

ArquivoSintegra ModuloSintegra::grava(IProgressoSintegra* progresso) const {
    ArquivoSintegra a;
    QBuffer buffer(&a.bytes);
    buffer.open(QIODevice::WriteOnly);
    TDivergenciasSintegra div;
    TDadosArquivoSintegra d;
    d.DataIni = dm->DataInicial;
    d.DataFim = dm->DataFinal;
    TEscritorSintegra e(buffer, *dm, d, div, progresso);
    e.GravaArquivo();
    for (const QByteArray& l : a.bytes.split('\n')) {
        const QByteArray sem = l.endsWith('\r') ? l.left(l.size() - 1) : l;
        EXPECT_EQ(sem.size(), comprimento ? comprimento(sem) : 126) << sem.constData();
        a.linhas << platform::deWin1252(sem);
    }
    a.divergencias = div.Lista();
    return a;
}

TOpcoesGeracao opcoesDoPeriodo(const QString& inicial, const QString& final_) {
    TOpcoesGeracao o;
    o.DataInicial = inicial;
    o.DataFinal = final_;
    o.MostraMensagens = true;
    return o;
}

QString pares90(const ArquivoSintegra& a) {
    QString r;
    for (const QString& l : a.doTipo(QStringLiteral("90"))) r += l.mid(30, 95).trimmed() + QLatin1Char('|');
    return r;
}

QString z(int n) { return QString(n, QLatin1Char('0')); }
QString b(int n) { return QString(n, QLatin1Char(' ')); }

sintegra::TTextoCadastro textoCadastro(const char* texto) {
    static sintegra::TTextosCadastro textos;
    return textos.Guarda(QByteArrayView(texto), false);
}

std::optional<TRegistro75> linha75(const TTabela75& tabela, const QString& codigo) {
    for (const TRegistro75& l : tabela)
        if (l.CodProd == codigo) return l;
    return std::nullopt;
}

QSqlRecord registro(std::initializer_list<std::pair<const char*, QVariant>> campos) {
    QSqlRecord r;
    for (const auto& [nome, valor] : campos) {
        QSqlField f(QLatin1String(nome), valor.metaType());
        f.setValue(valor);
        r.append(f);
    }
    return r;
}
