-- sta.mdb at structure version 2: the table and its eight stored queries as that version made them.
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
CREATE VIEW TOTAL AS
  SELECT total(Top) AS SumTop, total(Toc) AS SumToc, total(Top) - total(Toc) AS Profit,
         CASE WHEN total(Toc) = 0 THEN 1.0 ELSE total(Top) / total(Toc) END AS AvgRat
  FROM 統計;
CREATE VIEW Aot AS
  SELECT AoT, SumTop, SumToc, SumTop - SumToc AS Profit,
         CASE WHEN SumToc = 0 THEN 1.0 ELSE SumTop / SumToc END AS AvgRat
  FROM (SELECT coalesce(AoT, '') COLLATE BIG5 AS AoT, min(firstSot) AS firstSot, total(SumTop) AS SumTop,
               total(SumToc) AS SumToc
        FROM (SELECT AoT, min(sot) AS firstSot, total(Top) AS SumTop, total(Toc) AS SumToc
              FROM 統計 WHERE tre COLLATE BINARY <> '' GROUP BY AoT COLLATE BINARY)
        GROUP BY 1)
  ORDER BY firstSot;
CREATE VIEW T AS
  SELECT T, SumTop, SumToc, SumTop - SumToc AS Profit,
         CASE WHEN SumToc = 0 THEN 1.0 ELSE SumTop / SumToc END AS AvgRat
  FROM (SELECT coalesce(T, '') COLLATE BIG5 AS T, min(firstSot) AS firstSot, total(SumTop) AS SumTop,
               total(SumToc) AS SumToc
        FROM (SELECT T, min(sot) AS firstSot, total(Top) AS SumTop, total(Toc) AS SumToc
              FROM 統計 WHERE tre COLLATE BINARY <> '' GROUP BY T COLLATE BINARY)
        GROUP BY 1)
  ORDER BY firstSot;
CREATE VIEW AotS AS
  SELECT AoT, SumTop, Ct
  FROM (SELECT coalesce(AoT, '') COLLATE BIG5 AS AoT, min(firstSot) AS firstSot, total(SumTop) AS SumTop,
               sum(Ct) AS Ct
        FROM (SELECT AoT, min(sot) AS firstSot, total(Top) AS SumTop, count(*) AS Ct
              FROM 統計 WHERE tre COLLATE BINARY <> '' GROUP BY AoT COLLATE BINARY)
        GROUP BY 1)
  ORDER BY firstSot;
CREATE VIEW SAoT AS
  SELECT Ct, AoT, Tre
  FROM (SELECT sum(Ct) AS Ct, coalesce(AoT, '') COLLATE BIG5 AS AoT, tre AS Tre, min(firstSot) AS firstSot
        FROM (SELECT count(*) AS Ct, AoT, tre, min(sot) AS firstSot
              FROM 統計 GROUP BY AoT COLLATE BINARY, tre COLLATE BINARY)
        GROUP BY 2, 3)
  ORDER BY firstSot;
CREATE VIEW ST AS
  SELECT Ct, T, Tre
  FROM (SELECT sum(Ct) AS Ct, coalesce(T, '') COLLATE BIG5 AS T, tre AS Tre, min(firstSot) AS firstSot
        FROM (SELECT count(*) AS Ct, T, tre, min(sot) AS firstSot
              FROM 統計 GROUP BY T COLLATE BINARY, tre COLLATE BINARY)
        GROUP BY 2, 3)
  ORDER BY firstSot;
CREATE VIEW AlbyP AS
  SELECT 統計.*
  FROM (SELECT rowid AS id, sn, sot, min(sot) OVER (PARTITION BY tre COLLATE BINARY) AS firstSot FROM 統計) k
  JOIN 統計 ON 統計.rowid = k.id
  ORDER BY k.sn, k.firstSot, k.sot;
CREATE VIEW LC AS
  SELECT Tre, Ct
  FROM (SELECT tre AS Tre, sum(Ct) AS Ct, min(firstSot) AS firstSot
        FROM (SELECT tre, count(*) AS Ct, min(sot) AS firstSot FROM 統計 GROUP BY tre COLLATE BINARY)
        GROUP BY 1)
  ORDER BY firstSot;
PRAGMA user_version = 2;
