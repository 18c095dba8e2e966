#pragma once
// The version record per machine: which version of which module runs on which
// computer, in VERSAO_SISTEMA (one row per disk identification, computer name
// and module; rows are never deleted). RegistraVersao records it and tells
// whether the version report is due: on the first login of a day, and when a
// version not yet seen that day runs.
//
// Every statement runs on the program's own connection (TConexao), outside
// any explicit transaction, with its values bound. Nothing here reports an
// error: unreadable identifications are empty, failed reads return nothing,
// failed writes do nothing.

#include "data/genericdao.h"
#include "data/modelo.h"
#include "platform/identificacaodisco.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// The machine's disk identification, from the platform's disk identity.
class TInfoMaquina {
public:
    static TInfoMaquina& get();
    // The root disk's serial, else the root filesystem's identifier, trimmed;
    // empty when neither can be read.
    QString SerieHD() const;
    // Replaces where the identification is read (tests); none: this machine's.
    static void DefineIdentificacao(std::shared_ptr<const platform::IIdentificacaoDisco> identificacao);

private:
    TInfoMaquina() = default;
};

// The entity class of the version record (no properties of its own).
class TVersaoSistemaModel : public TModelo {
    Q_OBJECT
public:
    using TModelo::TModelo;
};

class TVersaoSistemaDao : public TGenericDAO {
public:
    explicit TVersaoSistemaDao(const QSqlDatabase& conexao);

    // DATA of the row; invalid when there is none, an argument is blank or the read fails.
    QDateTime BuscaData(const QString& maquina, const QString& serie, const QString& sistema);
    // VERSAO of the row; empty when there is none, an argument is blank or the read fails.
    void BuscaVersao(const QString& maquina, const QString& serie, QString& versao, const QString& sistema);
    // Inserts the row when serial, computer and version are not blank and the
    // date is valid (its day is stored); true when the statement ran.
    bool Insere(const QString& serie, const QString& versao, const QString& maquina, const QString& sistema,
                const QDateTime& data);
    // Updates VERSAO and DATA of the row, under the same conditions.
    void Atualiza(const QString& serie, const QString& maquina, const QString& versao, const QString& sistema,
                  const QDateTime& data);
};

class TVersaoSistemaModelController {
public:
    TVersaoSistemaModelController() = default;
    static TVersaoSistemaModelController& getInstancia();
    static TVersaoSistemaModelController& get() { return getInstancia(); }

    // Records the version on this machine; true when the version report is due.
    bool RegistraVersao(const QString& versao, const QString& sistema);
    // True when versao is one of the comma-separated items of lista (the
    // suite's comma-text rules: items split at commas and at unquoted blanks,
    // double quotes around an item; compared without regard to case).
    static bool VersaoNaLista(const QString& lista, const QString& versao);
    // The items of a comma text, by those rules.
    static QStringList ItensTextoVirgula(const QString& texto);
};
