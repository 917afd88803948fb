-- The eight stored queries of sta.mdb over table 統計. Run after sta.sql by a new file, and by the
-- upgrade of an older file after its views are dropped.
--
-- AvgRat is the ratio of the summed amounts to the summed costs (1 without cost), as the quotation's
-- own totals show it; readers round it. Groups come in the order in which they first appear in the
-- quotation and show the name of their first row. A missing level-1 (level-2) name groups as the empty
-- text, so every line belongs to a group and the groups add up to TOTAL; names group by the collation
-- BIG5, so "Wire" and "wire" are one group. The single row of an empty quotation (empty tre) forms no
-- group.
--
-- Each grouping first gathers the rows of each exact text, which compares bytes only, and then joins
-- the few texts that BIG5 holds equal: comparing every row under BIG5 would decode its text each time.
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
-- The rows of one exact path stay together within a group number, at the place of the path's first
-- row: a path whose rows a numbering left in several runs would otherwise be printed once per run. Each
-- path's first place is worked out once per path and found for each row through the index SQLite builds
-- for the join, which costs less than a window over every row. Rows that tie on the three keys come in
-- the order of their exact path, then in storage order.
CREATE VIEW AlbyP AS
  SELECT 統計.*
  FROM 統計
  CROSS JOIN (SELECT tre COLLATE BINARY AS path, min(sot) AS firstSot FROM 統計 GROUP BY 1) f
    ON f.path IS 統計.tre COLLATE BINARY
  ORDER BY 統計.sn, f.firstSot, 統計.sot, 統計.tre COLLATE BINARY, 統計.rowid;
CREATE VIEW LC AS
  SELECT Tre, Ct
  FROM (SELECT tre AS Tre, sum(Ct) AS Ct, min(firstSot) AS firstSot
        FROM (SELECT tre, count(*) AS Ct, min(sot) AS firstSot FROM 統計 GROUP BY tre COLLATE BINARY)
        GROUP BY 1)
  ORDER BY firstSot;
