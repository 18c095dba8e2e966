-- Demo company for trying the program out: one active branch, "01", in São
-- Paulo, and the user DEMO with password 123 (stored as the suite's
-- three-digit code) and total access to the module. Its month (invoices,
-- fiscal printers, stock, a second branch in Belo Horizonte) is written by
-- the tool gerademo on top of these rows (scripts/run-demo.sh).
INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Comércio de Ferragens São João Ltda', 'Ferragens São João');
INSERT INTO ESTADOS (ESTADO) VALUES ('SP');
INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3550308', 'São Paulo', 'SP');
INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ENDERECO, BAIRRO, ESTADO, CEP, CODCIDADE, TELEFONE, EMAIL, FILIALATIVA)
  VALUES ('01', 'Ferragens São João - Matriz', 'Comércio de Ferragens São João Ltda', '11222333000181', '110042490114',
          'Rua da Consolação, 1200', 'Consolação', 'SP', '01302-001', '3550308', '(11) 3333-4444', 'contato@ferragens.example', 'S');
INSERT INTO CADUSUA (USUARIO, SENHA, NOME, CODEMPRESA, ATIVO)
  VALUES ('DEMO', '032032032032032051050049', 'Usuário de Demonstração', '01', 'S');
INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('DEMO', 'STG', 1);
INSERT INTO PARACAD (ANOBASE) VALUES (50);
-- Settings of the branch's books: the mapa-resumo of the fiscal printers,
-- ICMS on freight at the state's rate.
INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S');
INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');
