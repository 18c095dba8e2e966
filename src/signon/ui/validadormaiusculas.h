#pragma once
// Edits whose typed letters become capitals (logins and passwords).

#include <QValidator>

class TValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};
