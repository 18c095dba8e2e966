#pragma once
// The Nitgen reader: works by calls. Nothing happens until SetModo (or
// AtivarDispositivo), which opens the device and captures at once, the
// engine showing its own capture window; enrolment takes its three captures
// within one SetModo(1). The reader counts as always active.

#include "signon/core/motorbiometrico.h"
#include "signon/core/senhabiometrica.h"

class TClassNitgenFingerPrint : public TSenhaBiometrica {
public:
    // Over the installed engine (CriaMotorNitgen), or over the engine given.
    // Raises Erro "Erro ao inicializar leitor biométrico..." when there is none.
    TClassNitgenFingerPrint();
    explicit TClassNitgenFingerPrint(std::unique_ptr<IMotorNitgen> motor);
    ~TClassNitgenFingerPrint() override;

    int LeitorAtual() override;
    int QuantidadeLeitores() override;
    QString NumeroSerie() override;
    bool Ativo() override;
    // Opens device 255 (closing the one open) and, when it opened, processes
    // one capture at once.
    bool AtivarDispositivo() override;
    bool DesativarDispositivo() override;
    // Stores the mode and captures: three times for 1, once otherwise; Modo is
    // 0 afterwards. Errors of a capture reach the caller.
    void SetModo(quint8 modo) override;
    std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& Colecao) override;
    QString TemplateTexto() override;

    // One capture: the step of the current Modo, then OnAposCaptura with its
    // message, also when it failed; the step's error is raised again.
    void ProcessaCaptura();

private:
    void inicia(std::unique_ptr<IMotorNitgen> motor);
    QString captura();
    bool confere(const QString& registrado, const QString& verificar);
    void CapturaCadastro(QString& mensagem) override;
    void CapturaConferencia(QString& mensagem) override;
    void CapturaLeitura(QString& mensagem) override;

    std::unique_ptr<IMotorNitgen> m_motor;
};
