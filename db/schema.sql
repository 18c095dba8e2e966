-- Tables of the suite's database that this module reads or writes.
-- Firebird, dialect 3, database default character set WIN1252.
-- Grown as the module's features come in; the suite owns these tables.

CREATE TABLE EMPRESA (
  CODIGO    INTEGER NOT NULL PRIMARY KEY,
  EMPRESA   VARCHAR(60)
);
