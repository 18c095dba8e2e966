-- Demo company for trying the program out.
INSERT INTO EMPRESA (CODIGO, EMPRESA) VALUES (1, 'Comércio de Ferragens São João Ltda');
