CREATE TABLE tb_destinatari (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_grp INTEGER NOT NULL DEFAULT 0,
  rgs VARCHAR(70),
  nom VARCHAR(70),
  piva VARCHAR(15),
  ind VARCHAR(255),
  cap VARCHAR(10),
  loc VARCHAR(70),
  prov VARCHAR(2),
  tel VARCHAR(15),
  fax VARCHAR(15),
  email VARCHAR(255),
  campo1 VARCHAR(255),
  campo2 VARCHAR(255),
  campo3 VARCHAR(255),
  campo4 VARCHAR(255),
  campo5 VARCHAR(255),
  campo6 VARCHAR(255),
  campo7 VARCHAR(255),
  campo8 VARCHAR(255),
  campo9 VARCHAR(255),
  sel INTEGER NOT NULL DEFAULT 0 CHECK (sel IN (0, 1))
);
CREATE INDEX tb_destinatari_id_grp ON tb_destinatari (id_grp);
CREATE TABLE tb_gruppi (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  id_up INTEGER NOT NULL DEFAULT 0,
  nome VARCHAR(255)
);
