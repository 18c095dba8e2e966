// Runs a known number of statements through Qt's driver, for the test of the
// statement counter (contacomandos.cpp):
//
//   executaconsultas ARQUIVO.fdb N
//
// creates the database file, then runs N statements, each prepared once and
// executed once: selects, and an insert for every fourth. Exit status 0 when
// all ran.

#include "data/firebird.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int n = args.size() == 3 ? args[2].toInt(&ok) : -1;
    if (!ok || n < 0) {
        std::fprintf(stderr, "uso: executaconsultas ARQUIVO.fdb N\n");
        return 3;
    }
    const firebird::Parametros p{args[1], QStringLiteral("SYSDBA"), QString()};
    const QString nome = firebird::novoNomeConexao(QStringLiteral("executaconsultas"));
    int situacao = 0;
    try {
        firebird::criaBancoComScripts(p, {QStringLiteral("CREATE TABLE T (N INTEGER)")});
        QSqlDatabase db = firebird::configura(nome, p);
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        for (int i = 0; i < n; ++i) {
            QSqlQuery q(db);
            const bool insere = i % 4 == 3;
            if (!q.prepare(insere ? QStringLiteral("INSERT INTO T (N) VALUES (?)")
                                  : QStringLiteral("SELECT COUNT(*) FROM T WHERE N <> ?")))
                throw std::runtime_error(q.lastError().text().toStdString());
            q.addBindValue(i);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
            while (q.next()) {
            }
        }
        db.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        situacao = 2;
    }
    QSqlDatabase::removeDatabase(nome);
    return situacao;
}
