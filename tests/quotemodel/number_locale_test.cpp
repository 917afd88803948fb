// Numbers read and written under a locale whose decimal point is a comma give what they give under C:
// the cells, the settings and the files always use ".". The locale is made from the system's sources
// into a folder of this test when it is not installed; without those sources the tests are skipped.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

#include "pageend_cases.h"
#include "platform/text/numbers.h"

namespace tavo::quotemodel::test {
namespace {

const char* const kLocale = "de_DE.UTF-8";

class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::setlocale(LC_ALL, kLocale)) {
      dir_ = new QTemporaryDir();
      QProcess localedef;
      localedef.start(QStringLiteral("localedef"),
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                       QStringLiteral("UTF-8"), dir_->filePath(QString::fromLatin1(kLocale))});
      if (localedef.waitForFinished(60000) && localedef.exitCode() == 0) {
        qputenv("LOCPATH", dir_->path().toLocal8Bit());
        std::setlocale(LC_ALL, kLocale);
      } else {
        why_ = "localedef could not make " + std::string(kLocale) + ": " +
               localedef.readAllStandardError().toStdString() + localedef.errorString().toStdString();
      }
    }
    const std::lconv* lc = std::localeconv();
    active_ = lc && std::string(lc->decimal_point) == ",";
    if (!active_ && why_.empty()) why_ = std::string(kLocale) + " is not available";
  }
  static void TearDownTestSuite() {
    std::setlocale(LC_ALL, "C");
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!active_) GTEST_SKIP() << why_;
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline bool active_ = false;
  static inline std::string why_;
};

TEST_F(CommaLocale, CellsReadWithAPoint) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"3.5", 3.5},  {"-3.25", -3.25}, {".5", 0.5},     {"1.5.3", 1.5}, {"0.1", 0.1},
      {"1,5", 1},    {"12abc", 12},    {"1 2.5", 12.5}, {"", 0},        {"1e3", 1},
      {"2.5%", 2.5}, {"+4.75", 4.75},  {"0.05", 0.05},  {".", 0},       {"1234.5", 1234.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(text::readNumber(QString::fromUtf8(c.text)), c.value) << c.text;
  EXPECT_EQ(text::numberText(1234.5), QStringLiteral("1234.5"));
  EXPECT_EQ(text::numberText(text::roundHalfEven(0.125, 2)), QStringLiteral("0.12"));
}

TEST_F(CommaLocale, PageEndFigures) {
  expectPageEndTable();
  expectFeesAndRateEntry();
}

}  // namespace
}  // namespace tavo::quotemodel::test
