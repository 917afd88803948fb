-- Statistics database sta.mdb: one scratch row per quotation line, rebuilt before every statistics view
-- and print, and the eight stored queries over it. Text compares by the collation BIG5.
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

-- AvgRat is the ratio of the summed amounts to the summed costs (1 without cost), as the quotation's
-- own totals show it. Groups come in the order in which they first appear in the quotation; rows
-- without a level-1 (level-2) name form no group.
CREATE VIEW TOTAL AS
  SELECT total(Top) AS SumTop, total(Toc) AS SumToc, total(Top) - total(Toc) AS Profit,
         CASE WHEN total(Toc) = 0 THEN 1.0 ELSE total(Top) / total(Toc) END AS AvgRat
  FROM 統計;
CREATE VIEW Aot AS
  SELECT AoT, total(Top) AS SumTop, total(Toc) AS SumToc, total(Top) - total(Toc) AS Profit,
         CASE WHEN total(Toc) = 0 THEN 1.0 ELSE total(Top) / total(Toc) END AS AvgRat
  FROM 統計 WHERE AoT IS NOT NULL GROUP BY AoT ORDER BY min(sot);
CREATE VIEW T AS
  SELECT T, total(Top) AS SumTop, total(Toc) AS SumToc, total(Top) - total(Toc) AS Profit,
         CASE WHEN total(Toc) = 0 THEN 1.0 ELSE total(Top) / total(Toc) END AS AvgRat
  FROM 統計 WHERE T IS NOT NULL GROUP BY T ORDER BY min(sot);
CREATE VIEW AotS AS
  SELECT AoT, total(Top) AS SumTop, count(*) AS Ct
  FROM 統計 WHERE AoT IS NOT NULL GROUP BY AoT ORDER BY min(sot);
CREATE VIEW SAoT AS
  SELECT count(*) AS Ct, AoT, tre AS Tre FROM 統計 GROUP BY AoT, tre ORDER BY min(sot);
CREATE VIEW ST AS
  SELECT count(*) AS Ct, T, tre AS Tre FROM 統計 GROUP BY T, tre ORDER BY min(sot);
CREATE VIEW AlbyP AS
  SELECT * FROM 統計 ORDER BY sn, sot;
CREATE VIEW LC AS
  SELECT tre AS Tre, count(*) AS Ct FROM 統計 GROUP BY tre ORDER BY min(sot);
