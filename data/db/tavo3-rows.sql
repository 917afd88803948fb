-- Rows delivered with the main database. The super user's password is set when the database is
-- created, hashed, from initial-super.ini.
INSERT INTO super (super_id, super_pass) VALUES ('kexo', '');
INSERT INTO company (co_name, co_add, co_tel, co_fax, co_no, co_email) VALUES ('', '', '', '', '', '');

-- Cities and counties of Taiwan with their telephone area codes, north to south, then the east and the
-- islands.
INSERT INTO 縣市 (cy_id, 縣市, 區碼) VALUES
  (1, '基隆市', '02'),
  (2, '臺北市', '02'),
  (3, '新北市', '02'),
  (4, '桃園市', '03'),
  (5, '新竹市', '03'),
  (6, '新竹縣', '03'),
  (7, '苗栗縣', '037'),
  (8, '臺中市', '04'),
  (9, '彰化縣', '04'),
  (10, '南投縣', '049'),
  (11, '雲林縣', '05'),
  (12, '嘉義市', '05'),
  (13, '嘉義縣', '05'),
  (14, '臺南市', '06'),
  (15, '高雄市', '07'),
  (16, '屏東縣', '08'),
  (17, '宜蘭縣', '03'),
  (18, '花蓮縣', '03'),
  (19, '臺東縣', '089'),
  (20, '澎湖縣', '06'),
  (21, '金門縣', '082'),
  (22, '連江縣', '0836');
