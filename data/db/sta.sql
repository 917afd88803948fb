-- Statistics database sta.mdb: one scratch row per quotation line, rebuilt before every statistics view
-- and print. Text compares by the collation BIG5. Its stored queries are in sta-views.sql, which both a
-- new file and the upgrade of an older one run, so that both get the same views.
CREATE TABLE 統計 (
  tre TEXT COLLATE BIG5,
  Des TEXT COLLATE BIG5,
  Siz TEXT COLLATE BIG5,
  Uni TEXT COLLATE BIG5,
  Qua REAL,
  Unp REAL,
  Top REAL,
  Unc REAL,
  Toc REAL,
  Rat REAL,
  Rem TEXT COLLATE BIG5,
  AoT TEXT COLLATE BIG5,
  T TEXT COLLATE BIG5,
  sn INTEGER,
  sot INTEGER
) STRICT;
