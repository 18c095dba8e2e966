#pragma once
// The web services of the suite and of outside parties that the program
// declares at start, and the two JSON models of the notes-reception service:
//
// - IDisponibilizaNFe: synchronisation of issued and cancelled electronic
//   invoices (types TLoginSinc and TDadosNFe, which check what they are given);
// - IuWebServiceIssDigital: a municipality's service-invoice service;
// - IwebVersoesClientes: the maker's version-history service, the only one
//   this program calls (the version and database-identity reports);
// - CredisisWebService: a credit cooperative's boleto service;
// - ServiceSoap: a wholesaler's B2B ordering service;
// - ArquivoCartaoWebservice: the maker's card-settlement file service;
// - WebServiceIntegrador: an outside integrator's file-version service.
//
// Everything is declared as data in the SOAP registry (soapregistro.h);
// nothing but the version-history service is called. The namespaces of the
// last three services are this program's own choice (their parties publish
// none that the program relies on).

#include "services/soapregistro.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Namespaces of the declarations.
namespace nsws {
inline constexpr const char* ClassesDisponibilizaNFe = "urn:ClassesDisponibilizaNFe";
inline constexpr const char* DisponibilizaNFe = "urn:UDisponibilizaNFeIntf-IDisponibilizaNFe";
inline constexpr const char* IssDigital = "urn:uWebServiceIssDigitalIntf-IuWebServiceIssDigital";
inline constexpr const char* VersoesClientes = "urn:webVersoesClientesIntf-IwebVersoesClientes";
inline constexpr const char* CredisisServico = "urn:CredisisBoletoInterface-CredisisWebService";
inline constexpr const char* CredisisTipos = "urn:CredisisBoletoInterface";
inline constexpr const char* B2BMartins = "urn:b2bservice_martins/";
inline constexpr const char* ArquivoCartao = "urn:ArquivoCartao";
inline constexpr const char* Integrador = "urn:WebServiceIntegrador";
inline constexpr const char* IntegradorTipos = "urn:WebServiceIntegrador-tipos";
}  // namespace nsws

// Declares every interface and message type above, and registers the JSON
// models. Running it again changes nothing.
void RegistraTiposWebService();
// Removes the JSON models from the class registry (at the end of the program).
void RemoveTiposWebService();

// The credentials of a synchronisation. Each setter trims the text and checks
// it; a failed check raises Erro with the rule's message and keeps the old value.
class TLoginSinc : public TObjetoSoap {
public:
    TLoginSinc();
    void setCNPJ(const QString& valor);
    void setDataMov(const QDateTime& valor);
    void setSenhaAcesso(const QString& valor);
};

// One invoice of a synchronisation. A new object: taHOMOLOGACAO, tpNFe,
// tsEMISSAO, empty texts, no issue date. The checks of the series, key,
// NFS-e number and XML follow the kind and the synchronisation type set at
// that moment.
class TDadosNFe : public TObjetoSoap {
public:
    enum TTipoAmbienteNFe { taHOMOLOGACAO, taPRODUCAO };
    enum TTipoNFe { tpNulo, tpNFe, tpNFSe, tpNFCe };
    enum TTipoSincNFe { tsEMISSAO, tsCANCELAMENTO };

    TDadosNFe();
    void setTipoAmbiente(TTipoAmbienteNFe valor);
    void setTipoNFe(TTipoNFe valor);
    void setTipoSincNFe(TTipoSincNFe valor);
    void setCodEmpresa(const QString& valor);
    void setNumNF(const QString& valor);
    void setSerie(const QString& valor);
    void setDataEmissao(const QDateTime& valor);
    void setNumeroNFSe(const QString& valor);
    void setChave(const QString& valor);
    void setXML(const QString& valor);
    void setXML_CANCELAMENTO(const QString& valor);

    QString texto(const char* campo) const { return Valor(QString::fromLatin1(campo)).escalar.toString(); }
    TTipoNFe TipoNFe() const;
    TTipoSincNFe TipoSincNFe() const;

private:
    QString tipoDocumento() const;  // "NFS-e" or "NF-e"
};

// The JSON model classes of the notes-reception service, registered by class
// name while the program runs.
class TRegistroClassesJson {
public:
    static void Registra(const QString& classe, const QStringList& campos);
    static void Remove(const QString& classe);
    static bool Registrada(const QString& classe);
    // The declared members of an object of that class from JSON text (absent
    // ones as empty texts). Raises Erro for a class not registered.
    static QVariantMap Le(const QString& classe, const QString& json);
    // The object as JSON text, only with the declared members.
    static QString Escreve(const QString& classe, const QVariantMap& valores);
};
