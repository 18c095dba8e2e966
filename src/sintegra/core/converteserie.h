#pragma once
// The series code of electronic invoices.

#include <QString>

class TClassGerarXmlNfe {
public:
    // A series of more than one character that begins with "9": "9"
    // followed by the code of its second character less that of "0", with
    // at least two digits ("91" gives "901", "95" gives "905"). Any other
    // series: empty.
    static QString ConverteSerie(const QString& serie);
};
