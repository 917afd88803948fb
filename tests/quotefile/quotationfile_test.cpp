/*
 * Tests the quotation file format as a writer and reader pair. Written bytes are compared with
 * golden expected.tvo files and then read back to the same data. Values the format cannot hold
 * must throw SaveError, with a number and a description naming the value, before anything reaches
 * the disk. Saving is checked for replacing an existing file, owner-only permissions and no
 * leftover temporary file. It is also checked for failing cleanly on a file size limit, a
 * read-only folder and a folder given as the path. Reader tests cover missing files, rebuilding
 * the tree from leaf paths, and random or damaged bytes.
 */
#include "quotefile/quotationfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>

#include "platform/text/paths.h"
#include "quotefile_samples.h"
#include "test_support.h"

using namespace tavo::quotefile;
using tavo::test::readFile;
using tavo::test::writeFile;

namespace {

// Joins a case folder name onto the quotefile test source folder; callers append the file name
// inside that folder.
QString casePath(const QString& name) { return tavo::test::testSourcePath(u"quotefile/") + name; }

// The permission set every save is expected to leave on its file: owner read and write, nothing
// for group or others.
QFileDevice::Permissions ownerOnly() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }

// Returns the file's permissions reduced to the nine owner, group and other bits, so the result
// compares directly with ownerOnly().
QFileDevice::Permissions permissionsOf(const QString& path) {
  // QFile reports the user bits twice (ReadUser/ReadOwner); keep the owner, group and other bits.
  return QFile(path).permissions() &
         (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
          QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
          QFileDevice::ExeOther);
}

}  // namespace

// The writer produces the golden bytes, and the reader gives back exactly what was written.
TEST(QuotationFileWriter, WritesTheGoldenFiles) {
  // Each case pairs a sample with the folder holding its golden expected.tvo.
  const struct {
    const char* name;
    QuotationFileData data;
  } cases[] = {{"new-quotation", samples::newQuotation()}, {"two-areas", samples::twoAreas()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray expected = readFile(casePath(c.name) + "/expected.tvo");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(writeQuotationFile(c.data), expected);
    // Reads the golden bytes rather than the writer's output, so the read-back check stands on its
    // own even if the byte comparison above failed.
    const ReadResult back = readQuotationFile(expected);
    ASSERT_TRUE(back.ok()) << back.errorText.toStdString();
    EXPECT_EQ(back.data, c.data);
  }
}

// With noAreaLevel set, the leaf paths are work types directly under the root Ｑ. Clearing the rows
// leaves an empty grid section.
TEST(QuotationFileWriter, WritesWorkTypesUnderTheRootAsOneN) {
  QuotationFileData d = samples::newQuotation();
  d.noAreaLevel = true;
  d.leafPaths = {"Ｑ‧木作工程", "Ｑ‧油漆工程"};
  d.rows.clear();
  const QByteArray bytes = writeQuotationFile(d);
  EXPECT_TRUE(bytes.startsWith("1n\r\n[Title]\r\n"));
  // No line rows: "[Grid]" is followed directly by the empty line.
  EXPECT_TRUE(bytes.contains("\r\n[Grid]\r\n\r\n[PageEndPs]\r\n"));
  const ReadResult back = readQuotationFile(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.data, d);
  // An empty grid reads back as no rows at all, not as one empty row.
  EXPECT_TRUE(back.data.rows.isEmpty());
}

// A value the file cannot hold stops the save with a message that names it, before anything is written.
TEST(QuotationFileWriter, RefusesValuesTheFileCannotHold) {
  // Each case changes one or two values of twoAreas and expects a SaveError with the given number
  // and a description containing the named fragment. Indices in the changes are zero-based while
  // the messages count from one: rows[1] is reported as row 2, notes[2] as note 3, leafPaths[2] as
  // path 3.
  const struct {
    const char* what;
    std::function<void(QuotationFileData&)> change;
    int number;
    const char* named;  // part of the description that names the value
  } cases[] = {
      {"bar in a cell", [](auto& d) { d.rows[1][1] = "A|B"; }, ErrInvalidValue, "第 2 列的「品名」含有「|」"},
      {"bar in the path cell", [](auto& d) { d.rows[0][0] = "Ｑ|"; }, ErrInvalidValue, "第 1 列的「階層」"},
      {"line feed in a cell", [](auto& d) { d.rows[3][10] = "a\nb"; }, ErrInvalidValue,
       "第 4 列的「備註」含有換行"},
      {"carriage return in a header", [](auto& d) { d.siteAddress = "a\rb"; }, ErrInvalidValue,
       "「工程地址」含有換行"},
      {"line break in a note", [](auto& d) { d.notes[2] = "x\r\n"; }, ErrInvalidValue,
       "「頁尾備註 3」含有換行"},
      {"line break in a fee", [](auto& d) { d.supervisionFee.rate = "8\n"; }, ErrInvalidValue,
       "監工費的「費率」"},
      {"line break in a tax field", [](auto& d) { d.tax.discount = "\n"; }, ErrInvalidValue, "「折扣」"},
      {"line break in a tree path", [](auto& d) { d.leafPaths[1] = "Ｑ‧客廳\n"; }, ErrInvalidValue,
       "樹狀結構第 2 條路徑"},
      {"bar in a tree path", [](auto& d) { d.leafPaths[0] = "Ｑ‧客廳‧木|作"; }, ErrInvalidValue,
       "樹狀結構第 1 條路徑含有「|」"},
      {"empty tree path", [](auto& d) { d.leafPaths[2].clear(); }, ErrInvalidValue,
       "樹狀結構第 3 條路徑是空的"},
      {"no tree", [](auto& d) { d.leafPaths.clear(); }, ErrInvalidValue, "沒有樹狀結構"},
      {"character outside CP950 in a cell", [](auto& d) { d.rows[2][2] = "报价😀"; }, ErrInvalidValue,
       "第 3 列的「規格」含有 Big5 沒有的字元「报」"},
      {"character outside CP950 in a fee name", [](auto& d) { d.designFee.name = "设计费"; }, ErrInvalidValue,
       "設計費的「名稱」含有 Big5 沒有的字元「设」"},
      {"too many rows", [](auto& d) { d.rows.resize(MaxRows + 1); }, ErrOverflow, "超過檔案可存的 32766 列"},
      // A fee line is cut at "," and the tax line at ":": such a character would move the later fields.
      {"comma in a fee name", [](auto& d) { d.designFee.name = "設計費,含圖"; }, ErrInvalidValue,
       "設計費的「名稱」含有「,」"},
      {"comma in a fee base", [](auto& d) { d.supervisionFee.base = "1,000"; }, ErrInvalidValue,
       "監工費的「計算基礎」含有「,」"},
      {"colon in the discount", [](auto& d) { d.tax.discount = "1:2"; }, ErrInvalidValue,
       "「折扣」含有「:」"},
      {"colon in the tax rate", [](auto& d) { d.tax.rate = "5:"; }, ErrInvalidValue, "「稅率」含有「:」"},
      // A refused separator is named before a character outside CP950, wherever either stands.
      {"bar in a cell after a character outside CP950",
       [](auto& d) {
         // The name holds a character outside CP950 earlier in the data, and the bar sits in a
         // later row. The bar must still be what the error reports.
         d.customerName = "张";
         d.rows[3][1] = "A|B";
       },
       ErrInvalidValue, "第 4 列的「品名」含有「|」"},
      {"bar after a character outside CP950 in one value", [](auto& d) { d.rows[2][2] = "报|价"; },
       ErrInvalidValue, "第 3 列的「規格」含有「|」"},
      {"line break in the tax line after a character outside CP950",
       [](auto& d) {
         // The same order with the tax line: the first note holds a character outside CP950, yet
         // the line break in the rate is reported.
         d.notes[0] = "😀";
         d.tax.rate = "5\n";
       },
       ErrInvalidValue, "「稅率」含有換行"},
  };
  // Every case starts from a fresh twoAreas, so changes do not accumulate from one case to the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QuotationFileData d = samples::twoAreas();
    c.change(d);
    try {
      writeQuotationFile(d);
      // Reached only when the write accepted the value. ADD_FAILURE records that and lets the loop
      // go on to the next case.
      ADD_FAILURE() << "written";
    } catch (const SaveError& e) {
      EXPECT_EQ(e.number(), c.number);
      // Only a fragment is matched, so the surrounding wording of the description does not affect
      // the test.
      EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.named))) << e.description().toStdString();
    }
  }
}

// The first character is in CP950 and passes. The emoji after it must be reported as one whole
// character, not as half of its UTF-16 surrogate pair, both by badCharacter and inside the full
// message.
TEST(QuotationFileWriter, NamesTheCharacterCp950Lacks) {
  QuotationFileData d = samples::twoAreas();
  d.customerName = "張😀";
  try {
    writeQuotationFile(d);
    FAIL();
  } catch (const SaveError& e) {
    EXPECT_EQ(e.badCharacter(), "😀");
    EXPECT_EQ(saveErrorMessage(e), "存檔錯誤\r\n5\r\n「客戶名稱」含有 Big5 沒有的字元「😀」，無法存檔");
  }
}

// "|", ",", ":" and "‧" are harmless where they do not separate anything.
TEST(QuotationFileWriter, WritesSeparatorsOfOtherFieldsAsTheyAre) {
  // In fields that are not cut at these characters, the characters must survive a write and read
  // unchanged.
  QuotationFileData d = samples::twoAreas();
  d.customerName = "A|B,C:D";
  d.notes[0] = "x|y";
  d.rows[0][1] = "甲,乙:丙‧丁";
  // Characters whose second Big5 byte is that of "|": the bar is looked for in the text, not the bytes.
  d.rows[1][1] = "四坑尚帆";
  const ReadResult back = readQuotationFile(writeQuotationFile(d));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.data, d);
}

// MaxRows empty rows is the most the file accepts; the read-back count shows none is dropped or
// added.
TEST(QuotationFileWriter, WritesTheLargestQuotationTheStoreCanCount) {
  QuotationFileData d = samples::newQuotation();
  d.rows.resize(MaxRows);
  const QByteArray bytes = writeQuotationFile(d);
  const ReadResult back = readQuotationFile(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.data.rows.size(), MaxRows);
  // One row more is refused on reading as on writing.
  QByteArray more = bytes;
  // Eleven bars separate the twelve empty cells of a row, so this inserts exactly one extra row,
  // giving MaxRows + 1.
  more.replace("[Grid]\r\n", "[Grid]\r\n|||||||||||\r\n");
  EXPECT_EQ(readQuotationFile(more).error, ReadError::TooManyRows);
}

// Saves over an existing file. The content must equal the golden twoAreas bytes, and the rights
// must be owner only whatever writeFile left. The folder must hold just the target.
TEST(QuotationFileSave, WritesOwnerOnlyAndReplacesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("報價.tvo");
  writeFile(path, "old");
  saveQuotationFile(path, samples::twoAreas());
  EXPECT_EQ(readFile(path), readFile(casePath("two-areas/expected.tvo")));
  EXPECT_EQ(permissionsOf(path), ownerOnly());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"報價.tvo"});  // no temporary file left
}

// The refused value is found before the file is touched, so the old content survives byte for
// byte.
TEST(QuotationFileSave, ARefusedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.tvo");
  writeFile(path, "old content");
  QuotationFileData d = samples::twoAreas();
  d.rows[0][2] = "a|b";
  EXPECT_THROW(saveQuotationFile(path, d), SaveError);
  EXPECT_EQ(readFile(path), "old content");
}

// A write that fails midway (here the file size limit, as a full disk would) keeps the old file whole.
TEST(QuotationFileSave, AWriteFailingMidwayLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.tvo");
  writeFile(path, "old content");
  const QuotationFileData d = samples::large(2000);
  // The current limit is kept so it can be put back right after the save, before any expectation
  // is checked.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it makes
  // the write call fail instead, so the save can report the failure.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // 4096 bytes is far below the size of 2000 written rows, so the write stops partway through.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // Stays 0 if no SaveError is thrown, which the expectation below turns into a failure.
  int number = 0;
  try {
    saveQuotationFile(path, d);
  } catch (const SaveError& e) {
    number = e.number();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(number, ErrFileAccess);
  EXPECT_EQ(readFile(path), "old content");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"q.tvo"});
}

TEST(QuotationFileSave, ASaveIntoAReadOnlyFolderLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.tvo");
  writeFile(path, "old content");
  if (geteuid() == 0) {
    // The super user writes into any folder: the save runs in a child process that has given up its rights.
    // The old file itself stays writable for it, so only the folder stands in the way.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
    // The folder loses its write bits for everyone, so the child, whoever it runs as, cannot
    // create or rename files in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The child returns the error number only if the message also starts with the expected prefix.
    // One integer thus carries both checks back to the parent.
    const int result = tavo::test::runWithoutRootRights(dir.path(), [&] {
      try {
        saveQuotationFile(path, samples::twoAreas());
      } catch (const SaveError& e) {
        return saveErrorMessage(e).startsWith("存檔錯誤\r\n75\r\n") ? e.number() : 101;
      }
      return 0;
    });
    EXPECT_EQ(result, ErrFileAccess) << "0: saved; 100: rights not given up; 101: wrong message";
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"q.tvo"});
    // Write rights are given back so QTemporaryDir can remove the folder.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return;
  }
  // Read and execute only: the old file stays reachable, but no file can be created or renamed in
  // the folder.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  try {
    saveQuotationFile(path, samples::twoAreas());
    ADD_FAILURE() << "saved";
  } catch (const SaveError& e) {
    EXPECT_EQ(e.number(), ErrFileAccess);
    EXPECT_TRUE(saveErrorMessage(e).startsWith("存檔錯誤\r\n75\r\n"));
  }
  // Restored before reading the old file, and so that QTemporaryDir can clean up.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(readFile(path), "old content");
}

// A path that names a folder must fail with ErrFileAccess and leave the folder in place.
TEST(QuotationFileSave, ReportsAPathThatIsAFolder) {
  QTemporaryDir dir;
  try {
    saveQuotationFile(dir.path(), samples::twoAreas());
    ADD_FAILURE() << "saved";
  } catch (const SaveError& e) {
    EXPECT_EQ(e.number(), ErrFileAccess);
  }
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// Writes real files into the program folder, not a temporary one. Each autosave must give the
// golden bytes and owner-only rights.
TEST(QuotationFileSave, AutosaveGoesToTheProgramFolder) {
  EXPECT_EQ(autosavePath(), tavo::test::programFolder() + "/autosave.tvo");
  writeAutosave(samples::twoAreas());
  EXPECT_EQ(readFile(autosavePath()), readFile(casePath("two-areas/expected.tvo")));
  EXPECT_EQ(permissionsOf(autosavePath()), ownerOnly());
  writeAutosave(samples::newQuotation());  // each autosave replaces the one before
  EXPECT_EQ(readFile(autosavePath()), readFile(casePath("new-quotation/expected.tvo")));
}

// large(2000) makes 2000 / 100 = 20 leaves of 100 rows each. Leaf n is named by n / 4 and n % 4;
// the last, leaf 19, becomes area 4, work type 3. Five areas of four work types plus the root give
// the node count below.
TEST(QuotationFileRoundTrip, TwoThousandLinesComeBackUnchanged) {
  const QuotationFileData d = samples::large(2000);
  QTemporaryDir dir;
  const QString path = dir.filePath("large.tvo");
  saveQuotationFile(path, d);
  const ReadResult back = readQuotationFile(path);
  ASSERT_TRUE(back.ok()) << back.errorText.toStdString();
  EXPECT_EQ(back.data.rows.size(), 2000);
  EXPECT_EQ(back.data, d);
  // The tree: the root, five areas, twenty work types.
  EXPECT_EQ(back.nodes.size(), 1 + 5 + 20);
  EXPECT_EQ(back.nodes.at(1), (TreeNode{"Ｑ‧區域0", "Ｑ", "區域0"}));
  EXPECT_EQ(back.nodes.at(2), (TreeNode{"Ｑ‧區域0‧工種0", "Ｑ‧區域0", "工種0"}));
  EXPECT_EQ(back.nodes.last(), (TreeNode{"Ｑ‧區域4‧工種3", "Ｑ‧區域4", "工種3"}));
}

// A path that does not exist gives FileMissing and a folder gives FileUnreadable. For an empty
// path only failure is required, not a particular error.
TEST(QuotationFileReader, ReportsAMissingOrUnreadableFile) {
  QTemporaryDir dir;
  EXPECT_EQ(readQuotationFile(dir.filePath("none.tvo")).error, ReadError::FileMissing);
  EXPECT_EQ(readQuotationFile(dir.path()).error, ReadError::FileUnreadable);
  const ReadResult r = readQuotationFile(QString());
  EXPECT_FALSE(r.ok());
}

// Nodes come out in first-seen order. The key is the full path, parentKey is the path without its
// last part (empty for the root), and text is the last part.
TEST(QuotationFileTree, RebuildsNodesFromLeafPaths) {
  QList<TreeNode> nodes;
  ReadError error = ReadError::None;
  int line = -1;
  ASSERT_TRUE(buildTree({"Ｑ‧A‧x", "Ｑ‧A‧y", "Ｑ‧B"}, &nodes, &error));
  EXPECT_EQ(nodes, (QList<TreeNode>{{"Ｑ", "", "Ｑ"},
                                    {"Ｑ‧A", "Ｑ", "A"},
                                    {"Ｑ‧A‧x", "Ｑ‧A", "x"},
                                    {"Ｑ‧A‧y", "Ｑ‧A", "y"},
                                    {"Ｑ‧B", "Ｑ", "B"}}));
  // An area without work types, then one with: the area itself was a leaf line before.
  ASSERT_TRUE(buildTree({"Ｑ", "Ｑ‧A", "Ｑ‧A‧x", "Ｑ‧A‧x"}, &nodes));
  // Repeated paths and paths that are prefixes of later ones collapse, leaving Ｑ, Ｑ‧A and Ｑ‧A‧x.
  EXPECT_EQ(nodes.size(), 3);

  // A branch reopened after another branch is refused. line is the zero-based index of the
  // offending path, 2 for "Ｑ‧A‧y", and nodes is emptied on failure.
  EXPECT_FALSE(buildTree({"Ｑ‧A‧x", "Ｑ‧B", "Ｑ‧A‧y"}, &nodes, &error, &line));
  EXPECT_EQ(error, ReadError::TreeNodeTwice);
  EXPECT_EQ(line, 2);
  EXPECT_TRUE(nodes.isEmpty());
  // A path whose root differs from the first path's root fails at its index, 1 here.
  EXPECT_FALSE(buildTree({"Ｑ‧A", "X‧A"}, &nodes, &error, &line));
  EXPECT_EQ(error, ReadError::TreeRootMismatch);
  EXPECT_EQ(line, 1);
  // The line argument is optional; an empty list fails with EmptyTree.
  EXPECT_FALSE(buildTree({}, &nodes, &error));
  EXPECT_EQ(error, ReadError::EmptyTree);
}

// Random bytes and damaged files end in a result, never a crash, and an error carries no half-read data.
TEST(QuotationFileReader, SurvivesRandomAndDamagedBytes) {
  // A fixed seed gives the same 3000 inputs on every run, so a failure can be reproduced.
  QRandomGenerator rng(20260301);
  const QByteArray good = writeQuotationFile(samples::twoAreas());
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes;
    // Even runs use up to 599 random bytes. Odd runs take the good file and apply one to seven
    // random overwrites, cuts or truncations.
    if (i % 2 == 0) {
      bytes.resize(rng.bounded(600));
      for (char& b : bytes) b = static_cast<char>(rng.bounded(256));
    } else {
      bytes = good;
      for (int k = rng.bounded(1, 8); k > 0; --k) {
        const int at = rng.bounded(static_cast<int>(bytes.size()));
        switch (rng.bounded(3)) {
          case 0:
            bytes[at] = static_cast<char>(rng.bounded(256));
            break;
          case 1:
            bytes.remove(at, rng.bounded(1, 40));
            break;
          default:
            bytes.truncate(at);
            break;
        }
        // A truncation at 0 can empty the array. The loop stops then because bounded needs a
        // positive size to pick the next position.
        if (bytes.isEmpty()) break;
      }
    }
    const ReadResult r = readQuotationFile(bytes);
    if (!r.ok()) {
      // A failed read must leave the data at its default, have no nodes, and still give an error
      // text.
      EXPECT_EQ(r.data, QuotationFileData());
      EXPECT_TRUE(r.nodes.isEmpty());
      EXPECT_FALSE(r.errorText.isEmpty());
    } else {
      EXPECT_FALSE(r.nodes.isEmpty());
      // Any accepted input yields a tree and never more than MaxRows rows.
      EXPECT_LE(r.data.rows.size(), MaxRows);
    }
  }
}
