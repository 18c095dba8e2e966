-- Demo company for trying the program out: one active branch, "01", in São
-- Paulo, which uses the suite's checkout (so that the user ID card can be
-- made there), the user DEMO with password 123 (stored as the suite's
-- three-digit code) and total access to the module, and the manager GERENTE,
-- password 123, with the same access; both are free to enter any branch.
-- Its month (invoices, fiscal printers, stock, a second branch in Belo
-- Horizonte) is written by the tool gerademo on top of these rows
-- (scripts/run-demo.sh).
INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Comércio de Ferragens São João Ltda', 'Ferragens São João');
INSERT INTO ESTADOS (ESTADO) VALUES ('SP');
INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3550308', 'São Paulo', 'SP');
INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ENDERECO, BAIRRO, ESTADO, CEP, CODCIDADE, TELEFONE, EMAIL, FILIALATIVA, UTILIZAVELTRAXCHECKOUT)
  VALUES ('01', 'Ferragens São João - Matriz', 'Comércio de Ferragens São João Ltda', '11222333000181', '110042490114',
          'Rua da Consolação, 1200', 'Consolação', 'SP', '01302-001', '3550308', '(11) 3333-4444', 'contato@ferragens.example', 'S', 1);
INSERT INTO CADUSUA (USUARIO, SENHA, NOME, ATIVO)
  VALUES ('DEMO', '032032032032032051050049', 'Usuário de Demonstração', 'S');
INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('DEMO', 'STG', 1);
INSERT INTO CADUSUA (USUARIO, SENHA, NOME, ATIVO, GERENTE)
  VALUES ('GERENTE', '032032032032032051050049', 'Gerente de Demonstração', 'S', 'S');
INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('GERENTE', 'STG', 1);
-- The ID card's label: 8.5 x 5.4 cm (a card's size), margins of 0.3 cm.
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_LARGURA', 'F', 8.5);
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_ALTURA', 'F', 5.4);
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_MARGEMSUP', 'F', 0.3);
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_MARGEMINF', 'F', 0.3);
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_MARGEMESQ', 'F', 0.3);
INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOFLOAT) VALUES ('CONFIGCARTAOIDENT_MARGEMDIR', 'F', 0.3);
INSERT INTO PARACAD (ANOBASE) VALUES (50);
-- The installation's customer code at the maker, per branch ("02" is
-- written by gerademo): the main window's caption and the support chat
-- carry it.
INSERT INTO SENHAINSTALACAO (CODEMPRESA, CODCLIENTE) VALUES ('01', '00004321');
INSERT INTO SENHAINSTALACAO (CODEMPRESA, CODCLIENTE) VALUES ('02', '00004321');
-- One machine holds the database: it is the server of the client/server
-- arrangement, so user administration may include, alter and delete.
INSERT INTO PARAWEB (CLIENTESERVIDOR) VALUES ('SERVIDOR');
-- Invoicing parameters: the support chat's address ($nome and $codcliente
-- are filled in when it opens).
INSERT INTO PARAFAT (MUDARCHAT, LINKCHATKESTRO)
  VALUES (0, 'https://www.example.com/atendimento?nome=$nome&cliente=$codcliente');
-- Print settings of the reports: the factory defaults (a 9-pin Epson, 66
-- lines with 3 of margin above and below) and the rows shared by every
-- computer, which print through the system's printer (the one CUPS has as
-- default). SINTEGRA: the divergence list and the inventory prices;
-- FDadRedZ: the Z-reduction list (160 columns, landscape); CadUsuar: the
-- users report.
INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P)
  VALUES ('STG', 'SINTEGRA', 66, 3, 3, '', 'pfEpson9pinos', 'pCompr175', 'F', 'F', 'F');
INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P)
  VALUES ('STG', 'FDADREDZ', 66, 3, 3, '', 'pfEpson9pinos', 'pCompr20', 'F', 'F', 'F');
INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P)
  VALUES ('STG', 'CADUSUAR', 66, 3, 3, '', 'pfEpson9pinos', 'pCompr175', 'F', 'F', 'F');
INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, PAISAGEM)
  VALUES ('STG', 'SINTEGRA', '0', '*DEFAULT*', 66, 3, 3, '', 'pCompr175', 'F', 'F', 'F', 'pfEpson9pinos', 'V', 'F');
INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, PAISAGEM)
  VALUES ('STG', 'FDadRedZ', '0', '*DEFAULT*', 66, 3, 3, '', 'pCompr20', 'F', 'F', 'F', 'pfEpson9pinos', 'V', 'V');
INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, PAISAGEM)
  VALUES ('STG', 'CadUsuar', '0', '*DEFAULT*', 66, 3, 3, '', 'pCompr175', 'F', 'F', 'F', 'pfEpson9pinos', 'V', 'F');
-- Settings of the branch's books: the mapa-resumo of the fiscal printers,
-- ICMS on freight at the state's rate.
INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S');
INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');
