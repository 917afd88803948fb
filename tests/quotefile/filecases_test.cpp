// One folder per file case: input.tvo is read and the result, written out as readable text, must equal
// expected.txt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "quotefile/quotationfile.h"
#include "test_support.h"

using namespace tavo::quotefile;

namespace {

// Maps every ReadError enumerator to its own name, so the dump and expected.txt show the error by
// name. The "?" after the switch covers a value that matches none of the listed cases.
const char* errorName(ReadError e) {
  switch (e) {
    case ReadError::None:
      return "None";
    case ReadError::FileMissing:
      return "FileMissing";
    case ReadError::FileUnreadable:
      return "FileUnreadable";
    case ReadError::NoTitle:
      return "NoTitle";
    case ReadError::NoTree:
      return "NoTree";
    case ReadError::EmptyTree:
      return "EmptyTree";
    case ReadError::TreeRootMismatch:
      return "TreeRootMismatch";
    case ReadError::TreeNodeTwice:
      return "TreeNodeTwice";
    case ReadError::TreeBadName:
      return "TreeBadName";
    case ReadError::NoGrid:
      return "NoGrid";
    case ReadError::TooManyRows:
      return "TooManyRows";
  }
  return "?";
}

// Fields are joined by "¦"; a line feed inside a value shows as "⏎".
QString show(QStringList fields) {
  // Turning line feeds into a visible mark keeps each value on its one dump line, so a value with
  // a line break cannot shift the lines compared with expected.txt.
  for (QString& f : fields) f.replace(u'\n', u'⏎');
  return fields.join(u'¦');
}

// Builds the text compared with expected.txt. The error line always comes first. Only after a
// successful read do the flags, header, leaf paths, tree nodes, rows, page-end flags, notes, fees,
// tax and checks follow, in that fixed order.
QString dump(const ReadResult& r) {
  QStringList out;
  out << QStringLiteral("error: %1 line %2").arg(errorName(r.error)).arg(r.errorLine);
  // A failed read stops after the error line, so expected.txt for a damaged case is that one line
  // plus the final line feed.
  if (!r.ok()) return out.join(u'\n') + u'\n';
  const QuotationFileData& d = r.data;
  auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  out << "noAreaLevel: " + flag(d.noAreaLevel) + " areaLevelKnown: " + flag(d.areaLevelKnown) +
             " olderLayout: " + flag(d.olderLayout);
  out << "header: " + show({d.customerName, d.caseName, d.salesperson, d.category, d.quoteNumber,
                            d.siteAddress, d.quoteDate});
  for (const QString& p : d.leafPaths) out << "leaf: " + show({p});
  for (const TreeNode& n : r.nodes) out << "node: " + show({n.key, n.parentKey, n.text});
  for (const FileRow& row : d.rows) out << "row: " + show(QStringList(row.begin(), row.end()));
  out << "hasPageEnd: " + flag(d.hasPageEnd) + " hasDesignFee: " + flag(d.hasDesignFee) +
             " hasSupervisionFee: " + flag(d.hasSupervisionFee) + " hasTaxLine: " + flag(d.hasTaxLine) +
             " hasCheckLine: " + flag(d.hasCheckLine);
  out << "notes: " + show(QStringList(d.notes.begin(), d.notes.end()));
  // The design fee is dumped before the supervision fee. byTotal is written as "True"/"False", not
  // as the 1/0 that flag gives.
  for (const FeeLine* f : {&d.designFee, &d.supervisionFee})
    out << "fee: " + show({f->name, f->byTotal ? "True" : "False", f->base, f->rate, f->amount});
  out << "tax: " + show({d.tax.totalBeforeTax, d.tax.rate, d.tax.tax, d.tax.totalWithTax, d.tax.discount,
                         d.tax.quotedTotal});
  // Reads indices 0 to 2, so the dump relies on checks holding at least three entries.
  out << QStringLiteral("checks: %1¦%2¦%3").arg(d.checks[0]).arg(d.checks[1]).arg(d.checks[2]);
  return out.join(u'\n') + u'\n';
}

}  // namespace

TEST(QuotationFileCases, ReadAsExpected) {
  QDir root(tavo::test::testSourcePath(u"quotefile"));
  ASSERT_TRUE(root.exists());
  // Case folders are visited in name order, so failures come out in a stable order. A folder
  // without input.tvo is skipped rather than failed.
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString input = root.filePath(name + "/input.tvo");
    if (!QFile::exists(input)) continue;
    // Puts the folder name into every failure reported during this iteration.
    SCOPED_TRACE(name.toStdString());
    const QString actual = dump(readQuotationFile(input));
    const QByteArray expected = tavo::test::readFile(root.filePath(name + "/expected.txt"));
    // A missing or empty expected.txt ends the test at once, instead of comparing the dump with
    // empty text.
    ASSERT_FALSE(expected.isEmpty());
    // EXPECT, not ASSERT, so one mismatching case does not stop the remaining folders from being
    // checked.
    EXPECT_EQ(actual, QString::fromUtf8(expected));
  }
}
