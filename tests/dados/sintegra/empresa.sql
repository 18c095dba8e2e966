-- The company of the end-to-end test of the SINTEGRA file: one branch in
-- São Paulo and what it did in February 2024. Registers are added here as
-- their writers come, and esperado.txt grows with them.
INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3550308', 'São Paulo', 'SP');
INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO, CEP,
  TELEFONE, USARIPI)
  VALUES ('001', 'Pelvantori Autopeças', '12345678000195', '110042490114', 'Pelvantori Com. de Autopeças Ltda',
  '3550308', 'SP', 'Rua dos Açores, 120', 'Jardim São João', '01001-000', '1133334444', 'N');
