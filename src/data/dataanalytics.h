#pragma once
// The usage service's address and token, which the login loads after a
// successful sign-on: the text values (CampoString) of the PARADIV rows
// "KESTROHUBAPIDATAANALYTICS_URL" and "KESTROHUBAPIDATAANALYTICS_TOKEN", read
// through the parameter cache into UrlDataAnalytics and TokenDataAnalytics
// (base/globais.h). A missing row leaves its value empty, and with an empty
// address no usage report is sent.
//
// Main thread (the parameter cache reads on the program's connection); the
// usage reports take their copies on the main thread too. Raises Erro when
// the parameters cannot be read; the values are then left as they were.

void CarregaConfiguracaoDataAnalytics();
