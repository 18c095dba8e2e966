#pragma once
// The fingerprint reader of the program: the abstract reader TSenhaBiometrica
// and what identification searches (TUsuarioBiometrico,
// TColecaoUsuarioBiometrico). The two readers are TZKFingerPrint (an engine
// that reports each finger by an event) and TClassNitgenFingerPrint (an
// engine that captures when called), each over its engine interface
// (motorbiometrico.h).
//
// How a window drives the reader: make sure LeitorBiometrico exists; Ativar
// (or test Ativo); set OnAposCaptura to its handler and set or clear
// OnAntesCaptura; load the templates to compare with (SetDigitais) or clear
// them (LimparDigitais); SetModo 1 (enrol three captures), 2 (verify against
// Digitais) or 3 (read a finger into all three templates); in OnAposCaptura
// read Resultado, Digitais and the message, or call Identificar with a list
// it owns; on closing ZerarModo and clear both events.
//
// Main thread only.

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The three templates of one person, each in the engine's text form.
struct TDigitais {
    QString Digital1;
    QString Digital2;
    QString Digital3;

    // All three empty / all three filled (enrolled).
    bool Vazias() const { return Digital1.isEmpty() && Digital2.isEmpty() && Digital3.isEmpty(); }
    bool Completas() const { return !Digital1.isEmpty() && !Digital2.isEmpty() && !Digital3.isEmpty(); }
    bool operator==(const TDigitais&) const = default;
};

// One candidate of an identification: a user (Nome: the login) or a customer
// (Nome: the name, Codigo: the customer code).
class TUsuarioBiometrico {
public:
    QString Nome;
    QString Codigo;
    TDigitais Digitais;

    void SetDigitais(const TDigitais& digitais) { Digitais = digitais; }
};

// Candidates in order; identification walks them in this order, so the
// first one that matches is found. Owns its items.
class TColecaoUsuarioBiometrico {
public:
    void Adiciona(std::unique_ptr<TUsuarioBiometrico> usuario) { m_itens.push_back(std::move(usuario)); }
    TUsuarioBiometrico* Items(int indice) const { return m_itens.at(static_cast<size_t>(indice)).get(); }
    int Count() const { return static_cast<int>(m_itens.size()); }

private:
    std::vector<std::unique_ptr<TUsuarioBiometrico>> m_itens;
};

// Raised by an OnAntesCaptura handler to drop the capture without any
// further message: the capture step and OnAposCaptura do not run.
class TAbortoSilencioso : public std::exception {
public:
    const char* what() const noexcept override { return "captura abortada"; }
};

// How a reader reaches the user (windows implement it): the question after
// a failed verification, and the error of a capture the engine started by
// itself (nobody called the reader, so nobody else would see it).
class IDialogoLeitor {
public:
    virtual ~IDialogoLeitor() = default;
    virtual bool Confirmacao(const QString& mensagem) = 0;
    virtual void Erro(const QString& mensagem) = 0;
};

class TSenhaBiometrica {
public:
    using TEventoAposCaptura = std::function<void(TSenhaBiometrica* Sender, const QString& Mensagem)>;
    using TEventoAntesCaptura = std::function<void(TSenhaBiometrica* Sender)>;

    TSenhaBiometrica();
    virtual ~TSenhaBiometrica();
    TSenhaBiometrica(const TSenhaBiometrica&) = delete;
    TSenhaBiometrica& operator=(const TSenhaBiometrica&) = delete;

    // What the next capture is for: 0 nothing, 1 enrol, 2 verify, 3 read.
    quint8 Modo = 0;
    // Outcome of the last capture step: 0 none, 1 success, 2 failure.
    quint8 Resultado = 0;
    TDigitais Digitais;
    // After every processed capture, with the step's message (may be empty).
    TEventoAposCaptura OnAposCaptura;
    // Before a capture is processed (the event-driven reader only).
    TEventoAntesCaptura OnAntesCaptura;
    // The user's side (none: questions are answered No, errors only logged).
    std::shared_ptr<IDialogoLeitor> Dialogo;

    // Index of the reader in use (-1: none), number of readers, serial text.
    virtual int LeitorAtual();
    virtual int QuantidadeLeitores();
    virtual QString NumeroSerie();
    // The reader is ready. Never raises.
    virtual bool Ativo();
    // Engine-level activation and deactivation.
    virtual bool AtivarDispositivo();
    virtual bool DesativarDispositivo();
    virtual void SetModo(quint8 modo);
    // The first person of the list whose templates match the reader's, as a
    // new object the caller owns; none when nobody matches. The reader's
    // templates are empty afterwards, also after an error.
    virtual std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& Colecao);
    // Text of the last captured template (empty on error).
    virtual QString TemplateTexto();

    // True when already active, else AtivarDispositivo; an engine error comes
    // out as Erro with the program's text.
    bool Ativar();
    // DesativarDispositivo when active; true when not active.
    bool Desativar();
    // DesativarDispositivo (whether active or not), then Ativar.
    bool Reativar();
    void LimparDigitais();
    void SetDigitais(const TDigitais& digitais);
    void ZerarModo();

protected:
    // The events and the question, safe against a handler that replaces the
    // events while it runs.
    void avisaAntesCaptura();
    void avisaAposCaptura(const QString& mensagem);
    bool pergunta(const QString& mensagem);
    // An error of a capture the engine started: shown to the user, logged.
    void informaErroCaptura(const QString& mensagem);
    // Verification: with no templates to compare with, a failure with its
    // message (true: nothing to verify). Then the outcome of the comparison:
    // success, or a failure that offers to enrol the fingers again.
    bool semDigitaisParaConferir(QString& mensagem);
    void concluiConferencia(bool conferiu, QString& mensagem);

    // One capture: the step of the current Modo, then OnAposCaptura with the
    // step's message, also when the step failed; its error is raised again.
    void capturaDoModo();
    // The steps of modes 1 (enrol), 2 (verify) and 3 (read), each leaving its
    // message; a reader without captures has none.
    virtual void CapturaCadastro(QString& mensagem);
    virtual void CapturaConferencia(QString& mensagem);
    virtual void CapturaLeitura(QString& mensagem);
};

// The program's reader: none when PARACAD.ModeloLeitorDigital names none, or
// the reader could not be created. Made by the login window, freed when the
// login window goes away.
extern std::unique_ptr<TSenhaBiometrica> LeitorBiometrico;

// The reader the model selects (trimmed): "0" the ZKFinger reader, "1" the
// Nitgen reader; none for any other value. Raises the reader's Erro when its
// engine cannot be created.
std::unique_ptr<TSenhaBiometrica> CriaLeitorBiometrico(const QString& modelo);
