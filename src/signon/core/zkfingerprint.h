#pragma once
// The ZKFinger reader: works by events. Once active, the engine reports every
// finger placed on the sensor (OnCapture) and the current Modo decides what
// the capture is for; comparisons are the engine's one-to-one match of two
// text templates. After the third good enrolment capture it switches itself
// to verification (Modo 2).

#include "signon/core/motorbiometrico.h"
#include "signon/core/senhabiometrica.h"

class TZKFingerPrint : public TSenhaBiometrica {
public:
    // Over the installed engine (CriaMotorZKFinger), or over the engine given.
    // Raises Erro "Erro ao inicializar Leitor Biomêtrico..." when there is none.
    TZKFingerPrint();
    explicit TZKFingerPrint(std::unique_ptr<IMotorZKFinger> motor);
    ~TZKFingerPrint() override;

    int LeitorAtual() override;
    int QuantidadeLeitores() override;
    QString NumeroSerie() override;
    bool Ativo() override;
    bool AtivarDispositivo() override;
    bool DesativarDispositivo() override;
    std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& Colecao) override;
    QString TemplateTexto() override;

    // Processing of one capture (the engine's OnCapture): OnAntesCaptura, the
    // step of the current Modo, then OnAposCaptura with the step's message,
    // also when the step failed. The step's error is raised again afterwards.
    void TratarCaptura();

private:
    void inicia(std::unique_ptr<IMotorZKFinger> motor);
    // The engine's event: errors of the processing go to the user here.
    void capturaDoMotor();
    bool confere(const QString& registrado, const QString& verificar);
    void CapturaCadastro(QString& mensagem) override;
    void CapturaConferencia(QString& mensagem) override;
    void CapturaLeitura(QString& mensagem) override;

    std::unique_ptr<IMotorZKFinger> m_motor;
};
