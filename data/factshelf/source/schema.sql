-- The reference database "chems.qdx" of factshelf. The tables keep the
-- program's column names and order; text widths are checked by length.
-- The name keys compare without case, so "nacl" finds "NaCl" and a second
-- "NACL" is refused.
CREATE TABLE elements (
  id INTEGER NOT NULL,
  elenum INTEGER NOT NULL UNIQUE,
  elesymbol TEXT CHECK (length(elesymbol) <= 10),
  eletitle TEXT CHECK (length(eletitle) <= 50),
  elewt TEXT CHECK (length(elewt) <= 50),
  eletype TEXT CHECK (length(eletype) <= 50)
);
CREATE TABLE eleinfo (
  elenum INTEGER NOT NULL PRIMARY KEY CHECK (elenum BETWEEN -32768 AND 32767),
  finder TEXT CHECK (length(finder) <= 80),
  findtime TEXT CHECK (length(findtime) <= 40),
  howtofind TEXT CHECK (length(howtofind) <= 255),
  nameby TEXT CHECK (length(nameby) <= 80),
  describe1 TEXT,
  source TEXT,
  use TEXT,
  excontent TEXT
);
CREATE TABLE chemicals (
  chemname TEXT NOT NULL PRIMARY KEY COLLATE NOCASE CHECK (length(chemname) <= 80),
  mf TEXT CHECK (length(mf) <= 255),
  cheminfo TEXT,
  popularname TEXT,
  describe1 TEXT
);
CREATE TABLE concepts (
  conceptname TEXT NOT NULL PRIMARY KEY COLLATE NOCASE CHECK (length(conceptname) <= 80),
  conceptcontent TEXT
);
CREATE TABLE chemics (
  chemicname TEXT NOT NULL PRIMARY KEY COLLATE NOCASE CHECK (length(chemicname) <= 80),
  flname TEXT CHECK (length(flname) <= 255),
  nationality TEXT CHECK (length(nationality) <= 255),
  alllife TEXT
);
CREATE TABLE linkslib (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  linkname TEXT CHECK (length(linkname) <= 20),
  mastertable TEXT CHECK (length(mastertable) <= 50),
  masterfield TEXT CHECK (length(masterfield) <= 50),
  mastervalue TEXT CHECK (length(mastervalue) <= 100),
  slavertable TEXT CHECK (length(slavertable) <= 50),
  slaverfield TEXT CHECK (length(slaverfield) <= 50),
  slavervalue TEXT CHECK (length(slavervalue) <= 100)
);
CREATE TABLE idlib (
  idname TEXT NOT NULL PRIMARY KEY CHECK (length(idname) <= 50),
  idvalue TEXT CHECK (length(idvalue) <= 50)
);
CREATE TABLE resdiy (
  resid TEXT NOT NULL PRIMARY KEY CHECK (length(resid) <= 50),
  parentid TEXT CHECK (length(parentid) <= 50),
  titlename TEXT CHECK (length(titlename) <= 255),
  resinfo TEXT,
  restype INTEGER
);
CREATE TABLE chemic (
  chemic TEXT
);
-- The user resource library's counter and its root package.
INSERT INTO idlib (idname, idvalue) VALUES ('diyid', '00000001');
INSERT INTO resdiy (resid, parentid, titlename, resinfo, restype) VALUES ('00000000', '00000000', '我的资源', '', 0);
