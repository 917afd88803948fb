-- Main database tavo3.mdb: tables with their fields in physical order (rows are written and read by
-- position), the unique names, and the stored queries as views. Text compares by the collation BIG5
-- that the program registers on every connection (Latin case ignored, Big5 order).
-- Reads that name no order rely on storage order, so the tables keep their rowid.

-- The built-in super user and the company record: one row each.
CREATE TABLE super (
  super_id TEXT COLLATE BIG5 NOT NULL UNIQUE,
  super_pass TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE TABLE company (
  co_name TEXT COLLATE BIG5 NOT NULL DEFAULT '',
  co_add TEXT COLLATE BIG5 NOT NULL DEFAULT '',
  co_tel TEXT COLLATE BIG5 NOT NULL DEFAULT '',
  co_fax TEXT COLLATE BIG5 NOT NULL DEFAULT '',
  co_no TEXT COLLATE BIG5 NOT NULL DEFAULT '',
  co_email TEXT COLLATE BIG5 NOT NULL DEFAULT ''
) STRICT;

-- Record books.
CREATE TABLE 客戶 (
  客戶編號 TEXT COLLATE BIG5,
  客戶名稱 TEXT COLLATE BIG5 UNIQUE,
  客戶代號 TEXT COLLATE BIG5,
  統一編號 TEXT COLLATE BIG5,
  公司地址 TEXT COLLATE BIG5,
  郵遞區號 TEXT COLLATE BIG5,
  發票地址 TEXT COLLATE BIG5,
  施工地址 TEXT COLLATE BIG5,
  電子郵件 TEXT COLLATE BIG5,
  電話1 TEXT COLLATE BIG5,
  電話2 TEXT COLLATE BIG5,
  公司傳真 TEXT COLLATE BIG5,
  負責人 TEXT COLLATE BIG5,
  負責人身分證號 TEXT COLLATE BIG5,
  負責人公司電話 TEXT COLLATE BIG5,
  負責人大哥大 TEXT COLLATE BIG5,
  負責人住家電話 TEXT COLLATE BIG5,
  負責人職稱 TEXT COLLATE BIG5,
  連絡人 TEXT COLLATE BIG5,
  連絡人公司電話 TEXT COLLATE BIG5,
  連絡人大哥大 TEXT COLLATE BIG5,
  連絡人職稱 TEXT COLLATE BIG5,
  介紹人 TEXT COLLATE BIG5,
  負責業務 TEXT COLLATE BIG5,
  會計人員 TEXT COLLATE BIG5,
  會計職稱 TEXT COLLATE BIG5,
  會計電話 TEXT COLLATE BIG5,
  地區性 TEXT COLLATE BIG5,
  行業別 TEXT COLLATE BIG5,
  登錄日期 TEXT COLLATE BIG5,
  結帳日 TEXT COLLATE BIG5,
  請款日 TEXT COLLATE BIG5,
  收款方式 TEXT COLLATE BIG5,
  備註 TEXT COLLATE BIG5,
  type TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 廠商 (
  廠商編號 TEXT COLLATE BIG5,
  廠商名稱 TEXT COLLATE BIG5 UNIQUE,
  廠商代號 TEXT COLLATE BIG5,
  統一編號 TEXT COLLATE BIG5,
  公司地址 TEXT COLLATE BIG5,
  郵遞區號 TEXT COLLATE BIG5,
  發票地址 TEXT COLLATE BIG5,
  電子郵件 TEXT COLLATE BIG5,
  電話1 TEXT COLLATE BIG5,
  電話2 TEXT COLLATE BIG5,
  公司傳真 TEXT COLLATE BIG5,
  負責人 TEXT COLLATE BIG5,
  負責人身分證號 TEXT COLLATE BIG5,
  負責人公司電話 TEXT COLLATE BIG5,
  負責人大哥大 TEXT COLLATE BIG5,
  負責人住家電話 TEXT COLLATE BIG5,
  負責人職稱 TEXT COLLATE BIG5,
  連絡人 TEXT COLLATE BIG5,
  連絡人公司電話 TEXT COLLATE BIG5,
  連絡人大哥大 TEXT COLLATE BIG5,
  連絡人職稱 TEXT COLLATE BIG5,
  介紹人 TEXT COLLATE BIG5,
  負責業務 TEXT COLLATE BIG5,
  會計人員 TEXT COLLATE BIG5,
  會計職稱 TEXT COLLATE BIG5,
  會計電話 TEXT COLLATE BIG5,
  地區性 TEXT COLLATE BIG5,
  行業別 TEXT COLLATE BIG5,
  登錄日期 TEXT COLLATE BIG5,
  結帳日 TEXT COLLATE BIG5,
  請款日 TEXT COLLATE BIG5,
  付款方式 TEXT COLLATE BIG5,
  備註 TEXT COLLATE BIG5,
  支票抬頭 TEXT COLLATE BIG5,
  發票抬頭 TEXT COLLATE BIG5,
  廠商性質 INTEGER,
  敘述 TEXT COLLATE BIG5,
  type TEXT COLLATE BIG5
) STRICT;
-- 權限 and pass are never written by the staff book: a new row takes no rights and no password.
CREATE TABLE 員工 (
  員工編號 TEXT COLLATE BIG5,
  中文姓名 TEXT COLLATE BIG5 UNIQUE,
  英文姓名 TEXT COLLATE BIG5,
  部門 TEXT COLLATE BIG5,
  身分字號 TEXT COLLATE BIG5,
  地址 TEXT COLLATE BIG5,
  郵遞區號 TEXT COLLATE BIG5,
  電子郵件 TEXT COLLATE BIG5,
  住家電話 TEXT COLLATE BIG5,
  行動電話 TEXT COLLATE BIG5,
  生日 TEXT COLLATE BIG5,
  僱用日期 TEXT COLLATE BIG5,
  薪水 TEXT COLLATE BIG5,
  緊急連絡人姓名 TEXT COLLATE BIG5,
  緊急連絡人電話 TEXT COLLATE BIG5,
  備註 TEXT COLLATE BIG5,
  權限 INTEGER NOT NULL DEFAULT 0,
  pass TEXT NOT NULL DEFAULT '',
  職稱 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 商vs工 (
  廠商名稱 TEXT COLLATE BIG5,
  工 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 商vs料 (
  廠商名稱 TEXT COLLATE BIG5,
  料 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 縣市 (
  cy_id INTEGER,
  縣市 TEXT COLLATE BIG5 NOT NULL,
  區碼 TEXT COLLATE BIG5 NOT NULL
) STRICT;

-- Engineering library. Rows link by copied names; the same name may occur twice in one scope.
CREATE TABLE 別 (
  k_id INTEGER,
  k TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 種 (
  t_id INTEGER,
  t TEXT COLLATE BIG5
) STRICT;
CREATE TABLE k2a (
  k TEXT COLLATE BIG5,
  a TEXT COLLATE BIG5,
  sort INTEGER
) STRICT;
CREATE TABLE t2w (
  t TEXT COLLATE BIG5,
  w TEXT COLLATE BIG5,
  sort INTEGER,
  u TEXT COLLATE BIG5,
  c REAL,
  s REAL
) STRICT;
CREATE TABLE w2d (
  w TEXT COLLATE BIG5,
  d TEXT COLLATE BIG5,
  c REAL,
  sort INTEGER
) STRICT;

-- The thirteen lookup lists: an order number 1..n and the text.
CREATE TABLE u (
  sort INTEGER,
  u TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 行業 (
  sort INTEGER,
  行 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 地區 (
  sort INTEGER,
  地 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 收款 (
  sort INTEGER,
  收 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 付款 (
  sort INTEGER,
  付 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE ps (
  sort INTEGER,
  ps TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 工班 (
  w_id INTEGER,
  工班 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 材料 (
  p_id INTEGER,
  材料 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE 案 (
  sort INTEGER,
  案 TEXT COLLATE BIG5
) STRICT;
CREATE TABLE Ctp (
  tp_id INTEGER,
  tp TEXT COLLATE BIG5
) STRICT;
CREATE TABLE Ptp (
  tp_id INTEGER,
  tp TEXT COLLATE BIG5
) STRICT;
CREATE TABLE Qps (
  sort INTEGER,
  ps TEXT COLLATE BIG5
) STRICT;
CREATE TABLE sc (
  sort INTEGER,
  sc TEXT COLLATE BIG5
) STRICT;

-- Type filters of the customer and vendor lists: every type stored, once, in text order; a missing type
-- is offered as the empty text.
CREATE VIEW Tp4C AS
  SELECT coalesce(type, '') COLLATE BIG5 AS type FROM 客戶 GROUP BY 1 ORDER BY 1;
CREATE VIEW Tp4P AS
  SELECT coalesce(type, '') COLLATE BIG5 AS type FROM 廠商 GROUP BY 1 ORDER BY 1;

-- Library prints: the library in its own order (category or work-type position, then the position
-- within it); rows of one category, work type or work stand together. Names without a row in 別 or 種
-- come last.
CREATE VIEW Pk2a AS
  SELECT k2a.k AS k, k2a.a AS a FROM k2a
  ORDER BY (SELECT min(k_id) FROM 別 WHERE 別.k = k2a.k) IS NULL, (SELECT min(k_id) FROM 別 WHERE 別.k = k2a.k),
           k2a.k, k2a.sort, k2a._rowid_;
CREATE VIEW Pt2w AS
  SELECT t2w.t AS t, t2w.w AS w, t2w.u AS u, t2w.c AS c, t2w.s AS s FROM t2w
  ORDER BY (SELECT min(t_id) FROM 種 WHERE 種.t = t2w.t) IS NULL, (SELECT min(t_id) FROM 種 WHERE 種.t = t2w.t),
           t2w.t, t2w.sort, t2w._rowid_;
CREATE VIEW Pt2w2d AS
  SELECT t2w.t AS t, t2w.w AS w, w2d.d AS d, w2d.c AS c FROM t2w JOIN w2d ON w2d.w = t2w.w
  ORDER BY (SELECT min(t_id) FROM 種 WHERE 種.t = t2w.t) IS NULL, (SELECT min(t_id) FROM 種 WHERE 種.t = t2w.t),
           t2w.t, t2w.sort, t2w._rowid_, w2d.sort, w2d._rowid_;
