#pragma once
// Quotations used by several tests of the quotation file.
#include "quotefile/quotationfile.h"

namespace tavo::quotefile::samples {

// As 建立新檔 leaves it: nothing typed, the one empty line row, the page end after its reset.
inline QuotationFileData newQuotation() {
  QuotationFileData d;
  d.customerName = "新客戶";
  d.caseName = "住宅";
  d.category = "室內裝修";
  d.quoteNumber = "1150301_";
  d.quoteDate = "115/03/01";
  d.leafPaths = {"Ｑ"};
  d.rows = {FileRow{}};
  return d;
}

inline FileRow row(std::initializer_list<const char*> cells) {
  FileRow r;
  int i = 0;
  for (const char* c : cells) r[i++] = QString::fromUtf8(c);
  return r;
}

// Two areas with work types, lines in three leaves and every page-end value filled.
inline QuotationFileData twoAreas() {
  QuotationFileData d;
  d.customerName = "林美華";
  d.caseName = "林宅新裝修";
  d.salesperson = "王小明";
  d.category = "室內裝修";
  d.quoteNumber = "1150301_";
  d.siteAddress = "台北市大安區信義路三段100號";
  d.quoteDate = "115/03/01";
  d.leafPaths = {"Ｑ‧客廳‧木作工程", "Ｑ‧客廳‧油漆工程", "Ｑ‧主臥室‧木作工程"};
  d.rows = {
      row({"Ｑ‧客廳‧木作工程", "平頂天花板", "矽酸鈣板 6mm", "坪", "10", "3500", "35000", "2800", "28000",
           "1.25", "含角材", "平頂天花板"}),
      row({"Ｑ‧客廳‧木作工程", "造型隔間牆", "", "尺", "12", "1200", "14400", "1000", "12000", "1.2", "",
           ""}),
      row({"Ｑ‧客廳‧油漆工程", "批土 面漆", "逖字不拆開", "坪", "30", "600", "18000", "450", "13500", "1.33",
           "", ""}),
      row({"Ｑ‧主臥室‧木作工程", "系統衣櫃", "W240*H240", "尺", "8", "5000", "40000", "4000", "32000", "1.25",
           "另計五金", ""}),
  };
  d.notes = {"本報價有效期限30天", "付款方式: 簽約30%, 完工70%", "", "", ""};
  d.designFee = {"設計費", true, "107400", "0.05", "5370"};
  d.supervisionFee = {"監工費", false, "25", "800", "20000"};
  d.tax = {"132770", "5%", "6638", "139408", "-409", "138999"};
  d.checks = {1, 1, 1};
  return d;
}

// A quotation of `lines` line rows spread over areas and work types, with texts of every kind a cell may
// hold (Chinese, separators of other fields, blanks, empty cells).
inline QuotationFileData large(int lines) {
  QuotationFileData d = twoAreas();
  d.leafPaths.clear();
  d.rows.clear();
  const int leaves = std::max(1, lines / 100);
  for (int leaf = 0; leaf < leaves; ++leaf) {
    const QString path = QStringLiteral("Ｑ‧區域%1‧工種%2").arg(leaf / 4).arg(leaf % 4);
    d.leafPaths << path;
    const int count = lines / leaves + (leaf < lines % leaves ? 1 : 0);
    for (int i = 0; i < count; ++i) {
      FileRow r;
      r[0] = path;
      r[1] = QStringLiteral("品名%1：木作，油漆‧批土").arg(i);
      r[2] = i % 3 ? QStringLiteral(" 規格 %1 ").arg(i) : QString();
      r[3] = "坪";
      r[4] = QString::number(i % 17 + 1);
      r[5] = QString::number(1000 + i);
      r[6] = QString::number((i % 17 + 1) * (1000 + i));
      r[7] = QString::number(800 + i / 2.0);
      r[8] = QString::number((i % 17 + 1) * (800 + i / 2.0));
      r[9] = "1.25";
      r[10] = i % 5 ? QString() : QStringLiteral("備註 \"引號\" 'x' 逖");
      r[11] = i % 2 ? QStringLiteral("細項%1").arg(i % 7) : QString();
      d.rows << r;
    }
  }
  return d;
}

}  // namespace tavo::quotefile::samples
